#!/usr/bin/env bash
# The program on a full disk, against the built-in stand-ins (headless):
# 1. the program folder's disk is full before the start: the data base
#    cannot be downloaded, and the program says so truly (standard error:
#    the file and "No space left on device", the log that cannot be
#    written), ends with exit code 3 and leaves no file behind (no Log.txt,
#    no RealTraffic.lic, no temporary file);
# 2. the disk fills during a run (after AI aircraft are in the simulator),
#    and the run goes on (two restarts): the program says once on standard
#    error that Log.txt can no longer be written, goes on, and at the close
#    ends with a non-zero exit code; Log.txt ends with a whole line and no
#    other file of the program folder changes once the disk is full.
# The disk: a small tmpfs mounted on the program folder where this machine
# lets the check mount one (root), else the program's own injected fault
# (ORVL_WRITE_FAULT); the check says which one it used.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/check_lines.sh
source scripts/lib/check_lines.sh
project=$(pwd)
# shellcheck source=../lib/demo_folder.sh
source scripts/lib/demo_folder.sh

bin=build/release
for tool in src/orvl tools/service_emulator/service_emulator tools/refdata_maker/refdata_maker; do
  if [ ! -x "$bin/$tool" ]; then
    echo "full disk: $bin/$tool is missing; build the release preset first" >&2
    exit 1
  fi
done

work=$(mktemp -d)
emulator=""
app=""
mounted=""
lf_cleanUp() {
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null || true
  [ -n "$emulator" ] && kill "$emulator" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
trap lf_cleanUp EXIT


# Which disk: a tmpfs when one can be mounted here (FULL_DISK=injected asks
# for the injected fault all the same).
disk=injected
mkdir -p "$work/probe"
if [ "${FULL_DISK:-}" != injected ] && [ "$(id -u)" -eq 0 ] &&
  mount -t tmpfs -o size=1m tmpfs "$work/probe" 2>/dev/null; then
  umount "$work/probe"
  disk=tmpfs
fi
if [ "$disk" = tmpfs ]; then
  echo "full disk: the program folder is on a small tmpfs that is filled"
else
  echo "full disk: no tmpfs can be mounted here; the program's injected fault (ORVL_WRITE_FAULT) fills the disk"
fi

# lf_prepare CASE SIZE: a demo folder of its own under the work folder, the
# emulator serving it; with a tmpfs, the program folder moved onto one of
# SIZE. Sets demo and program.
lf_prepare() {
  demo=$work/$1
  lf_layOutDemoFolder "$demo" "$bin"
  lf_writeScenarios "$demo" "full disk check" \
    '{"hex": "484cb8", "type": "B738", "registration": "PH-BXA", "callsign": "KLM1234",
     "origin": "EHAM", "destination": "LEBL", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.34, "lon": 4.70, "alt": 3000, "gs": 200, "track": 200},
                {"t": 900, "lat": 51.30, "lon": 4.10, "alt": 25000, "gs": 420, "track": 200}]}' \
    '{"hex": "484f21", "type": "E190", "registration": "PH-EZA", "callsign": "KLM75K",
     "origin": "EDDH", "destination": "EHAM", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.60, "lon": 5.10, "alt": 11000, "gs": 300, "track": 225},
                {"t": 900, "lat": 52.33, "lon": 4.78, "alt": 2500, "gs": 170, "track": 225}]}'
  export no_proxy=127.0.0.1,localhost
  lf_startEmulator "$demo" "$bin"
  program=$demo/program
  if [ "$disk" = tmpfs ]; then
    mv "$program" "$demo/program.src"
    mkdir "$program"
    mount -t tmpfs -o "size=$2" tmpfs "$program"
    mounted=$program
    cp -a "$demo/program.src/." "$program/"
  fi
}

# lf_fill: the disk takes no more bytes from now on.
lf_fill() {
  if [ "$disk" = tmpfs ]; then
    dd if=/dev/zero of="$program/filler" bs=64k status=none 2>/dev/null || true
  else
    : >"$demo/disk_full"
  fi
}

# lf_files DIR: every file below DIR with its size and checksum (the filler
# aside), one a line.
lf_files() {
  (cd "$1" && find . -type f ! -name filler -exec md5sum {} + | sort -k2)
}

# lf_start [FAULT]: orvl in the program folder, headless, its output in the
# demo folder; FAULT is the injected fault, when the disk is injected.
lf_start() {
  local fault=${1:-}
  (
    cd "$program"
    [ "$disk" = injected ] && export ORVL_WRITE_FAULT="$fault"
    ORVL_ROAMING_DIR="$demo/roaming" ORVL_LOCAL_DIR="$demo/local" ORVL_UI=headless \
      ORVL_DOWNLOAD_URL="http://127.0.0.1:$port/downloads/" ORVL_SERVICE_URL="http://127.0.0.1:$port" \
      ORVL_SIM_SCENARIO="$demo/simulator.json" exec "$project/$bin/src/orvl"
  ) >"$demo/orvl.out" 2>"$demo/orvl.err" &
  app=$!
}

# lf_end SECONDS: waits for orvl to end by itself; sets code.
lf_end() {
  code=""
  for _ in $(seq $(($1 * 10))); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
    return
  fi
  code=0
  wait "$app" || code=$?
  app=""
}

lf_times() { # file text -> how many lines hold the text
  grep -cF -- "$2" "$1" || true
}

echo "case 1: the disk is full before the start"
lf_prepare full_before 4m
lf_fill
lf_files "$program" >"$demo/before.txt"
lf_start ENOSPC
lf_end 120
err=$demo/orvl.err
if [ "$code" = 3 ]; then ok "exit code 3 (a system error ends the program)"; else fail "exit code ${code:-none: still running after 120 s}, expected 3"; fi
if grep -qF 'downloading "dbase.zip" failed (dbase.zip: No space left on device)' "$err"; then
  ok "standard error names dbase.zip and the full disk"
else
  fail "standard error does not name dbase.zip and the full disk"
fi
if [ "$(lf_times "$err" 'sys error 40: Failed to write file Log.txt (No space left on device)')" = 1 ]; then
  ok "standard error says once that Log.txt cannot be written"
else
  fail "standard error does not say once that Log.txt cannot be written"
fi
if grep -q 'on-line' "$err"; then fail "standard error blames the network"; fi
lf_files "$program" >"$demo/after.txt"
if diff -u "$demo/before.txt" "$demo/after.txt" >"$demo/files.diff"; then
  ok "no file was left in the program folder (no Log.txt, RealTraffic.lic or temporary file)"
else
  fail "the program folder changed:"
  sed 's/^/      /' "$demo/files.diff"
fi
sed 's/^/    stderr: /' "$err"
kill "$emulator" 2>/dev/null || true
wait "$emulator" 2>/dev/null || true
emulator=""
[ -n "$mounted" ] && umount "$mounted" && mounted=""

echo "case 2: the disk fills during a run"
lf_prepare fills_during 16m
lf_start "ENOSPC@$demo/disk_full"
err=$demo/orvl.err
lf_created() { # AI objects orvl created in the simulator
  python3 - "$demo/world.json" <<'EOF' 2>/dev/null || echo 0
import json, sys
print(sum(1 for o in json.load(open(sys.argv[1]))["objects"] if o.get("owner")))
EOF
}
created=0
for _ in $(seq 180); do
  kill -0 "$app" 2>/dev/null || break
  created=$(lf_created)
  [ "$created" -ge 1 ] && break
  sleep 0.5
done
if [ "$created" -ge 1 ]; then ok "the run got going ($created AI aircraft in the simulator)"; else fail "no AI aircraft in the simulator after 90 s"; fi
lf_fill
sleep 1
lf_files "$program" | grep -v ' ./Log.txt$' >"$demo/before.txt"
# A file system hands out whole blocks (a tmpfs pages of 4 KiB), and Log.txt
# goes on growing into the block it has until that one is full, which in a
# quiet run takes long. Two restarts of the traffic run (the service asks
# for a new login twice) write more than a block of log lines.
curl -s -o /dev/null --data '/v4/traffic:answer=401,times=2' "http://127.0.0.1:$port/_emulator/faults" ||
  fail "the emulator did not take the fault rule"
for _ in $(seq 1800); do
  kill -0 "$app" 2>/dev/null || break
  grep -qF 'Failed to write file Log.txt' "$err" && break
  sleep 0.1
done
kill -TERM "$app" 2>/dev/null || true
lf_end 60
if [ -n "$code" ] && [ "$code" -ne 0 ]; then ok "exit code $code after the close"; else fail "exit code ${code:-none: still running 60 s after the close}, expected one that is not 0"; fi
if [ "$(lf_times "$err" 'sys error 40: Failed to write file Log.txt (No space left on device)')" = 1 ]; then
  ok "standard error says once that Log.txt cannot be written"
else
  fail "standard error does not say once that Log.txt cannot be written"
fi
if [ -s "$program/Log.txt" ] && [ "$(tail -c 2 "$program/Log.txt" | od -An -c | tr -d ' ')" = '\r\n' ]; then
  ok "Log.txt ends with a whole line ($(wc -c <"$program/Log.txt") bytes)"
else
  fail "Log.txt does not end with a whole line"
fi
lf_files "$program" | grep -v ' ./Log.txt$' >"$demo/after.txt"
if diff -u "$demo/before.txt" "$demo/after.txt" >"$demo/files.diff"; then
  ok "no other file of the program folder changed once the disk was full"
else
  fail "the program folder changed after the disk was full:"
  sed 's/^/      /' "$demo/files.diff"
fi
sed 's/^/    stderr: /' "$err" | sort | uniq -c | sort -rn | head -8

if [ "$failures" -ne 0 ]; then
  echo "full disk ($disk): $failures check(s) failed" >&2
  exit 1
fi
echo "full disk ($disk): all checks passed"

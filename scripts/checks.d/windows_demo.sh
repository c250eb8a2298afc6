#!/usr/bin/env bash
# The demo under Wine: orvl.exe of the Windows build against the embedded
# simulator built as SimConnect.dll, the Linux service emulator on loopback
# and the demo's program folder and scenarios (scripts/lib/demo_folder.sh).
#
# orvl.exe starts alone in its program folder, as a user's copy would
# without the simulator's library: it must say once, in Log.txt (and on the
# message line), that SimConnect.dll was not found and where it was looked
# for, and go on waiting. Then the library is put beside it: the program must
# load it at its next attempt, connect, and create the demo's 4 live and 4
# static AI aircraft. Then it is closed as a user closes it: Wine's taskkill
# (without /f) asks its window to close, as the close button does: exit code
# 0, no AI aircraft left in the simulator. Prints what
# scripts/demo.sh prints. Every wait is for a condition, with a generous cap.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/check_lines.sh
source scripts/lib/check_lines.sh
project=$(pwd)
# shellcheck source=../lib/demo_folder.sh
source scripts/lib/demo_folder.sh

start=$SECONDS
linux=build/release
windows=build/windows
demo=$project/build/windows_demo
program=$demo/program

# The Linux tools (the emulator, the reference data) and the Windows program,
# whose build makes the embedded simulator's SimConnect.dll beside it.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target service_emulator refdata_maker >/dev/null
prefix=$(scripts/windows-deps.sh | tail -n1)
cmake --preset windows -DORVL_WINDOWS_DEPS="$prefix" >/dev/null
cmake --build --preset windows -j "$(nproc)" --target orvl >/dev/null
echo "windows demo: built in $((SECONDS - start)) s"

lf_layOutDemoFolder "$demo" "$linux"
lf_writeDemoScenarios "$demo"
cp "$windows/src/orvl.exe" "$program/"

export WINEPREFIX=$project/$windows/wine no_proxy=127.0.0.1,localhost
emulator=
orvl=
graphics='HKCU\Software\Wine\Drivers'
lf_cleanUp() {
  if [ -n "$orvl" ]; then kill -KILL "$orvl" 2>/dev/null || true; fi
  if [ -n "$emulator" ]; then kill "$emulator" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  # The prefix is the tests' too: it goes back to Wine's own driver.
  WINEDEBUG=-all wine reg delete "$graphics" /v Graphics /f >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
}
trap lf_cleanUp EXIT
lf_startEmulator "$demo" "$linux"

log=$program/Log.txt
# lf_waitFor SECONDS COMMAND...: true once the command succeeds, false when
# the program ended or the time ran out.
lf_waitFor() {
  local cap=$1
  shift
  for _ in $(seq $((cap * 10))); do
    "$@" && return 0
    kill -0 "$orvl" 2>/dev/null || { "$@"; return; }
    sleep 0.1
  done
  return 1
}
lf_waitForEnd() { # SECONDS: true once orvl has ended
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$orvl" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
lf_logHas() { grep -aq -- "$1" "$log" 2>/dev/null; }
lf_logCount() { grep -ac -- "$1" "$log" 2>/dev/null || true; }
# The live (airborne) and static (on the ground) AI aircraft orvl created
# and that are in the simulator.
lf_aircraft() {
  python3 - "$demo/world.json" <<'EOF' 2>/dev/null || echo "0 0"
import json, sys
ours = [o for o in json.load(open(sys.argv[1]))["objects"] if o.get("owner")]
print(sum(1 for o in ours if not o["on_ground"]), sum(1 for o in ours if o["on_ground"]))
EOF
}
# All of the demo's aircraft are there and orvl has taken them over: it moves
# the 4 live ones (the simulator counts the positions it was sent) and has
# logged each of the 4 static ones as parked at its stand. (An aircraft the
# simulator created but orvl has not yet identified is taken out by the
# simulator when the connection closes, not by orvl.)
lf_allTakenOver() {
  local moved parked
  moved=$(python3 - "$demo/world.json" <<'EOF' 2>/dev/null || echo 0
import json, sys
ours = [o for o in json.load(open(sys.argv[1]))["objects"] if o.get("owner")]
print(sum(1 for o in ours if not o["on_ground"] and o["data_set_count"] > 0))
EOF
  )
  parked=$(grep -aEc '^[^ ]+ +: +[^ ]+ +parked [0-9]{2}:' "$log" 2>/dev/null || true)
  [ "$moved" -ge 4 ] && [ "${parked:-0}" -ge 4 ]
}

# Headless, without a display: the window is not what this checks. It is
# there all the same, with Wine's null graphics driver (set before Wine's
# desktop process starts, which loads the driver once, so no server of an
# earlier run may be left), so that the close request can reach it.
# wine-run.sh makes the prefix when it is missing.
"$project/scripts/wine-run.sh" "$WINEPREFIX" cmd /c exit >/dev/null 2>&1
wineserver -k 2>/dev/null || true
WINEDEBUG=-all wine reg add "$graphics" /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1
wineserver -w
# shellcheck disable=SC2154 # port: set by lf_startEmulator
(
  cd "$program"
  unset DISPLAY
  ORVL_ROAMING_DIR="$demo/roaming" ORVL_LOCAL_DIR="$demo/local" \
    ORVL_DOWNLOAD_URL="http://127.0.0.1:$port/downloads/" ORVL_SERVICE_URL="http://127.0.0.1:$port" \
    ORVL_SIM_SCENARIO="$demo/simulator.json" exec "$project/scripts/wine-run.sh" "$WINEPREFIX" "$program/orvl.exe"
) >"$demo/orvl.out" 2>&1 &
orvl=$!
run_start=$SECONDS

echo "without SimConnect.dll:"
missing="SimConnect.dll not found in .*program nor on the system's search path"
if lf_waitFor 120 lf_logHas "$missing"; then
  # A few more attempts, once a second; the reason is told once.
  sleep 3
  grep -a "$missing" "$log" | sed 's/^/  /'
  [ "$(lf_logCount "$missing")" -eq 1 ] || fail "the missing library was told $(lf_logCount "$missing") times"
  kill -0 "$orvl" 2>/dev/null || fail "orvl ended without the library"
  lf_logHas "Waiting for MSFS 2020 ..." || fail "no waiting text"
else
  fail "Log.txt does not say that SimConnect.dll is missing"
fi

echo "with SimConnect.dll put beside orvl.exe:"
cp "$windows/src/SimConnect.dll" "$program/"
lf_waitFor 60 lf_logHas "SimConnect client library: .*program.SimConnect.dll" ||
  fail "the library put there was not loaded"
lf_waitFor 180 lf_allTakenOver || fail "not all AI aircraft were created and taken over: $(lf_aircraft) (live, static)"
ran=$((SECONDS - run_start))
cp "$demo/world.json" "$demo/world_before_exit.json" 2>/dev/null || true

# The close request, as the window's close button makes it. A window
# program gets no Ctrl+C.
code=
WINEDEBUG=-all wine taskkill /im orvl.exe >"$demo/taskkill.out" 2>&1 ||
  fail "taskkill could not ask orvl.exe to close: $(cat "$demo/taskkill.out")"
if lf_waitForEnd 60; then
  wait "$orvl" && code=0 || code=$?
  orvl=
else
  fail "orvl did not end within 60 seconds of the close request"
fi

lf_printDemoReport "$demo" "$ran" "${code:-none}"
echo
read -r live parked < <(lf_aircraft)
echo "windows demo: $live live and $parked static AI aircraft left after the close, exit code ${code:-none}"
[ "${code:-none}" = 0 ] || fail "exit code ${code:-none}, expected 0"
[ "$((live + parked))" -eq 0 ] || fail "AI aircraft left in the simulator after the close"
status=$(grep -a "Status window:" "$log" | tail -n1)
[[ $status == *"live AI 4,"* && $status == *"static parked 4,"* ]] ||
  fail "the status at the exit is not 4 live and 4 static: $status"
for line in "Authenticated at RT server" "Exiting: USER CLOSED SIM" "Logged out RT server" "User closed ORVL"; do
  lf_logHas "$line" || fail "no \"$line\" in Log.txt"
done

if [ "$failures" -ne 0 ]; then
  echo "windows demo: $failures check(s) failed; orvl's output:" >&2
  tail -n 30 "$demo/orvl.out" >&2
  exit 1
fi
echo "windows demo: all checks passed in $((SECONDS - start)) s"

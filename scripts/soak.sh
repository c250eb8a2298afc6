#!/usr/bin/env bash
# Soak run (not part of CI): orvl against the service emulator and the
# embedded simulator for a long while (10 minutes unless --minutes says
# otherwise), built with a sanitizer (--preset: tsan, the default, or
# sanitize; release runs without one), while faults are injected into the
# traffic service at random (hangs, among them of the login and the logout,
# delays, 500s, 401s, dropped and cut-off connections, malformed and empty
# answers) and restarts are asked for: a 401 makes the Traffic Reader ask for
# one, and the simulator's user aircraft jumps 20 nm every few minutes, which
# makes the simulator link ask for one. The program folder holds enough
# liveries that the scan at each start takes seconds.
#
# Every run is closed once, never again, by SIGTERM or SIGINT (both run the
# window's close handler, as its close button does), at a moment chosen at
# random among: any time, during the start-up's livery scan, during a
# restart's exit, and during a login the service hangs on. Every close must
# end the program within 5 s; a fault that ends the program (a reader error,
# a failed login) starts it again.
#
# It watches that no second start-up thread (and so no second main loop)
# ever runs, and at each end of the program that the simulator holds no AI
# object of it any more. It ends with the figures and fails when a sanitizer
# reported anything, a close took longer than its limit or did not end the
# program, or a check failed. Everything stays under build/soak.
#
#   scripts/soak.sh [--minutes N] [--preset tsan|sanitize|release] [--seed N]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
# shellcheck source=lib/demo_folder.sh
source scripts/lib/demo_folder.sh

minutes=10
preset=tsan
seed=$$
while [ $# -gt 0 ]; do
  case $1 in
  --minutes) minutes=${2:?--minutes needs a number}; shift 2 ;;
  --preset) preset=${2:?--preset needs a name}; shift 2 ;;
  --seed) seed=${2:?--seed needs a number}; shift 2 ;;
  *) echo "usage: $0 [--minutes N] [--preset tsan|sanitize|release] [--seed N]" >&2; exit 2 ;;
  esac
done
[[ $minutes =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || { echo "--minutes wants a whole number above 0" >&2; exit 2; }
seconds=$((minutes * 60))
RANDOM=$seed
# A close ends the program within this, whatever the service does.
close_limit=${SOAK_CLOSE_LIMIT:-5}
# A run that a close did not end by then is stopped and counted.
endLimit=60
# Every run asks for a restart 90 s after its start and every 90 s after
# that: the service refuses the buffered start or a poll and the next poll
# with 401, and the Traffic Reader asks for a restart in 15 s. A run is
# closed 240 s after its start at the latest.
restartEvery=90
restartRule="/v4/traffic:answer=401,times=2"
# The liveries the start-up scans: enough that the scan takes seconds.
liveryFiles=${SOAK_LIVERY_FILES:-400}
liveriesPerFile=${SOAK_LIVERIES_PER_FILE:-200}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 4 --target orvl service_emulator refdata_maker
bin=$project/build/$preset

soak=$project/build/soak
lf_layOutDemoFolder "$soak" "$bin"
mkdir -p "$soak/logs" "$soak/reports"

# A livery package that is no AI package, so that the automatic scan walks
# the whole Community folder, the demo's liveries included.
python3 - "$soak/packages/Community/soak-livery-pack" "$liveryFiles" "$liveriesPerFile" <<'EOF'
import os, sys
root, files, per = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
kinds = [("KLM", "B738"), ("DLH", "A320"), ("BAW", "A319"), ("AFR", "A321"), ("EZY", "A20N")]
for f in range(files):
    airline, type_ = kinds[f % len(kinds)]
    folder = os.path.join(root, "SimObjects", "Airplanes", f"Soak_{f:04}")
    os.makedirs(folder, exist_ok=True)
    text = f'[VERSION]\nmajor = 1\nminor = 0\n\n[GENERAL]\nicao_type_designator = "{type_}"\n'
    for s in range(per):
        text += (f'\n[FLTSIM.{s}]\ntitle = "Soak {type_} {airline} {f:04}-{s:04}"\n'
                 f'icao_airline = "{airline}"\natc_parking_types = "GATE"\n')
    with open(os.path.join(folder, "aircraft.cfg"), "w") as out:
        out.write(text)
EOF

# The traffic service: sixteen flights within 30 nm of Schiphol for the whole
# run, of the installed liveries' airlines and types, and a few aircraft
# parked at Schiphol.
now=$(date +%s)
python3 - "$soak/traffic.json" "$now" "$seconds" "$key" "$seed" <<'EOF'
import json, math, random, sys
path, now, seconds, key, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
rng = random.Random(seed)
kinds = [("KLM", "B738", "PH-BX"), ("KLM", "E190", "PH-EZ"), ("EZY", "A320", "G-EZU"), ("TRA", "B738", "PH-HZ")]
flights = []
for n in range(16):
    airline, type_, reg = kinds[n % 4]
    bearing = rng.uniform(0, 2 * math.pi)
    track = rng.uniform(0, 360)
    lat0 = 52.31 + 0.4 * math.cos(bearing) * rng.uniform(0.2, 1)
    lon0 = 4.76 + 0.6 * math.sin(bearing) * rng.uniform(0.2, 1)
    span = seconds + 900
    # A slow circuit around the start point, so the flight stays in range.
    points = []
    for k in range(0, span + 1, 120):
        angle = math.radians(track) + k / 600.0
        points.append({"t": k - 120, "lat": lat0 + 0.08 * math.cos(angle), "lon": lon0 + 0.12 * math.sin(angle),
                       "alt": 3000 + 500 * (n % 8), "gs": 220, "track": (math.degrees(angle) + 90) % 360})
    flights.append({"hex": f"48{n:04x}", "type": type_, "registration": f"{reg}{chr(65 + n)}",
                    "callsign": f"{airline}{100 + n}", "origin": "EHAM", "destination": "LEBL",
                    "category": "A3", "source": "adsb_icao", "points": points})
parked = [{"hex": f"49{n:04x}", "lat": 52.3090 - n * 0.0006, "lon": 4.7612, "stand": f"D{n}",
           "type": "B738", "registration": f"PH-BP{chr(65 + n)}", "callsign": f"KLM{900 + n}", "t": -3600}
          for n in range(1, 4)]
json.dump({"clock": {"start": now, "rate": 1}, "rrl": 2000, "wrrl": 2000, "server": "soak emulator",
           "staleSeconds": 120, "keys": [{"license": key, "type": 2, "daysLeft": 30}],
           "stations": [{"icao": "EHAM", "lat": 52.3086, "lon": 4.7639, "qnh": 1021}],
           "flights": flights, "parked": parked}, open(path, "w"), indent=1)
EOF

# The embedded simulator: the user aircraft at Schiphol, jumping 20 nm north
# 100 s after the start of the program and back or north again every 200 s
# (the link asks for a restart 45 s after each jump).
python3 - "$soak/simulator.json" "$seconds" <<'EOF'
import json, sys
path, seconds = sys.argv[1], int(sys.argv[2])
script = []
for k, at in enumerate(range(100, seconds + 1, 200)):
    script.append({"at": at, "teleport": {"lat": 52.64 if k % 2 == 0 else 52.3105, "lon": 4.7683}})
json.dump({"simulator": 2020, "ground_elevation_ft": -11, "packages": "packages/Community", "running": True,
           "user": {"title": "Cessna Skyhawk Asobo", "atc_model": "C172", "atc_id": "PH-DEM",
                    "lat": 52.3105, "lon": 4.7683, "heading_deg": 240, "on_ground": True},
           "snapshot": {"path": "world.json", "interval_s": 0.25}, "script": script}, open(path, "w"), indent=1)
EOF

export no_proxy=127.0.0.1,localhost
emulator=
orvl=
lf_cleanUp() {
  [ -n "$orvl" ] && kill -KILL "$orvl" 2>/dev/null || true
  [ -n "$emulator" ] && kill "$emulator" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap lf_cleanUp EXIT
lf_startEmulator "$soak" "$bin"
control=http://127.0.0.1:$port/_emulator/faults

faults=(
  "/v4/auth:hang=60000,times=1" "/v4/deauth:hang=20000,times=1"
  "/v4/traffic:hang=8000,times=1" "/v4/traffic:hang=20000,times=1" "/v4/weather:hang=5000,times=1"
  "/v4/nearestmetar:hang=40000,times=1" "/v4/traffic:delay=3000,times=2" "/v4/auth:delay=2500,times=1"
  "/v4/traffic:status=500,times=2" "/v4/weather:status=500,times=1" "/v4/deauth:status=500,times=1"
  "/v4/traffic:answer=401,times=1" "/v4/traffic:drop,times=2" "/v4/nearestmetar:drop,times=1"
  "/v4/traffic:truncate=200,times=1" "/v4/traffic:malformed,times=2" "/v4/weather:malformed,times=1"
  "/v4/traffic:empty,times=1" "/v4/traffic:answer=406,times=1" "/v4/auth:drop,times=1"
  "/v4/traffic:answer=500,times=1" "/v4/weather:answer=403,times=1" "/v4/traffic:stall=100,times=1"
)
declare -A injected=()
injectedTotal=0
closeTimes=()
declare -A closesBy=()
runs=0 closes=0 unended=0 selfEnded=0 aiLeft=0 twoStartUps=0 maxClose=0 slowCloses=0 failedChecks=0 mostAi=0

lf_aiObjects() { # AI objects of orvl in the simulator's latest snapshot
  python3 - "$soak/world.json" <<'EOF' 2>/dev/null || echo 0
import json, sys
print(sum(1 for o in json.load(open(sys.argv[1]))["objects"] if o.get("owner")))
EOF
}
# The threads of the running program named StartUp, by id. A thread the
# start-up thread creates bears its name until it names itself, so only a
# second one that is still there a moment later counts.
lf_startUpIds() {
  grep -l -x StartUp /proc/"$1"/task/*/comm 2>/dev/null | cut -d/ -f5 | sort | tr '\n' ' ' || true
}
lf_twoStartUps() {
  local first
  first=$(lf_startUpIds "$1")
  [ "$(echo "$first" | wc -w)" -gt 1 ] || return 1
  sleep 0.3
  local again kept=0 id
  again=$(lf_startUpIds "$1")
  for id in $first; do case " $again " in *" $id "*) kept=$((kept + 1)) ;; esac; done
  [ "$kept" -gt 1 ]
}

# How often the text stands in this run's Log.txt.
lf_logCount() {
  grep -a -c -F "$1" "$soak/program/Log.txt" 2>/dev/null || true
}

# The moment of this run's close: a kind chosen at random. A login that
# hangs is made so here, for the run's first login.
lf_planClose() {
  local kinds=(anytime scan restart-exit login)
  closeKind=${kinds[$((RANDOM % ${#kinds[@]}))]}
  closeAt=$((SECONDS + 5 + RANDOM % 230))
  # The first or the second restart's exit: a restart before it runs on.
  restartExit=$((1 + RANDOM % 2))
  closeLatest=$((SECONDS + 240))
  closeWhen=
  if [ "$closeKind" = login ]; then
    curl -s -X POST --data "/v4/auth:hang=60000,times=1" "$control" >/dev/null || true
    injected["/v4/auth:hang=60000,times=1 (for a close)"]=$((${injected["/v4/auth:hang=60000,times=1 (for a close)"]:-0} + 1))
    injectedTotal=$((injectedTotal + 1))
  fi
}

# Whether the planned moment has come; waits a random part of a second or
# two into the moment it watches for.
lf_closeDue() {
  [ $SECONDS -ge "$closeLatest" ] && return 0
  case $closeKind in
  anytime) [ $SECONDS -ge "$closeAt" ] ;;
  scan)
    # Into the scan, while it runs.
    [ "$(lf_logCount "liveries scan automatic starts")" -gt 0 ] || return 1
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.1f", r % 30 / 10 }')"
    ;;
  restart-exit)
    # After a restart's exit began, before its countdown.
    [ "$(lf_logCount "Exiting: RESTART")" -ge "$restartExit" ] || return 1
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.1f", r % 20 / 10 }')"
    ;;
  login)
    # The login starts a moment after the scan; it hangs then.
    [ -n "$closeWhen" ] || { [ "$(lf_logCount "liveries scan ends")" -gt 0 ] && closeWhen=$((SECONDS + 2 + RANDOM % 4)); }
    [ -n "$closeWhen" ] && [ $SECONDS -ge "$closeWhen" ]
    ;;
  esac
}

lf_startProgram() {
  runs=$((runs + 1))
  rm -f "$soak/world.json"
  # Every start scans the liveries afresh (a restart switches the scan off).
  sed -i 's|name="SCAN_LIVERIES" value="[a-z]*"|name="SCAN_LIVERIES" value="true"|' "$soak/roaming/ORVL/parameters.xml"
  (
    cd "$soak/program"
    ORVL_ROAMING_DIR="$soak/roaming" ORVL_LOCAL_DIR="$soak/local" ORVL_UI=headless \
      ORVL_DOWNLOAD_URL="http://127.0.0.1:$port/downloads/" \
      ORVL_SERVICE_URL="http://127.0.0.1:$port" ORVL_SIM_SCENARIO="$soak/simulator.json" \
      TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppressions=$project/scripts/tsan.supp log_path=$soak/reports/tsan" \
      ASAN_OPTIONS="log_path=$soak/reports/asan" UBSAN_OPTIONS="log_path=$soak/reports/ubsan print_stacktrace=1" \
      exec "$bin/src/orvl"
  ) >"$soak/logs/orvl-$runs.out" 2>&1 &
  orvl=$!
  started=$SECONDS
  nextFault=$((SECONDS + 20))
  nextRestart=$((SECONDS + restartEvery))
  lf_planClose
}

# What the program left when it ended.
lf_ended() {
  wait "$orvl" 2>/dev/null || true
  orvl=
  cp "$soak/program/Log.txt" "$soak/logs/Log-$runs.txt" 2>/dev/null || true
  cp "$soak/world.json" "$soak/logs/world-$runs.json" 2>/dev/null || true
  local left
  left=$(lf_aiObjects)
  if [ "$left" -ne 0 ]; then
    echo "  run $runs: $left AI objects left in the simulator"
    aiLeft=$((aiLeft + left))
    failedChecks=$((failedChecks + 1))
  fi
}

end=$((SECONDS + seconds))
lf_startProgram
echo "soak: $seconds s, seed $seed, preset $preset; figures at the end"
while :; do
  sleep 0.5
  if ! kill -0 "$orvl" 2>/dev/null; then
    selfEnded=$((selfEnded + 1))
    lf_ended
    [ $SECONDS -ge "$end" ] && break
    lf_startProgram
    continue
  fi
  if lf_twoStartUps "$orvl"; then
    echo "  run $runs: start-up threads $(lf_startUpIds "$orvl")at $((SECONDS - started)) s"
    twoStartUps=$((twoStartUps + 1))
  fi
  if [ $((SECONDS % 10)) -eq 0 ]; then
    ai=$(lf_aiObjects)
    [ "$ai" -gt "$mostAi" ] && mostAi=$ai
  fi
  closing=0
  if [ $SECONDS -ge "$end" ] || lf_closeDue; then closing=1; fi
  if [ "$closing" -eq 0 ] && [ $SECONDS -ge "$nextFault" ] && [ $SECONDS -lt $((end - 20)) ]; then
    rule=${faults[$((RANDOM % ${#faults[@]}))]}
    curl -s -X POST --data "$rule" "$control" >/dev/null || true
    injected[$rule]=$((${injected[$rule]:-0} + 1))
    injectedTotal=$((injectedTotal + 1))
    nextFault=$((SECONDS + 5 + RANDOM % 20))
  fi
  if [ "$closing" -eq 0 ] && [ $SECONDS -ge "$nextRestart" ] && [ $SECONDS -lt $((end - 20)) ]; then
    curl -s -X POST --data "$restartRule" "$control" >/dev/null || true
    injected[$restartRule]=$((${injected[$restartRule]:-0} + 1))
    injectedTotal=$((injectedTotal + 1))
    nextRestart=$((SECONDS + restartEvery))
  fi
  if [ "$closing" -eq 1 ]; then
    # One close, never repeated, the faults left as they are: SIGTERM or
    # SIGINT, which the program takes as its window's close button.
    closes=$((closes + 1))
    [ $SECONDS -ge "$end" ] && closeKind=end
    closesBy[$closeKind]=$((${closesBy[$closeKind]:-0} + 1))
    signal=$([ $((RANDOM % 2)) -eq 0 ] && echo TERM || echo INT)
    from=$(date +%s%N)
    kill -"$signal" "$orvl" 2>/dev/null || true
    for _ in $(seq $((endLimit * 20))); do kill -0 "$orvl" 2>/dev/null || break; sleep 0.05; done
    took=$(awk -v a="$from" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
    if kill -0 "$orvl" 2>/dev/null; then
      echo "  run $runs: SIG$signal ($closeKind) did not end the program in $endLimit s; its threads in logs/stacks-$runs.txt"
      unended=$((unended + 1))
      failedChecks=$((failedChecks + 1))
      gdb -p "$orvl" -batch -ex "thread apply all bt" >"$soak/logs/stacks-$runs.txt" 2>&1 || true
      kill -KILL "$orvl"
    fi
    curl -s -X DELETE "$control" >/dev/null || true
    lf_ended
    closeTimes+=("$took")
    maxClose=$(awk -v a="$took" -v b="$maxClose" 'BEGIN { print (a > b ? a : b) }')
    if awk -v a="$took" -v b="$close_limit" 'BEGIN { exit !(a > b) }'; then
      echo "  run $runs: the close by SIG$signal ($closeKind) took $took s"
      slowCloses=$((slowCloses + 1))
      failedChecks=$((failedChecks + 1))
    fi
    [ $SECONDS -ge "$end" ] && break
    lf_startProgram
  fi
done

cat "$soak"/logs/Log-*.txt >"$soak/all-logs.txt" 2>/dev/null || true
restarts=$(grep -a -c "Restarting after" "$soak/all-logs.txt" || true)
# A restart survived when the run after it logged in again in the same
# process.
survived=$(for log in "$soak"/logs/Log-*.txt; do
  awk '/Restarting after/ { pending = 1 } /Authenticated at RT server/ && pending { n++; pending = 0 } END { print n + 0 }' "$log"
done | awk '{ n += $1 } END { print n + 0 }')
reports=$(cat "$soak"/reports/* 2>/dev/null | grep -a -c -E "WARNING: ThreadSanitizer|ERROR: AddressSanitizer|runtime error:" || true)
echo
echo "==== soak: $seconds s, seed $seed, preset $preset ===="
echo "program runs:                $runs ($closes closed as the close button does, $selfEnded ended by themselves)"
echo "restarts:                    $restarts asked for, $survived followed by a new login in the same process"
echo "  by reason:"
grep -a -o "Exiting: [A-Z_ ]*" "$soak/all-logs.txt" | sort | uniq -c | sed 's/^/   /'
echo "faults injected:             $injectedTotal"
for rule in "${!injected[@]}"; do echo "   ${injected[$rule]} $rule"; done | sort -k2
echo "AI objects at once, most:    $mostAi"
echo "AI objects left at the ends: $aiLeft"
echo "second start-up threads:     $twoStartUps times"
echo "closes by moment:"
for kind in "${!closesBy[@]}"; do echo "   ${closesBy[$kind]} $kind"; done | sort -k2
echo "closes took:                 ${closeTimes[*]:-none} s"
echo "longest close:               ${maxClose} s (limit $close_limit s; $slowCloses over it)"
echo "closes that did not end it: $unended"
echo "sanitizer reports:           $reports (in build/soak/reports)"
[ "$reports" -eq 0 ] && [ "$failedChecks" -eq 0 ] && [ "$twoStartUps" -eq 0 ] || {
  echo "soak: FAILED"
  exit 1
}
echo "soak: passed"

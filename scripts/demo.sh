#!/usr/bin/env bash
# Runs the program's main job on the built-in stand-ins: the simulator, the
# traffic service and the download server all run on this machine.
#
# It builds the release preset, lays out a program folder under build/demo
# (reference data from data/, a few installed liveries, settings and a demo
# service key), starts the service emulator with a handful of flights around
# Amsterdam Schiphol, and runs orvl against the embedded simulator, whose user
# aircraft stands at Schiphol. It stops the program once AI aircraft have
# been created (or after ORVL_DEMO_SECONDS, default 90) through the program's
# own exit sequence, and prints what happened.
#
# Nothing outside build/demo is touched: the roaming and local folders are
# the demo's own, and every address is loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
# shellcheck source=lib/demo_folder.sh
source scripts/lib/demo_folder.sh

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=build/release
demo=$project/build/demo
limit=${ORVL_DEMO_SECONDS:-90}
lf_layOutDemoFolder "$demo" "$bin"

# The traffic service: four flights around Schiphol, reported from two
# minutes ago on (a professional key, so the program may ask for history);
# the embedded simulator with the user aircraft at a stand at Schiphol.
lf_writeScenarios "$demo" "demo emulator" \
  '{"hex": "484cb8", "type": "B738", "registration": "PH-BXA", "callsign": "KLM1234",
     "origin": "EHAM", "destination": "LEBL", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.34, "lon": 4.70, "alt": 3000, "gs": 200, "track": 200},
                {"t": 600, "lat": 51.60, "lon": 4.30, "alt": 25000, "gs": 420, "track": 200}]}' \
  '{"hex": "4ca7b5", "type": "A320", "registration": "G-EZUA", "callsign": "EZY82AB",
     "origin": "EGKK", "destination": "EHAM", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.05, "lon": 4.30, "alt": 9000, "gs": 280, "track": 45},
                {"t": 600, "lat": 52.30, "lon": 4.74, "alt": 2000, "gs": 160, "track": 45}]}' \
  '{"hex": "484f21", "type": "E190", "registration": "PH-EZA", "callsign": "KLM75K",
     "origin": "EDDH", "destination": "EHAM", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.60, "lon": 5.10, "alt": 11000, "gs": 300, "track": 225},
                {"t": 600, "lat": 52.33, "lon": 4.78, "alt": 2500, "gs": 170, "track": 225}]}' \
  '{"hex": "485a3c", "type": "B738", "registration": "PH-HZA", "callsign": "TRA5678",
     "origin": "EHAM", "destination": "LPPT", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.25, "lon": 4.55, "alt": 8000, "gs": 280, "track": 240},
                {"t": 600, "lat": 51.90, "lon": 3.60, "alt": 30000, "gs": 450, "track": 240}]}'

# The service emulator on a free loopback port.
export no_proxy=127.0.0.1,localhost
emulator=
orvl=
lf_cleanUp() {
  [ -n "$orvl" ] && kill "$orvl" 2>/dev/null || true
  [ -n "$emulator" ] && kill "$emulator" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap lf_cleanUp EXIT
lf_startEmulator "$demo" "$bin"

# The program, headless unless a display is there to show its window.
ui=headless
[ -n "${DISPLAY:-}" ] && ui=automatic
echo "Running orvl in $demo/program for at most $limit seconds (window: $ui) ..."
(
  cd "$demo/program"
  ORVL_ROAMING_DIR="$demo/roaming" ORVL_LOCAL_DIR="$demo/local" ORVL_UI=$ui \
    ORVL_DOWNLOAD_URL="http://127.0.0.1:$port/downloads/" ORVL_SERVICE_URL="http://127.0.0.1:$port" \
    ORVL_SIM_SCENARIO="$demo/simulator.json" exec "$project/$bin/src/orvl"
) >"$demo/orvl.out" 2>&1 &
orvl=$!

lf_created() { # AI objects the program created in the simulator
  python3 - "$demo/world.json" <<'EOF' 2>/dev/null || echo 0
import json, sys
world = json.load(open(sys.argv[1]))
print(sum(1 for o in world["objects"] if o.get("owner")))
EOF
}
started=$(date +%s)
created=0
while kill -0 "$orvl" 2>/dev/null && [ $(($(date +%s) - started)) -lt "$limit" ]; do
  sleep 2
  created=$(lf_created)
  # A few more seconds once the first ones are there, so the others follow.
  if [ "$created" -ge 3 ]; then sleep 8; break; fi
done
ran=$(($(date +%s) - started))
cp "$demo/world.json" "$demo/world_before_exit.json" 2>/dev/null || true

# The close request: the program runs its exit sequence and ends.
if kill -0 "$orvl" 2>/dev/null; then
  kill -TERM "$orvl"
  for _ in $(seq 300); do kill -0 "$orvl" 2>/dev/null || break; sleep 0.1; done
fi
if kill -0 "$orvl" 2>/dev/null; then
  echo "orvl did not end within 30 seconds of the close request"
  exit 1
fi
wait "$orvl" && code=0 || code=$?
orvl=

log=$demo/program/Log.txt
echo
echo "==== What happened (after ${ran} s; the program's exit code $code) ===="
echo
echo "-- Log.txt, the main steps:"
grep -a -E "dbase records|liveries scan|liveries in|No traffic|Flight (not running|resumed)|Authenticated|Logged out|Exiting|Status window|User closed|license was|error|Error" "$log" |
  grep -a -v "^\s*$" | head -60 || true
echo
echo "-- The service emulator's requests:"
awk '{print $2, $3}' "$demo/requests.log" 2>/dev/null | sort | uniq -c | sort -rn | head -12 || true
echo
echo "-- AI objects in the simulator before the exit:"
python3 - "$demo/world_before_exit.json" <<'EOF' || echo "(no simulator snapshot)"
import json, sys
world = json.load(open(sys.argv[1]))
user = world["user"]
print(f"user aircraft {user['title']!r} at {user['lat']:.4f},{user['lon']:.4f}")
ours = [o for o in world["objects"] if o.get("owner")]
for o in ours:
    place = "on the ground" if o["on_ground"] else f"{o['alt_ft']:.0f} ft"
    print(f"  {o['atc_id']:<10} {o['title']:<28} {o['lat']:.4f},{o['lon']:.4f}  {place}")
print(f"{len(ours)} created by orvl")
EOF
echo
# The simulator writes its world file as orvl closes its connection and as
# the process ends, so this is the world orvl left behind. Objects that orvl
# did not remove itself are taken out by the simulator when the connection
# closes: they are counted apart.
echo "-- AI objects left after the exit:"
python3 - "$demo/world.json" <<'EOF' || true
import json, sys
world = json.load(open(sys.argv[1]))
print(sum(1 for o in world["objects"] if o.get("owner")))
print(f"(not removed by orvl, taken out by the simulator as the connection closed: "
      f"{world.get('removed_with_connection', 0)})")
EOF
echo
echo "The whole log: $log; the simulator's world: $demo/world.json"
[ "$created" -ge 1 ] || { echo "No AI aircraft were created."; exit 1; }

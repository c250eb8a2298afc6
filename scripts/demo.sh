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

lf_writeDemoScenarios "$demo"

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

started=$(date +%s)
created=0
while kill -0 "$orvl" 2>/dev/null && [ $(($(date +%s) - started)) -lt "$limit" ]; do
  sleep 2
  created=$(lf_demoCreated "$demo/world.json")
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

lf_printDemoReport "$demo" "$ran" "$code"
[ "$created" -ge 1 ] || { echo "No AI aircraft were created."; exit 1; }

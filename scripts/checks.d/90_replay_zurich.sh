#!/usr/bin/env bash
# Replays three minutes of recorded real traffic at Zurich (landings, taxiing,
# take-offs; tools/replay/sets/zurich_check.json) through the emulated
# traffic service, the program and its embedded simulator in real time, and
# compares what the simulator showed with the recording. Fails on any
# anomaly (a lift-off without airborne reports, on the ground while airborne,
# standing while the reports move, absent while reported, a jump) and when a
# flight is shown for less than 90 % of its reported time or the position
# errors pass the bounds below.
#
# Uses the release build (scripts/test.sh builds it before the checks; only
# the three programs the replay runs are brought up to date here). Skipped
# when the recording (../shared/realdata) is not there. About four and a half
# minutes, three of them the replay in real time; it needs little of the
# machine and holds on a loaded one, so CI runs it beside the sanitizer build.
# Runs beside the builds.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The recording: $ORVL_REALDATA, or shared/realdata in a folder above the
# project (as the replay tool looks for it).
recording=adsb/zurich_airport.json.gz
realdata=${ORVL_REALDATA:-}
if [ -z "$realdata" ]; then
  folder=$(pwd)
  while [ "$folder" != / ]; do
    folder=$(dirname "$folder")
    if [ -d "$folder/shared/realdata" ]; then
      realdata=$folder/shared/realdata
      break
    fi
  done
fi
if [ -z "$realdata" ] || [ ! -f "$realdata/$recording" ]; then
  echo "replay zurich: the recording $recording is not there; skipped"
  exit 0
fi
export ORVL_REALDATA=$realdata

cmake --preset release >/dev/null
cmake --build --preset release --target orvl service_emulator refdata_maker

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The report stays for a look after a failure (REPLAY_CHECK_OUT: elsewhere,
# for runs side by side).
out=${REPLAY_CHECK_OUT:-build/replay/check_zurich}
rm -rf "$out"
# Shown share, anomalies and the medians are held to what the replay must
# reach. The 95th percentiles on the ground are held to what the recording
# allows: its taxi positions stall for ten seconds and more and then jump a
# hundred metres or two (EDW229, AEE5ZH), and SWR75C's hop between two spots
# 450-700 m apart, so a replay that moves on smoothly is that far from the
# stalled position before each jump (about 95 m pooled on an idle machine,
# up to 250 m for SWR75C alone); the bound leaves room for a loaded one.
tools/replay/replay.py run --set tools/replay/sets/zurich_check.json --work "$work/run" --out "$out" \
  --tail 45 --no-pictures --min-shown 90 --max-anomalies 0 \
  --max-ground-median 15 --max-ground-p95 150 --max-air-median 60 --max-air-p95 250

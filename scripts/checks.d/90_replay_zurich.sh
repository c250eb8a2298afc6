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
# The limits are those of the set, the ones the replay is aimed at (shown
# 90 %, no anomaly, on the ground median 15 m and 95th percentile 60 m, in
# the air 60 m and 250 m), but for the ground 95th percentile, which is held
# to 100 m: on a loaded machine the aircraft keep less evenly to their
# reports (about 25 m on an idle machine, 64 m on two cores shared with two
# busy loops, the load under which this check must hold). The ground
# errors are measured against the recording without its stale repeats and
# hops, pooled over the flights whose ground positions are a track (SWR75C's
# hop about its apron); see tools/replay/README.md.
tools/replay/replay.py run --set tools/replay/sets/zurich_check.json --work "$work/run" --out "$out" \
  --tail 45 --no-pictures --max-ground-p95 100

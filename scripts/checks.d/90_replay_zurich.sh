#!/usr/bin/env bash
# Replays three minutes of recorded real traffic at Zurich (landings, taxiing,
# take-offs, an aircraft whose positions hop about its stand;
# tools/replay/sets/zurich_check.json) through the emulated traffic service,
# the program and its embedded simulator in real time, and compares what the
# simulator showed with the recording. Fails when a limit of the set fails:
# an anomaly (a lift-off without airborne reports, on the ground while
# airborne, standing while the reports move, absent while reported, a jump),
# a flight shown for less of its reported time or replayed more than 3 s
# from the program's play-out delay, or position errors beyond the set's
# bounds.
#
# Uses the release build (scripts/test.sh builds it before the checks; only
# the three programs the replay runs are brought up to date here). Skipped
# when the recording (../shared/realdata) is not there. About four and a half
# minutes, three of them the replay in real time. scripts/test.sh runs it
# after the builds and the tests, like the other checks, so that what loads
# the machine meanwhile is known: --load N starts N busy loops beside the
# replay, for as long as it runs (it must hold with one on every core:
# --load "$(nproc)").
set -euo pipefail
cd "$(dirname "$0")/../.."

load=0
while [ $# -gt 0 ]; do
  case $1 in
  --load)
    load=${2:-}
    shift 2 || true
    ;;
  *)
    echo "usage: $0 [--load N]" >&2
    exit 2
    ;;
  esac
done
if ! [[ $load =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [--load N]" >&2
  exit 2
fi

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
busy=()
# The busy loops end with the check, however it ends; only they are ended,
# by their own ids.
finish() {
  if [ ${#busy[@]} -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
# The report stays for a look after a failure (REPLAY_CHECK_OUT: elsewhere,
# for runs side by side).
out=${REPLAY_CHECK_OUT:-build/replay/check_zurich}
rm -rf "$out"
for ((i = 0; i < load; i++)); do
  (while :; do :; done) &
  busy+=($!)
done
# The limits are the set's own (tools/replay/README.md says what they hold).
tools/replay/replay.py run --set tools/replay/sets/zurich_check.json --work "$work/run" --out "$out" \
  --tail 45 --no-pictures

#!/usr/bin/env bash
# Fuzzes the aircraft.cfg section readers of the livery scan for 15 seconds
# with libFuzzer (clang, fuzz preset), starting from the livery fixtures of
# the tests. Builds only the target it runs. A crash leaves its input under
# build/fuzz/artifacts/ and fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-15}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_cfg

bin=build/fuzz/tests/fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds" build/fuzz/artifacts
# Each fixture behind a first byte for each way in: "0" regular reader,
# "4" IVAO reader, "7" the scan task over a file.
for seed in tests/data/liveries/*.cfg; do
  name=$(basename "$seed")
  for way in 0 4 7; do
    { printf "$way"; cat "$seed"; } >"$work/seeds/$way-$name"
  done
done
"$bin/fuzz_cfg" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/cfg- "$work/corpus" "$work/seeds"

#!/usr/bin/env bash
# Fuzzes the data-base reader for 20 seconds with libFuzzer (clang, fuzz
# preset), starting from the data base that refdata_maker writes from data/.
# A crash leaves its input under build/fuzz/artifacts/ and fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_data_base refdata_maker

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds" build/fuzz/artifacts
build/fuzz/tools/refdata_maker/refdata_maker --data data --out "$work/out" >/dev/null
unzip -p "$work/out/dbase.zip" >"$work/seeds/dbase.xml"
build/fuzz/tests/fuzz/fuzz_data_base -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/data_base- "$work/corpus" "$work/seeds"

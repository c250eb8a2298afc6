#!/usr/bin/env bash
# Fuzzes the BGL scenery reader for 15 seconds with libFuzzer (clang, fuzz
# preset), starting from a seed corpus written by the tests' BGL writer.
# Builds only the two targets it runs. A crash leaves its input under
# build/fuzz/artifacts/ and fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-15}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_bgl bgl_seed_corpus

bin=build/fuzz/tests/fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" build/fuzz/artifacts
"$bin/bgl_seed_corpus" "$work/seeds"
"$bin/fuzz_bgl" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/bgl- "$work/corpus" "$work/seeds"

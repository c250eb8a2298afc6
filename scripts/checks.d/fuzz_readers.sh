#!/usr/bin/env bash
# Fuzzes the readers of outside input that have no check of their own: the
# traffic service's answers, airport stand and learned files, parameters.xml,
# the service key file, the user's lists, the zip archives the program
# unpacks, package manifests and the scenario files of the embedded simulator
# and the service emulator. One fuzz build (clang, fuzz preset: ASan and
# UBSan) serves every target; each starts from the seed corpus that
# fuzz_seed_corpus writes (real inputs derived from ../shared/realdata where
# one fits, hand-made ones besides) and runs for FUZZ_SECONDS (default 10;
# the slowest readers twice that). Every target runs even when one fails; a
# crash, hang, leak or broken promise leaves its input under
# build/fuzz/artifacts/ and fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-10}
# name, longest input, share of the time, libFuzzer options of its own. The
# targets that talk to a loopback server check for leaks only at their end:
# the server's threads make every input look like one that leaks.
targets=(
  "service_answers 16384 1 -detect_leaks=0"
  "stand_files 65536 1"
  "parameters 16384 2"
  "service_key 4096 1"
  "user_lists 8192 1"
  "zip 65536 2 -detect_leaks=0"
  "manifest 4096 1"
  "scenarios 16384 1"
)

names=()
for entry in "${targets[@]}"; do
  read -r name _ <<<"$entry"
  names+=("fuzz_$name")
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_seed_corpus "${names[@]}"

# The targets write files for every input; in memory they run several times
# faster, so their folders go to /dev/shm where the machine has it.
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/orvl-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
bin=build/fuzz/tests/fuzz
artifacts=$PWD/build/fuzz/artifacts
mkdir -p "$artifacts"

failed=()
for entry in "${targets[@]}"; do
  read -r name max_len share options <<<"$entry"
  mkdir -p "$work/$name/seeds" "$work/$name/corpus" "$work/$name/tmp"
  "$bin/fuzz_seed_corpus" "$name" "$work/$name/seeds"
  echo "--- fuzz_$name"
  # Absolute paths: each target works in a program folder of its own. The
  # whole output is shown only when the target fails.
  # shellcheck disable=SC2086
  if TMPDIR="$work/$name/tmp" "$bin/fuzz_$name" -max_total_time=$((seconds * share)) -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${options:-} -artifact_prefix="$artifacts/$name-" \
    "$work/$name/corpus" "$work/$name/seeds" >"$work/$name/output" 2>&1; then
    grep -E '^(INFO: +[0-9]+ files found|Done|stat::)' "$work/$name/output" || true
  else
    cat "$work/$name/output"
    failed+=("fuzz_$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs under $artifacts)" >&2
  exit 1
fi

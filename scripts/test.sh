#!/usr/bin/env bash
# Installs what the project needs, builds the release and the sanitizer
# configurations and runs every test in both. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# Each phase reports the minutes and seconds since the start.
stamp() { echo "=== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }
for preset in release sanitize; do
  stamp "${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# Every test binary also runs whole, in one process and in a shuffled order:
# what one test leaves in the program's globals for another fails here, where
# ctest (a process per test) cannot see it. Each binary's seed is printed so
# that its order can be repeated. A binary that hangs is killed: SIGTERM would
# only ask the program under test to close. Arguments: preset, cap in seconds.
whole_runs() {
  local preset=$1 cap=$2 logs binary name seed failed=0
  logs=$(mktemp -d)
  for binary in build/"$preset"/tests/orvl_*_tests; do
    name=$(basename "$binary")
    seed=$(((RANDOM * 32768 + RANDOM) % 99999 + 1))
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    (
      start=$SECONDS
      if timeout -s KILL "$cap" "$binary" --gtest_shuffle --gtest_random_seed="$seed" >"$logs/$name.log" 2>&1; then
        result=passed
      elif [ $? -eq 137 ]; then
        result="KILLED after ${cap}s"
      else
        result=FAILED
      fi
      echo "$result $name --gtest_shuffle --gtest_random_seed=$seed ($((SECONDS - start))s)" >"$logs/$name.result"
    ) &
  done
  wait
  for binary in build/"$preset"/tests/orvl_*_tests; do
    name=$(basename "$binary")
    echo "  $(cat "$logs/$name.result")"
    if ! grep -q '^passed ' "$logs/$name.result"; then
      failed=1
      grep -a '^\[  FAILED  \]' "$logs/$name.log" | sort -u | sed 's/^/    /' || true
      tail -n 20 "$logs/$name.log" | sed 's/^/    | /'
    fi
  done
  rm -rf "$logs"
  return "$failed"
}

for preset in release sanitize; do
  stamp "${preset}: tests"
  ctest --preset "$preset" -j "$jobs"
  stamp "${preset}: each test binary whole, shuffled"
  if [ "$preset" = sanitize ]; then cap=900; else cap=300; fi
  whole_runs "$preset" "$cap"
done

# Extra checks that need their own build (fuzzing, screenshots) are run by
# the scripts in scripts/checks.d, in name order.
if [ -d scripts/checks.d ]; then
  for check in scripts/checks.d/*.sh; do
    [ -e "$check" ] || continue
    stamp "check: $(basename "$check")"
    "$check"
  done
fi
stamp "all tests passed"

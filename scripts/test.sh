#!/usr/bin/env bash
# Installs what the project needs, builds the release and the sanitizer
# configurations and runs every test in both. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# Each phase reports the minutes and seconds since the start.
stamp() { echo "=== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }
# Checks that replay in real time mostly wait, and hold on a loaded machine:
# they run beside the sanitizer build and its tests instead of after them.
# Such a check says so with a line "# Runs beside the builds." of its own.
beside=()
if [ -d scripts/checks.d ]; then
  for check in scripts/checks.d/*.sh; do
    [ -e "$check" ] || continue
    if grep -qx '# Runs beside the builds.' "$check"; then beside+=("$check"); fi
  done
fi
beside_log=$(mktemp -d)
trap 'rm -rf "$beside_log"' EXIT

for preset in release sanitize; do
  stamp "${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = release ] && [ ${#beside[@]} -gt 0 ]; then
    stamp "started beside the builds: ${beside[*]##*/}"
    (
      for check in "${beside[@]}"; do
        name=$(basename "$check")
        if "$check" >"$beside_log/$name.log" 2>&1; then echo passed; else echo failed; fi >"$beside_log/$name.result"
      done
    ) &
    beside_pid=$!
  fi
done

# Every test binary also runs whole, in one process and in a shuffled order:
# what one test leaves in the program's globals for another fails here, where
# ctest (a process per test) cannot see it. Each binary's seed is printed so
# that its order can be repeated. A binary that hangs is killed: SIGTERM would
# only ask the program under test to close. Arguments: preset, cap in seconds.
whole_runs() {
  local preset=$1 cap=$2 logs binary name seed failed=0 pids=()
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
    pids+=($!)
  done
  # Only these runs: a check beside the builds may still be going. Their
  # results are in the files.
  wait "${pids[@]}" || true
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

if [ ${#beside[@]} -gt 0 ]; then
  wait "$beside_pid" || true
  for check in "${beside[@]}"; do
    name=$(basename "$check")
    stamp "check (beside the builds): $name"
    cat "$beside_log/$name.log"
    if ! grep -qx passed "$beside_log/$name.result"; then
      echo "check failed: $name" >&2
      exit 1
    fi
  done
fi

# Extra checks that need their own build (fuzzing, screenshots) are run by
# the scripts in scripts/checks.d, in name order.
if [ -d scripts/checks.d ]; then
  for check in scripts/checks.d/*.sh; do
    [ -e "$check" ] || continue
    printf '%s\n' "${beside[@]}" | grep -qx "$check" && continue
    stamp "check: $(basename "$check")"
    "$check"
  done
fi
stamp "all tests passed"

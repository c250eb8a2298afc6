#!/usr/bin/env bash
# Runs the tests of the threaded parts under ThreadSanitizer (tsan preset):
# the shell (start-up, main loop, exit and restart, whole runs against the
# emulators), both readers and the rest of the traffic-service client, the
# simulator link, the traffic manager's end-to-end test and the service
# emulator. Builds only those test programs. Each test runs in a process of
# its own, as under ctest, as many at a time as the machine has cores. A
# race or lock-order report fails the test that shows it; the reports that
# are suppressed are in scripts/tsan.supp, each with why it is benign.
set -euo pipefail
cd "$(dirname "$0")/../.."

suites=(shell traffic_client sim_link service_emulator traffic_end_to_end)
targets=()
for suite in "${suites[@]}"; do targets+=("orvl_${suite}_tests"); done

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/tsan.supp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per test: the program and the test's full name.
for suite in "${suites[@]}"; do
  bin=build/tsan/tests/orvl_${suite}_tests
  "$bin" --gtest_list_tests | awk -v bin="$bin" '
    /^[^ ]/ { group = $1; next }
    { print bin " " group $1 }'
done >"$work/tests"

# A test that ends with a report, a failure or a crash leaves its output.
run_one() {
  local bin=$1 name=$2 out
  out=$(mktemp -p "$work" out.XXXXXX)
  if timeout -k 10 300 "$bin" --gtest_filter="$name" >"$out" 2>&1; then
    rm -f "$out"
  else
    echo "$bin $name" >>"$out"
    mv "$out" "$out.failed"
  fi
}
export -f run_one
export work

count=$(wc -l <"$work/tests")
echo "tsan: $count tests of ${suites[*]}"
xargs -P "$(nproc)" -L 1 bash -c 'run_one "$0" "$1"' <"$work/tests"

failed=("$work"/*.failed)
if [ -e "${failed[0]}" ]; then
  for f in "${failed[@]}"; do
    echo "---- $(tail -n1 "$f")"
    head -n 200 "$f"
  done
  echo "tsan: ${#failed[@]} of $count tests failed" >&2
  exit 1
fi
echo "tsan: all $count tests passed without a report"

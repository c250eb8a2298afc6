#!/usr/bin/env bash
# The Windows program: builds the dependency prefix when it is missing
# (scripts/windows-deps.sh, shared by every clone on the machine), orvl.exe
# and the test programs with the windows preset (nothing else), checks that
# none of them sleeps in the standard library's atomic wait, and runs the
# tests under Wine through ctest, in a Wine prefix inside the build folder
# with one wineserver kept for the whole run. Prints per test program the
# tests run, passed, skipped (with the reasons) and failed, the DLLs that
# orvl.exe imports, and the time of each step.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
build=build/windows
start=$SECONDS
step_start=$SECONDS
step() {
  echo "windows: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

prefix=$(scripts/windows-deps.sh | tail -n1)
step "the dependency prefix ($prefix)"

cmake --preset windows -DORVL_WINDOWS_DEPS="$prefix" >/dev/null
targets=(orvl)
while read -r target; do targets+=("$target"); done < <(
  ninja -C "$build" -t targets all | sed -n 's|^tests/\(orvl_[a-z_]*_tests\)\.exe:.*|\1|p' | sort -u)
cmake --build --preset windows -j "$jobs" --target "${targets[@]}"
step "configure and build (${#targets[@]} programs)"

echo "windows: orvl.exe imports:"
x86_64-w64-mingw32-objdump -p "$build/src/orvl.exe" | sed -n 's/^\s*DLL Name: /  /p'
if x86_64-w64-mingw32-objdump -p "$build/src/orvl.exe" | grep -i 'DLL Name:' |
  grep -viqE ' (kernel32|user32|gdi32|advapi32|shell32|ole32|ws2_32|crypt32|bcrypt|winmm|msvcrt|secur32|normaliz|wldap32|comctl32|comdlg32|shlwapi)\.dll$'; then
  echo "windows: orvl.exe needs a DLL that Windows does not have" >&2
  exit 1
fi

# A thread asleep in the standard library's atomic wait (std::barrier,
# std::latch, a semaphore, atomic<T>::wait) can miss its wake-up in this
# build and hang: no program may have one.
programs=("$build/src/orvl.exe" "$build"/tests/orvl_*_tests.exe)
if ! printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -n 1 python3 scripts/lib/atomic_waiters.py; then
  echo "windows: the functions above sleep in an atomic wait, which can hang on Windows: use a mutex and a condition variable" >&2
  exit 1
fi
step "the atomic-wait check"

export WINEPREFIX=$PWD/$build/wine
trap 'wineserver -k 2>/dev/null || true' EXIT
report=$(mktemp -d)
status=0
# A test that fails is run once more, and named below with its output: under
# Wine a test process now and then ends at its start without a line of
# output (twice in about 4,600 here), which says nothing of the program; any
# other first failure is worth a look.
ctest --preset windows -j "$jobs" --repeat until-pass:2 --output-on-failure --output-junit "$report/junit.xml" \
  >"$report/ctest.log" 2>&1 || status=$?
step "tests under Wine"
if grep -qE '\*\*\*(Failed|Timeout|Exception)' "$report/ctest.log"; then
  echo "windows: tests that failed a first run:"
  grep -E '\*\*\*(Failed|Timeout|Exception)' "$report/ctest.log" | sed -E 's/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: ([^ ]+) .*\*\*\*(\w+).*/  \2 (\3)/'
  # Their output, as ctest printed it after each of them (the last lines).
  awk '/\*\*\*(Failed|Timeout|Exception)/ { keep = 1; n = 0; print; next }
       /^ *([0-9]+\/[0-9]+ +)?Test +#|^ +Start +[0-9]+:/ { keep = 0 }
       keep && n++ < 40 { print "    | " $0 }' "$report/ctest.log"
fi
ctest --preset windows --show-only=json-v1 >"$report/tests.json"
summary=0
python3 scripts/lib/ctest_summary.py "$report/tests.json" "$report/junit.xml" || summary=$?
if [ "$status" -ne 0 ] || [ "$summary" -ne 0 ]; then
  grep -E '\*\*\*(Failed|Timeout|Exception)|Errors while running' "$report/ctest.log" >&2 || true
  tail -n 60 "$report/ctest.log" >&2
  rm -rf "$report"
  echo "windows: tests failed" >&2
  exit 1
fi
rm -rf "$report"
echo "windows: all done in $((SECONDS - start)) s"

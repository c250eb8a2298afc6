#!/usr/bin/env bash
# Runs the program itself with the FLTK back end under Xvfb in a fresh
# program folder: with no service key there, the start-up writes the key-file
# template and stops with error 899 in the red message band; a screenshot is
# saved (build/screenshots/orvl_window.png) and checked, and
# SIGTERM ends the program through its exit sequence (exit code 2, as the
# error still stands; the exit lines in Log.txt, the log closed with the
# finish time). Log.txt holds the error while the program still runs. A
# second instance started meanwhile is refused with exit code 255, says so
# on standard error and leaves Log.txt alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/check_lines.sh
source scripts/lib/check_lines.sh
# shellcheck source=../lib/xvfb.sh
source scripts/lib/xvfb.sh

program=$(pwd)/build/release/src/orvl
out=$(pwd)/build/screenshots
lf_beginWindowCheck "orvl window" "$program"
mkdir -p "$out"
export ORVL_ROAMING_DIR="$work/roaming" ORVL_LOCAL_DIR="$work/local"
mkdir -p "$work/program/docs" "$ORVL_ROAMING_DIR" "$ORVL_LOCAL_DIR"
cd "$work/program"


"$program" >"$work/out" 2>"$work/err" &
app=$!
# The start-up has run once the file records the program version.
for _ in $(seq 100); do
  grep -q "PROGRAM_VERSION" "$ORVL_ROAMING_DIR/ORVL/parameters.xml" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5
grep -q "PROGRAM_VERSION" "$ORVL_ROAMING_DIR/ORVL/parameters.xml" || fail "the start-up wrote no parameters.xml"

# The start-up stops at the missing key, with the message band red.
band=""
for _ in $(seq 50); do
  import -window ORVL "$out/orvl_window.png"
  band=$(convert "$out/orvl_window.png" -format "%[hex:p{860,465}]" info: | cut -c1-6)
  [ "$band" = "FF0000" ] && break
  sleep 0.1
done
[ "$band" = "FF0000" ] || fail "message band is #$band"
[ -f RealTraffic.lic ] || fail "no key-file template written"
# The error the window shows is already in the log the user is sent to.
grep -q "Error 899: No RealTraffic license found" Log.txt || fail "error 899 is not in Log.txt while it is shown"

# The running copy is idle now, so its Log.txt stays as it is.
before=$(md5sum Log.txt)
code=0
"$program" 2>"$work/second.err" || code=$?
[ "$code" -eq 255 ] || fail "a second instance answered $code, expected 255"
grep -q "ORVL is already running" "$work/second.err" || fail "a second instance said nothing on standard error"
[ "$(md5sum Log.txt)" = "$before" ] || fail "a second instance touched Log.txt"

kill -TERM "$app"
code=0
wait "$app" || code=$?
app=""
[ "$code" -eq 2 ] || fail "SIGTERM ended the program with exit code $code, expected 2 (error 899 stands)"
grep -q "Exiting: USER CLOSED SIM" Log.txt || fail "no exit line in Log.txt"
grep -q "User closed ORVL" Log.txt || fail "no user-closed line in Log.txt"
tail -n1 Log.txt | grep -Eq '^[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}' ||
  fail "Log.txt does not end with the finish time"

if [ "$failures" -ne 0 ]; then
  echo "orvl window: $failures check(s) failed; screenshot in $out" >&2
  exit 1
fi
echo "orvl window: all checks passed; screenshot in $out"

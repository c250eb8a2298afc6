# shellcheck shell=bash
# The report lines of a check script, sourced by the checks that run the
# program and look at what it did: ok WHAT prints "  ok   WHAT", fail WHAT
# prints "  FAIL WHAT" and counts it in failures, and check WHAT COMMAND...
# says ok or FAIL by the command's status. The check ends by looking at
# failures.

failures=0
fail() {
  echo "  FAIL $1"
  failures=$((failures + 1))
}
ok() {
  echo "  ok   $1"
}
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

# shellcheck shell=bash
# A virtual screen for the window checks; sourced by the scripts in
# scripts/checks.d that take screenshots.
#
# lf_beginWindowCheck WHAT PROGRAM is the common start of such a check: it
# fails when PROGRAM (built by the release preset) is missing, makes the
# check's work folder (work), starts Xvfb there and, at the exit, ends the
# program under test (whose process id the check keeps in app) and Xvfb and
# removes the folder.
#
# lf_startXvfb WORK WHAT starts Xvfb (1024x600, 24 bits, no TCP) on a display
# of its own choosing, waits for it (10 s at most) and exports DISPLAY. It
# sets xvfb to the server's process id for the caller's clean-up; the
# server's log and display number go to the folder WORK. If the server does
# not start, it says so for the check WHAT, shows the log and exits with 1.

lf_startXvfb() {
  local work=$1 what=$2
  # Xvfb chooses a free display and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  # shellcheck disable=SC2034 # for the caller's clean-up
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "$what: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

lf_endWindowCheck() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

lf_beginWindowCheck() {
  local what=$1 program=$2
  if [ ! -x "$program" ]; then
    echo "$what: $program is missing; build the release preset first" >&2
    exit 1
  fi
  work=$(mktemp -d)
  xvfb=""
  app=""
  trap lf_endWindowCheck EXIT
  lf_startXvfb "$work" "$what"
}

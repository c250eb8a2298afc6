#!/usr/bin/env bash
# Shows the status window with the FLTK back end under Xvfb in three states,
# saves a PNG of each (build/screenshots/) and checks pixels of every band
# for the window's colours. Also checks that SIGTERM closes the program
# through its close handler (exit code 0).
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/xvfb.sh
source scripts/lib/xvfb.sh

tool=build/release/tools/status_window/orvl_status_window
out=build/screenshots
lf_beginWindowCheck "status window screenshot" "$tool"
mkdir -p "$out"

failures=0

pixel() { # file x y -> RRGGBB
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

expect_pixel() { # file x y RRGGBB what
  local got
  got=$(pixel "$1" "$2" "$3")
  if [ "$got" != "$4" ]; then
    echo "  FAIL $5 at ($2,$3): $got, expected $4"
    failures=$((failures + 1))
  else
    echo "  ok   $5 at ($2,$3): $got"
  fi
}

expect_colour_in() { # file WxH+X+Y RRGGBB what
  if convert "$1" -crop "$2" +repage -format %c histogram:info:- | grep -qi "#$3"; then
    echo "  ok   $4 holds #$3"
  else
    echo "  FAIL $4 holds no #$3"
    failures=$((failures + 1))
  fi
}

shot=""
shoot() { # state; sets shot to the PNG's path
  local state=$1 png="$out/status_window_$1.png"
  rm -f "$work/out"
  "$tool" "$state" 40 60 >"$work/out" 2>"$work/err" &
  app=$!
  for _ in $(seq 100); do
    grep -q painted "$work/out" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q painted "$work/out"; then
    echo "status window screenshot: the window of state $state was not painted" >&2
    cat "$work/err" >&2
    exit 1
  fi
  sleep 0.5
  import -window ORVL "$png"
  kill -TERM "$app"
  local code=0
  wait "$app" || code=$?
  app=""
  if [ "$code" -ne 0 ]; then
    echo "  FAIL SIGTERM ended state $state with exit code $code, expected 0" >&2
    failures=$((failures + 1))
  fi
  shot=$png
}

black=000000 red=FF0000 green=32CD32 yellow=FFFF00 blue=99CCFF

check_state() { # state sim-light service-light message-band
  echo "state $1"
  shoot "$1"
  local png=$shot
  expect_pixel "$png" 300 3 "$black" "header band"
  expect_pixel "$png" 860 50 "$black" "status band"
  expect_pixel "$png" 411 100 "$2" "simulator light"
  expect_pixel "$png" 439 100 "$3" "service light"
  expect_pixel "$png" 860 130 "$blue" "parameter panel"
  expect_pixel "$png" 875 420 "$black" "parking band"
  expect_pixel "$png" 860 465 "$4" "message band"
  expect_colour_in "$png" 120x20+0+4 "$green" "header text"
}

check_state idle "$red" "$black" "$green"
check_state running "$green" "$green" "$green"
check_state error "$yellow" "$red" "$red"
# Texts drawn in their colours: the running state's message (yellow on
# green) and its parking band (green on black).
expect_colour_in "$out/status_window_running.png" 200x20+0+452 "$yellow" "message text"
expect_colour_in "$out/status_window_running.png" 300x20+0+424 "$green" "parking text"

if [ "$failures" -ne 0 ]; then
  echo "status window screenshot: $failures check(s) failed; screenshots in $out" >&2
  exit 1
fi
echo "status window screenshot: all checks passed; screenshots in $out"

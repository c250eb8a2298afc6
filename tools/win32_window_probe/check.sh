#!/usr/bin/env bash
# The window layer's Win32 back end under Wine and Xvfb:
# tools/win32_window_probe/check.sh [PROBE.exe]
# (default: the Windows build's build/windows/tools/win32_window_probe/
# orvl_win32_window_probe.exe).
#
# The probe compares what Win32 reports of its window and controls with the
# layer's model; this script checks its screenshot the way the Linux window
# checks check theirs (the colours of the bands, lines and texts at their
# places, the controls drawn inside the window, labels that end before the
# control beside them), then acts as the user through the X server (XTest):
# clicks on check boxes and a push button, typing and Enter in edit boxes, a
# drag of the window by its caption while another thread posts, and the
# close button, which must end the probe with exit code 0. It also runs the
# probe headless and with a console's Ctrl+C. Screenshots (client area and
# whole screen) go to build/screenshots/win32_probe_*.png.
#
# Wine runs in a prefix of its own beside the probe (made on first use, about
# 10 s and 700 MB), with Wine's own window frame: without a window manager a
# window that Wine leaves to one has no frame and no close button.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../../scripts/lib/check_lines.sh
source scripts/lib/check_lines.sh
# shellcheck source=../../scripts/lib/xvfb.sh
source scripts/lib/xvfb.sh

probe=$(realpath -m "${1:-build/windows/tools/win32_window_probe/orvl_win32_window_probe.exe}")
out=$(pwd)/build/screenshots
xinput=$(pwd)/scripts/lib/xinput.py
lf_beginWindowCheck "win32 window probe" "$probe"
mkdir -p "$out"

export WINEPREFIX
WINEPREFIX=$(dirname "$probe")/wineprefix
export WINEDEBUG=-all
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  # Without the .NET and HTML engines, which Wine would offer to download.
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
fi
# One server for every process of the check, gone half a minute after it.
wineserver -p30 2>/dev/null || true
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null


# The probe's console lines end in CR LF.
lines() { tr -d '\r' <"$work/raw" >"$work/out" 2>/dev/null || true; }
wait_for() { # pattern [seconds]: false when the probe ended or time ran out
  for _ in $(seq $((${2:-30} * 10))); do
    lines
    grep -q "$1" "$work/out" && return 0
    if [ -n "$app" ] && ! kill -0 "$app" 2>/dev/null; then break; fi
    sleep 0.1
  done
  lines
  grep -q "$1" "$work/out"
}

echo "headless:"
code=0
(unset DISPLAY && ORVL_UI=headless wine "$probe" headless) >"$work/raw" 2>"$work/err" || code=$?
lines
sed -n 's/^\(ok\|FAIL\) /  \1 /p' "$work/out"
[ "$code" -eq 0 ] || fail "the headless probe ended with $code"

echo "console:"
mkfifo "$work/console-in"
(unset DISPLAY && exec wine "$probe" console <"$work/console-in") >"$work/raw" 2>"$work/err" &
app=$!
exec 6>"$work/console-in"
if wait_for '^waiting for Ctrl+C' 30; then
  kill -INT "$app"
  sleep 2
  if kill -0 "$app" 2>/dev/null; then ok "still running 2 s after Ctrl+C"; else fail "ended by Ctrl+C"; fi
fi
echo quit >&6
exec 6>&-
code=0
wait "$app" || code=$?
app=""
lines
sed -n 's/^\(ok\|FAIL\) /  \1 /p' "$work/out"
[ "$code" -eq 0 ] || fail "the console probe ended with $code"

echo "window:"
mkfifo "$work/in"
wine "$probe" window 40 60 <"$work/in" >"$work/raw" 2>"$work/err" &
app=$!
exec 5>"$work/in"
if ! wait_for '^ready' 60; then
  echo "win32 window probe: the window did not get ready" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi
sed -n 's/^\(ok\|FAIL\) /  \1 /p' "$work/out"
grep -q '^checks passed' "$work/out" || fail "the probe's own checks"
read -r cx cy < <(sed -n 's/^client //p' "$work/out")
read -r bx by < <(sed -n 's/^close-button //p' "$work/out")

shot() { # name: the client area in $out/win32_probe_NAME.png, the screen beside it
  sleep 0.3
  import -window root "$out/win32_probe_${1}_screen.png"
  convert "$out/win32_probe_${1}_screen.png" -crop "880x476+$cx+$cy" +repage "$out/win32_probe_$1.png"
  png=$out/win32_probe_$1.png
}
colours() { # file WxH+X+Y -> the colours of the area, one RRGGBB a line
  convert "$1" -crop "$2" +repage -format %c histogram:info:- | grep -o '#[0-9A-F]\{6\}' | tr -d '#'
}
expect_pixel() { # file x y RRGGBB what
  local got
  got=$(convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6)
  if [ "$got" = "$4" ]; then ok "$5 at ($2,$3): $got"; else fail "$5 at ($2,$3): $got, expected $4"; fi
}
expect_colour_in() { # file WxH+X+Y RRGGBB what
  if colours "$1" "$2" | grep -q "^$3$"; then ok "$4 holds #$3"; else fail "$4 holds no #$3"; fi
}
dark_in() { colours "$1" "$2" | grep -q '^[0-5][0-9A-F][0-5][0-9A-F][0-5][0-9A-F]$'; }
xin() { python3 "$xinput" "$@"; }
black=000000 white=FFFFFF red=FF0000 green=32CD32 yellow=FFFF00 blue=99CCFF grey=A0A0A0

echo "painting:"
shot start
expect_pixel "$png" 300 3 $black "header band"
expect_pixel "$png" 860 50 $black "status band"
expect_pixel "$png" 411 100 $red "simulator light"
expect_pixel "$png" 439 100 $green "service light"
expect_pixel "$png" 860 180 $blue "parameter panel"
expect_pixel "$png" 875 420 $black "parking band"
expect_pixel "$png" 860 465 $green "message band"
expect_pixel "$png" 300 28 $white "white line y 28"
expect_pixel "$png" 300 392 $white "white line y 392"
expect_pixel "$png" 300 140 $black "black line y 140"
expect_pixel "$png" 642 200 $black "black line x 642"
expect_pixel "$png" 620 420 $yellow "polyline"
expect_pixel "$png" 700 420 $yellow "polyline"
expect_colour_in "$png" 120x20+0+4 $green "header text"
expect_colour_in "$png" 26x20+398+60 $black "\"Sim\" on the red light"
expect_colour_in "$png" 300x20+0+452 $yellow "message text"
expect_colour_in "$png" 200x20+0+396 $green "parking text"
expect_colour_in "$png" 120x16+25+147 $yellow "yellow label"
expect_colour_in "$png" 100x16+343+203 $grey "grey label"
# Labels end before the control beside them: the three columns left of it
# hold only the panel's blue.
for label in "destination: 343 217" "height above gnd: 343 566" "Light aircraft 203 430"; do
  read -r -a f <<<"$label"
  n=${#f[@]}
  x=${f[n - 1]} y=${f[n - 2]} name=${label% * *}
  if [ "$(colours "$png" "3x14+$((x - 3))+$y")" = "$blue" ]; then
    ok "\"$name\" ends before x $x"
  else
    fail "\"$name\" runs into the control at x $x"
  fi
done

echo "controls:"
# The install-path box (1200 wide from x 111) ends inside the window: its
# right frame is the column x 879, not the panel's blue.
frame_at_edge() { ! colours "$1" 1x16+879+119 | grep -q "^$blue$"; }
if frame_at_edge "$png"; then ok "install-path box: right frame inside the window"; else fail "install-path box: no right frame at x 879"; fi
if dark_in "$png" 40x12+113+121; then ok "install-path box: text drawn"; else fail "install-path box: no text"; fi
if [ "$(colours "$png" 6x6+8+124 | wc -l)" -eq 1 ]; then ok "MSFS_2020 box unticked"; else fail "MSFS_2020 box shows a tick"; fi
if dark_in "$png" 6x6+655+152; then ok "LOG box ticked"; else fail "LOG box shows no tick"; fi
# Push buttons: their face, not the panel, with a caption (grey while disabled).
button_drawn() { ! colours "$1" "$2" | grep -q "^$blue$" && [ "$(colours "$1" "$2" | wc -l)" -ge 3 ]; }
if button_drawn "$png" 60x12+328+261; then ok "\"Unblock\" button drawn"; else fail "\"Unblock\" button not drawn"; fi
if button_drawn "$png" 80x12+763+345; then ok "\"Re-read\" button drawn"; else fail "\"Re-read\" button not drawn"; fi

echo "user:"
xin click $((cx + 11)) $((cy + 127))
if wait_for '^command 32790' 10; then ok "a click on the MSFS_2020 box reached the command handler"; else fail "no command for the MSFS_2020 box"; fi
shot ticked
if dark_in "$png" 6x6+8+124; then ok "the handler's tick is shown"; else fail "the tick is not shown"; fi
# A disabled box ignores the click; the LOG box's command after it shows
# that the click was handled.
xin click $((cx + 329)) $((cy + 211))
xin click $((cx + 658)) $((cy + 155))
if wait_for '^command 32779' 10; then ok "a click on the LOG box reached the command handler"; else fail "no command for the LOG box"; fi
if grep -q '^command 32809' "$work/out"; then fail "the disabled box reported a click"; else ok "the disabled box reported nothing"; fi
xin click $((cx + 800)) $((cy + 351))
if wait_for '^command 32838' 10; then ok "a click on \"Re-read\" reached the command handler"; else fail "no command for \"Re-read\""; fi
xin click $((cx + 240)) $((cy + 239))
xin key End BackSpace BackSpace BackSpace
xin type '75\n'
if wait_for '^enter 32818 75$' 10; then ok "Enter in the LATERAL_RANGE box ran its handler with \"75\""; else fail "no Enter from the LATERAL_RANGE box"; fi
# The install-path box, cut at the window's edge, takes a path longer than
# what it shows.
tail='\\community\\with\\a\\tail\\longer\\than\\the\\box\\shows\\on\\the\\panel'
xin click $((cx + 400)) $((cy + 127))
xin key End
xin type "$tail\n"
if wait_for '^enter 32788 C:.*\\Packages\\community.*\\on\\the\\panel$' 10; then
  ok "Enter in the install-path box with a path longer than it shows"
else
  fail "the install-path box did not take the whole path"
fi
shot typed
expect_pixel "$png" 860 465 $green "message band after typing"
if frame_at_edge "$png"; then ok "install-path box keeps its right frame"; else fail "install-path box lost its right frame"; fi

echo "winpost 5" >&5
if wait_for '^app 32773 on the GUI thread' 10; then
  ok "WM_APP + 5 posted to the window with PostMessageW reached the handler"
else
  fail "WM_APP + 5 posted to the window did not arrive"
fi

# What another thread stores and invalidates is painted.
echo "error" >&5
if wait_for '^painted the error' 10; then ok "a band invalidated by another thread was painted"; else fail "a band invalidated by another thread was not painted"; fi
shot error
expect_pixel "$png" 860 465 $red "message band after the error"
expect_pixel "$png" 860 420 $black "parking band beside it"

echo "moving the window:"
# Held by its caption, the window is in the system's own move loop; what
# another thread posts meanwhile still reaches the program.
xin press $((cx + 200)) $((cy - 10))
xin move $((cx + 230)) $((cy + 10))
echo "post 9" >&5
if wait_for '^position ' 10; then ok "a post during the drag arrived before the drop"; else fail "a post during the drag waited for the drop"; fi
xin release $((cx + 230)) $((cy + 10))
echo "post 9" >&5
for _ in $(seq 100); do
  lines
  [ "$(grep -c '^position ' "$work/out")" -ge 2 ] && break
  sleep 0.1
done
read -r px py < <(grep '^position ' "$work/out" | tail -n1 | cut -d' ' -f2-)
if [ "$px $py" = "70 80" ]; then ok "the window moved by the mouse is at $px,$py"; else fail "the window moved by the mouse is at $px,$py, expected 70,80"; fi
cx=$((cx + 30)) cy=$((cy + 20)) bx=$((bx + 30)) by=$((by + 20))
shot moved
expect_pixel "$png" 411 100 $red "simulator light after the move"
expect_pixel "$png" 860 465 $red "message band after the move"

echo "closing:"
xin click "$bx" "$by"
if wait_for '^close$' 10; then ok "the close button reached the close handler"; else fail "the close button did nothing"; fi
code=0
wait "$app" || code=$?
app=""
if [ "$code" -eq 0 ]; then ok "exit code 0"; else fail "exit code $code"; fi

if [ "$failures" -ne 0 ]; then
  echo "win32 window probe: $failures check(s) failed; screenshots in $out" >&2
  lines
  cat "$work/out" "$work/err" >&2
  exit 1
fi
echo "win32 window probe: all checks passed; screenshots in $out"

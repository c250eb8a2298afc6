#!/usr/bin/env bash
# The program's own parameter panel with the FLTK back end under Xvfb
# (orvl_status_window controls), checked on screenshots saved in
# build/screenshots/panel_*.png:
# - the three optional traffic categories, switched off for want of
#   liveries, show unticked and greyed (a greyed tick would say "on");
# - the install-path box fits the window: its right edge is drawn inside
#   the window, and the path in use shows whole, with its underscore and
#   the descender of its "g" (a box too low for its text cuts them);
# - typing into the install-path box with real key and mouse events (the
#   XTest extension): a path that does not exist, Enter, then more
#   characters. After each step the box keeps its frame, the start of the
#   text stays visible and the other controls are still drawn, while the
#   message band shows the answer to the bad path, and after it the box
#   shows the path in use again, not the rejected one. A repaint of the
#   bands must never cover the widgets that did not change.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/check_lines.sh
source scripts/lib/check_lines.sh
# shellcheck source=../lib/xvfb.sh
source scripts/lib/xvfb.sh

tool=build/release/tools/status_window/orvl_status_window
out=build/screenshots
lf_beginWindowCheck "panel controls screenshot" "$tool"
mkdir -p "$out"
# The settings the panel saves go to folders of this check.
export ORVL_ROAMING_DIR="$work/roaming" ORVL_LOCAL_DIR="$work/local"
mkdir -p "$ORVL_ROAMING_DIR" "$ORVL_LOCAL_DIR"

# Mouse clicks and key presses as a user makes them.
xinput=scripts/lib/xinput.py


# The window's client area starts at (40, 60) on the screen (no window
# manager). The install-path box: x 111, row 119, 16 pixels high, up to 5
# pixels short of the window's right edge (875), showing the path in use
# "/games/msfs_2020/packages".
left=40 top=60
"$tool" controls $left $top >"$work/out" 2>"$work/err" &
app=$!
for _ in $(seq 100); do
  grep -q painted "$work/out" 2>/dev/null && break
  sleep 0.1
done
grep -q painted "$work/out" || { echo "panel controls screenshot: the window was not painted" >&2; cat "$work/err" >&2; exit 1; }
sleep 0.5

colours() { # file WxH+X+Y -> the colours of the area, one RRGGBB a line
  convert "$1" -crop "$2" +repage -format %c histogram:info:- | grep -o '#[0-9A-F]\{6\}' | tr -d '#'
}
blue=99CCFF

check_box() { # png what
  local png=$1
  # The frame: the box's top and bottom edges are drawn, not the panel's blue.
  local top_edge bottom_edge
  top_edge=$(colours "$png" 600x1+150+119 | grep -vc "^$blue$" || true)
  bottom_edge=$(colours "$png" 600x1+150+134 | grep -vc "^$blue$" || true)
  if [ "$top_edge" -ge 1 ] && [ "$bottom_edge" -ge 1 ]; then ok "$2: the box has its frame"; else fail "$2: the box lost its frame"; fi
  # The start of the text: dark pixels of the first characters.
  if colours "$png" 40x12+113+121 | grep -q '^[0-3][0-9A-F][0-3][0-9A-F][0-3][0-9A-F]$'; then
    ok "$2: the start of the text is drawn"
  else
    fail "$2: the start of the text is gone"
  fi
  # Another control that did not change: the LOG check box at (652, 149).
  if colours "$png" 12x12+652+149 | grep -vq "^$blue$"; then ok "$2: the other controls are drawn"; else fail "$2: the LOG check box is gone"; fi
}

import -window ORVL "$out/panel_start.png"
echo "the install-path box"
# Its right edge: the frame's dark column inside the window, the panel's blue
# beyond it.
if colours "$out/panel_start.png" 1x12+874+121 | grep -vq "^$blue$"; then
  ok "the box's right edge is inside the window"
else
  fail "the box's right edge is not inside the window"
fi
if [ "$(colours "$out/panel_start.png" 4x12+876+121)" = "$blue" ]; then
  ok "the box ends before the window's edge"
else
  fail "the box runs to the window's edge"
fi
# The underscore and the descender of "g" lie in the lowest rows of the
# text, just above the frame (row 134): dark pixels there.
if colours "$out/panel_start.png" 200x2+113+132 | grep -q '^[0-5][0-9A-F][0-5][0-9A-F][0-5][0-9A-F]$'; then
  ok "the text is not cut at the bottom"
else
  fail "the text is cut at the bottom (no underscore, no descender)"
fi
echo "categories without liveries"
for box in "323 Light aircraft" "430 Helicopters" "536 FighterJets"; do
  x=${box%% *} label=${box#* }
  # Inside the box (row 203, 12 x 12 at row + 2): one colour, no tick.
  if [ "$(colours "$out/panel_start.png" 6x6+$((x + 4))+209 | wc -l)" -eq 1 ]; then
    ok "$label: unticked"
  else
    fail "$label: still shows a tick"
  fi
  # Its label is grey (160, 160, 160) while the box is disabled.
  if colours "$out/panel_start.png" 60x14+$((x + 20))+203 | grep -q '^A0A0A0$'; then
    ok "$label: label grey"
  else
    fail "$label: label not grey"
  fi
done
grep -q '"LIGHT_AIRCRAFT" value="false"' "$ORVL_ROAMING_DIR/ORVL/parameters.xml" || fail "LIGHT_AIRCRAFT was not saved off"

python3 "$xinput" click $((left + 300)) $((top + 127))
python3 "$xinput" type '/nonexistent/folder\n'
sleep 0.5
import -window ORVL "$out/panel_bad_path.png"
echo "after a bad path and Enter"
check_box "$out/panel_bad_path.png" "bad path"
# The answer is on the message line: yellow text on the green band.
if colours "$out/panel_bad_path.png" 400x20+0+452 | grep -q '^FFFF00$'; then ok "the message band shows the answer"; else fail "no message in the band"; fi
# The text of the box (the cursor after it aside) is the path in use again.
box_text() { convert "$1" -crop 150x14+112+120 +repage rgb:- | md5sum; }
if [ "$(box_text "$out/panel_bad_path.png")" = "$(box_text "$out/panel_start.png")" ]; then
  ok "the box shows the path in use again"
else
  fail "the box does not show the path in use after the rejected path"
fi

python3 "$xinput" type '/more'
sleep 0.5
import -window ORVL "$out/panel_typing_on.png"
echo "typing on after the message"
check_box "$out/panel_typing_on.png" "typing on"

kill -TERM "$app"
code=0
wait "$app" || code=$?
app=""
[ "$code" -eq 0 ] || fail "SIGTERM ended the tool with exit code $code"

if [ "$failures" -ne 0 ]; then
  echo "panel controls screenshot: $failures check(s) failed; screenshots in $out" >&2
  exit 1
fi
echo "panel controls screenshot: all checks passed; screenshots in $out"

#!/usr/bin/env bash
# The Windows program's own window, under Wine and Xvfb, against the
# emulators. orvl.exe (built by the windows preset, which windows.sh in this
# folder builds first) runs in a program folder laid out as for the demo
# (reference data, four installed liveries, a service key, a stand file of
# Schiphol) with the service emulator of the release preset on loopback (the
# traffic service and the download server, a Linux process) and the embedded
# simulator; where the build makes the simulator a SimConnect.dll, a copy of
# orvl.exe runs with that DLL beside it. The check:
# - orvl.exe carries its icon (resource 100) and the name of its window class
#   (string 101, "ORVL"); the window opens at its remembered position with
#   the icon in Wine's caption;
# - once the simulator and the service are connected and the park airport is
#   loaded, the client area is checked as the Linux window checks check
#   theirs: the colours of the bands and lights, the texts in their colours
#   at their places, and every one of the 45 controls drawn at its place;
# - a click on the "User air" check box through the X server (XTest) unticks
#   it, saves COLLISION_USER_AIR as false in parameters.xml and shows its
#   warning on the message line;
# - a click on the close button of the window's frame ends the program
#   through its exit sequence: exit code 0, the exit lines in Log.txt, the
#   log-out at the service, no AI object left in the simulator.
# The screenshots stay in build/screenshots/orvl_wine_*.png: the client area
# running (orvl_wine_window.png) and after the click (orvl_wine_clicked.png),
# and the whole screen with Wine's frame (orvl_wine_window_screen.png).
#
# Wine runs in a prefix of its own, build/windows/wine-window (made on first
# use: about 10 s and 700 MB), with Wine's own window frame (without a window
# manager, a window left to one has no frame and no close button), under one
# wineserver that the check starts and ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/check_lines.sh
source scripts/lib/check_lines.sh
project=$(pwd)
# shellcheck source=../lib/xvfb.sh
source scripts/lib/xvfb.sh
# shellcheck source=../lib/demo_folder.sh
source scripts/lib/demo_folder.sh

build=$project/build/windows
exe=$build/src/orvl.exe
bin=build/release
out=$project/build/screenshots
xinput=$project/scripts/lib/xinput.py
# The system's Python where there is one: a version manager's shim first on
# the path costs a second at each start, and the check starts it often.
python=$(command -v /usr/bin/python3 || command -v python3)
for tool in "$bin/tools/service_emulator/service_emulator" "$bin/tools/refdata_maker/refdata_maker"; do
  [ -x "$tool" ] || { echo "windows window: $tool is missing; build the release preset first" >&2; exit 1; }
done
if [ ! -f "$exe" ]; then
  echo "windows window: $exe is missing; build the windows preset first (cmake --build --preset windows --target orvl)" >&2
  exit 1
fi
lf_beginWindowCheck "windows window" "$exe"
mkdir -p "$out"

emulator=""
export WINEPREFIX=$build/wine-window WINEDEBUG=-all
# No .NET and HTML engines (Wine would offer to download them) and no menu
# entries in the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
lf_endCheck() {
  if [ -n "$emulator" ]; then kill "$emulator" 2>/dev/null || true; fi
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  app=""
  wineserver -k 2>/dev/null || true
  lf_endWindowCheck
}
trap lf_endCheck EXIT

# Runs the command until it holds (true) or the seconds are over (false).
wait_until() { # seconds command...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# A path of this machine as the program under Wine names it (drive Z: is /).
lf_winPath() {
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

echo "resources:"
resources=$(x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc 2>/dev/null || true)
check "string 101 is \"ORVL\"" grep -q '^ *101, "ORVL"$' <<<"$resources"
check "icon 100 (one 16 x 16 picture of 256 colours)" grep -q '"\\020\\020\\000\\000", 1, 8,' <<<"$resources"

# The simulator: linked into orvl.exe, or the DLL of the build (the one
# beside orvl.exe first) beside a copy of it.
dll=$(find "$build/src" "$build" -name drive_c -prune -o -iname simconnect.dll -print -quit)
if [ -n "$dll" ]; then
  mkdir -p "$work/bin"
  cp "$exe" "$dll" "$work/bin/"
  exe=$work/bin/orvl.exe
  echo "simulator: the embedded one in $dll"
else
  echo "simulator: the embedded one, linked into orvl.exe"
fi

# The program folder, the settings (the install path as the program names it
# under Wine, the window at 40, 60), and one flight near the user aircraft.
demo=$work/demo
lf_layOutDemoFolder "$demo" "$bin"
params=$demo/roaming/ORVL/parameters.xml
packages=$(lf_winPath "$demo/packages")
sed -i -e "s|value=\"$demo/packages\"|value=\"${packages//\\/\\\\}\"|" \
  -e 's|</parameters>|  <parameter name="MAIN_WINDOW_X" value="40"/>\n  <parameter name="MAIN_WINDOW_Y" value="60"/>\n</parameters>|' \
  "$params"
lf_writeScenarios "$demo" "window check emulator" \
  '{"hex": "484cb8", "type": "B738", "registration": "PH-BXA", "callsign": "KLM1234",
   "origin": "EHAM", "destination": "LEBL", "category": "A3", "source": "adsb_icao",
   "points": [{"t": -120, "lat": 52.34, "lon": 4.70, "alt": 3000, "gs": 200, "track": 200},
              {"t": 900, "lat": 51.40, "lon": 4.20, "alt": 25000, "gs": 420, "track": 200}]}'
export no_proxy=127.0.0.1,localhost
lf_startEmulator "$demo" "$bin"

if [ ! -e "$WINEPREFIX/.orvl-ready" ]; then
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
  wineserver -w
  touch "$WINEPREFIX/.orvl-ready"
fi
# One server for the whole check, which ends it (or one still there from a
# run before).
wineserver -p 2>/dev/null || true
# The desktop process first, as Wine starts it for a program's first window:
# a program waits only 10 s for it to come up, which a busy machine exceeds,
# and then has no desktop and no window.
(wine explorer /desktop </dev/null >/dev/null 2>&1 &)
desktop() { xwininfo -root -tree | grep -q '"explorer.exe"'; }
wait_until 60 desktop || echo "windows window: Wine's desktop process did not show within 60 s; going on"

(
  cd "$demo/program"
  ORVL_ROAMING_DIR=$(lf_winPath "$demo/roaming") ORVL_LOCAL_DIR=$(lf_winPath "$demo/local") \
    ORVL_DOWNLOAD_URL="http://127.0.0.1:$port/downloads/" ORVL_SERVICE_URL="http://127.0.0.1:$port" \
    ORVL_SIM_SCENARIO=$(lf_winPath "$demo/simulator.json") exec wine "$exe"
) </dev/null >"$work/out" 2>&1 &
app=$!
log=$demo/program/Log.txt

alive() { kill -0 "$app" 2>/dev/null; }
ended() { ! alive; }
# Where the program's threads wait, for the report of a program that got
# stuck (winedbg takes half a minute for it on a busy machine).
threads() {
  echo "--- orvl.exe's threads:"
  timeout 120 winedbg --command "bt all" 2>/dev/null | "$python" "$project/scripts/lib/wine_backtrace.py" "$exe" || true
}
# The window: its outer rectangle, the client area and the close button, on
# the screen. Wine draws the frame: a border on every side, the caption on top.
shown() { xwininfo -name ORVL >"$work/window" 2>/dev/null && grep -q 'Map State: IsViewable' "$work/window"; }
if ! wait_until 60 eval 'shown || ended' || ! shown; then
  echo "windows window: orvl.exe showed no window" >&2
  cat "$work/out" "$log" >&2 2>/dev/null || true
  exit 1
fi
geometry() { sed -n "s/^ *$1: *\(-\?[0-9]*\)$/\1/p" "$work/window"; }
wx=$(geometry "Absolute upper-left X") wy=$(geometry "Absolute upper-left Y")
ww=$(geometry Width) wh=$(geometry Height)
border=$(((ww - 880) / 2)) caption=$((wh - 476 - 2 * ((ww - 880) / 2)))
cx=$((wx + border)) cy=$((wy + border + caption))
closeX=$((wx + ww - border - caption / 2 - 1)) closeY=$((wy + border + caption / 2))

# The screen as it is now, in $work/screen.ppm; keep NAME saves its client
# area as $out/orvl_wine_NAME.png.
grab() { import -window root -depth 8 "ppm:$work/screen.ppm"; }
keep() { convert "$work/screen.ppm" -crop "880x476+$cx+$cy" +repage "$out/orvl_wine_$1.png"; }
# Checks of the last screen (scripts/lib/pixels.py: one check a line, in
# client coordinates), printed and counted; holds answers without a word.
pixels() {
  "$python" "$project/scripts/lib/pixels.py" "$work/screen.ppm" "$cx" "$cy" >"$work/pixels" || true
  cat "$work/pixels"
  failures=$((failures + $(grep -c '^  FAIL' "$work/pixels" || true)))
}
holds() { "$python" "$project/scripts/lib/pixels.py" --quiet "$work/screen.ppm" "$cx" "$cy" >/dev/null; }
# Takes screenshots until the checks on standard input hold for one or the
# seconds are over.
grab_until() { # seconds
  local deadline=$((SECONDS + $1)) checks
  checks=$(cat)
  while :; do
    grab
    holds <<<"$checks" && return 0
    if [ "$SECONDS" -ge "$deadline" ] || ! alive; then return 1; fi
    sleep 0.3
  done
}
black=000000 white=FFFFFF green=32CD32 yellow=FFFF00 blue=99CCFF

echo "the window:"
if [ "$wx $wy" = "40 60" ]; then ok "at its remembered position 40,60"; else fail "at $wx,$wy, expected 40,60"; fi
if [ "$border" -ge 1 ] && [ "$caption" -ge 10 ]; then
  ok "Wine's frame: border $border, caption $caption"
else
  fail "no frame around the client area (${ww}x$wh)"
fi

# What the window shows once it runs, in client coordinates
# (scripts/lib/pixels.py), as the Linux window checks check theirs: bands and
# lights by a pixel, texts by their colour in their place.
cat >"$work/bands" <<EOF
pixel 300 3 $black header band
pixel 860 50 $black status band
pixel 411 100 $green simulator light
pixel 439 100 $green service light
pixel 860 180 $blue parameter panel
pixel 875 420 $black parking band
pixel 860 465 $green message band
pixel 300 28 $white white line y 28
pixel 300 392 $white white line y 392
pixel 300 140 $black panel line y 140
pixel 642 200 $black panel line x 642
EOF
cat >"$work/texts" <<EOF
holds 120x20+0+4 $green "Version"
holds 60x20+385+4 $green "ORVL"
holds 200x20+630+4 $green the copyright
holds 300x20+0+32 $green the simulator
holds 300x20+0+60 $green the user aircraft
holds 100x20+0+88 $green "# liveries"
holds 90x20+138+88 $yellow "# simaddon: ..."
holds 24x20+399+60 $black "Sim" on its light
holds 20x20+428+60 $black "RT" on its light
holds 300x20+455+32 $green the service's account
holds 80x20+455+60 $green "Weather"
holds 80x20+455+88 $green "Traffic"
holds 100x20+640+60 $green the QNH
holds 100x20+640+88 $green the live count
holds 100x14+25+119 $black "Install path:"
holds 120x14+5+231 $black "Traffic injection"
holds 130x14+5+287 $black "Collision avoidance"
holds 300x20+0+396 $green the park airport
holds 300x20+0+424 $green the parking statistics
holds 150x20+428+424 $green the static parked aircraft
EOF
# Each control as the panel places it (kind x row width name): a check box is
# 12 x 12 at (x, row + 2), an edit box width x 16 and a push button width x
# 20 at (x, row), cut at the window's right edge. Drawn means more than the
# panel's blue inside. A tick is dark in the middle of its box.
while read -r kind x row width name; do
  case $kind in
    check) area="12x12+$x+$((row + 2))" ;;
    edit) area="$((x + width > 880 ? 880 - x : width))x16+$x+$row" ;;
    button) area="${width}x20+$x+$row" ;;
  esac
  echo "other $area $blue $name ($kind)"
done >"$work/controls" <<'EOF'
check 5 119 - MSFS_2020
edit 111 119 1200 ALL_INSTALL_PATH
check 5 147 - SCAN_LIVERIES
check 217 147 - LIG_AUTOMATIC
check 323 147 - LIG_PRIORITIZE
check 430 147 - SUPPRESS_STUB
check 652 147 - LOG
check 748 147 - ALWAYS_ON_TOP
check 5 175 - SCAN_AIRPORTS
check 652 175 - NAV_LIGHTS_WHILE_PARKED
check 748 175 - LEARN_SOFT
edit 217 203 24 MATCHING_DEPTH
check 323 203 - LIGHT_AIRCRAFT
check 430 203 - HELICOPTERS
check 536 203 - HIGH_PERF_AIRCRAFT
check 748 203 - GUID_CHANGES
edit 217 231 34 LATERAL_RANGE
check 323 231 - AUTO_RANGE
edit 455 231 50 AUTO_RANGE_ABOVE_HEIGHT
check 652 203 - CALLSIGN_OBJECTIDS
edit 748 259 30 TIME_SHIFT_DAYS
check 217 287 - COLLISION_USER_GND
check 323 287 - COLLISION_USER_AIR
check 430 287 - COLLISION_LIVE_PARKED_GND
check 652 231 - SIM_TIME
edit 748 231 30 TIME_SHIFT_HOURS
edit 217 259 100 BLOCK_CALLSIGN
button 323 257 70 "Unblock"
edit 475 259 100 CALLSIGN_2_OBJECTID
check 652 287 - KEEP_SIM_TIME_PAR
edit 748 287 30 TIME_SHIFT_MINS
edit 353 315 34 CUSTOM_MAX_PARK
edit 601 315 34 MAX_LIVE
edit 217 343 50 DESTINATION
edit 353 343 34 AIRPORT_RANGE
edit 566 343 50 AIRPORT_HEIGHT
check 5 371 - PARK_FAKE
check 71 371 - WEEK
check 151 371 - PARK_SOFT
edit 323 371 34 parking_percentage
check 430 371 - INITIAL_LOAD_ONLY
edit 566 371 24 MAX_FIT_FL
check 642 371 - RT_PARKTRAFFIC_ONLY
button 758 341 90 "Re-read"
button 758 369 90 "Flush static"
EOF
cat >"$work/ticks" <<EOF
dark 6x6+8+124 the MSFS_2020 box ticked (the setting is on)
dark 6x6+326+292 the "User air" box ticked (the setting is on)
EOF
# Running means all of it: the simulator and the service connected, both
# readers with fresh data, the static parking made. The controls are part of
# the condition: the window repaints its panel over them before they repaint
# themselves (it has no WS_CLIPCHILDREN), so a screenshot may fall between.
cat "$work/bands" "$work/texts" "$work/controls" "$work/ticks" >"$work/running"
if ! grab_until 120 <"$work/running"; then
  echo "  (not all shown within 120 s; the last screenshot follows)"
  threads
fi
keep window
convert "$work/screen.ppm" "$out/orvl_wine_window_screen.png"
# The small icon stands at the left of the caption, the only green there.
pixels <<EOF
holds $((caption + 2))x$caption+0+$((-caption)) $green the program's icon in the caption
EOF
echo "bands and lights:"
pixels <"$work/bands"
echo "texts:"
pixels <"$work/texts"
echo "controls:"
if [ "$(wc -l <"$work/controls")" -eq 45 ] && holds <"$work/controls"; then
  ok "all 45 controls drawn at their places"
else
  pixels <"$work/controls"
fi
pixels <"$work/ticks"

echo "a click on \"User air\":"
"$python" "$xinput" click $((cx + 329)) $((cy + 295))
saved() { grep -q '"COLLISION_USER_AIR" value="false"' "$params"; }
wait_until 20 eval 'saved || ended' || true
check "COLLISION_USER_AIR saved as false in parameters.xml" saved
cat >"$work/clicked" <<EOF
plain 6x6+326+292 the "User air" box unticked
holds 400x20+0+452 $yellow the warning on the message line
pixel 860 465 $green message band (no error)
dark 6x6+220+292 the "User ground" box still ticked
EOF
grab_until 20 <"$work/clicked" || true
keep clicked
pixels <"$work/clicked"

echo "the close button:"
"$python" "$xinput" click "$closeX" "$closeY"
if ! wait_until 60 ended; then
  grab
  keep not_closed
  fail "the program still runs 60 s after the close button (screenshot orvl_wine_not_closed.png)"
  threads
  kill "$app"
fi
code=0
wait "$app" || code=$?
app=""
check "exit code 0 (it was $code)" [ "$code" -eq 0 ]
check "\"User closed ORVL\" in Log.txt" grep -q "^User closed ORVL" "$log"
check "\"Exiting: USER CLOSED SIM\" in Log.txt" grep -q "^Exiting: USER CLOSED SIM" "$log"
check "logged out at the service" grep -q " /v4/deauth 200" "$demo/requests.log"
check "Log.txt ends with the finish time" eval "tail -n1 '$log' | grep -Eq '^[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}'"
check "the window position saved (40, 60)" grep -q '"MAIN_WINDOW_X" value="40"' "$params"
left=$("$python" -c 'import json, sys; print(sum(1 for o in json.load(open(sys.argv[1]))["objects"] if o.get("owner")))' \
  "$demo/world.json" 2>/dev/null || echo "?")
check "no AI object of the program left in the simulator ($left)" [ "$left" = 0 ]

if [ "$failures" -ne 0 ]; then
  echo "windows window: $failures check(s) failed; screenshots in $out/orvl_wine_*.png" >&2
  echo "--- orvl.exe's output:" >&2
  cat "$work/out" >&2
  echo "--- the end of Log.txt:" >&2
  tail -n 40 "$log" >&2 || true
  exit 1
fi
echo "windows window: all checks passed; screenshots: $out/orvl_wine_window.png (running)," \
  "$out/orvl_wine_clicked.png (after the click), $out/orvl_wine_window_screen.png (the screen)"

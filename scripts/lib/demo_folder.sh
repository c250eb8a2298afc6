# shellcheck shell=bash
# The program folder of the demo, laid out for a run against the built-in
# stand-ins, the service emulator serving it, the demo's scenarios and its
# report; sourced by scripts/demo.sh, scripts/soak.sh and the Windows demo
# check (scripts/checks.d/windows_demo.sh).
#
# lf_layOutDemoFolder DEMO BIN makes, under the folder DEMO (emptied first):
# program/ (reference data made from data/, docs), downloads/ (the data-base
# archives, the published version and a stand file of Schiphol), packages/
# (four installed liveries), roaming/ (settings: the 2020 simulator, a fresh
# automatic livery scan, a fixed range of 40 nm; and a service key) and
# local/. BIN is the build folder whose refdata_maker it runs. It sets
# version (the program's version) and key (the service key) for the
# caller's traffic scenario.

lf_layOutDemoFolder() {
  local demo=$1 bin=$2 all_hours codes code lat i day
  rm -rf "$demo"
  mkdir -p "$demo"/{program/docs,program/airports/my_simaddon2024,roaming/ORVL,roaming/InsideSystems,local,downloads/release}

  # Reference data: what the program reads from its folder, and the archives it
  # downloads at every start.
  "$bin"/tools/refdata_maker/refdata_maker --data data --out "$demo/refdata" >"$demo/refdata.log"
  cp -r "$demo/refdata/input" "$demo/program/"
  cp "$demo/refdata/dbase.zip" "$demo/refdata/AIG-regcodes.zip" "$demo/downloads/"
  # The published program version equals the built one: no update is offered.
  version=$(grep -o 'gf_parseVersion("[0-9.]*")' src/core/version.cpp | grep -o '[0-9][0-9.]*')
  printf '%s\r\n' "$version" >"$demo/downloads/release/version.json"
  echo "The program folder of the demo." >"$demo/program/docs/README.txt"

  # The stand file of Schiphol as the download server publishes it: a row of
  # stands south-west of the user's, each with options of the installed
  # liveries' airlines and types for every day and half-hour, so that static
  # parked aircraft fill some of them.
  all_hours=$(seq -s, 0 47)
  {
    printf '<?xml version="1.0"?>\n<meta>\n'
    printf '\t<info name="author" value="ORVL demo" />\n\t<info name="version" value="%s" />\n' "$version"
    printf '\t<info name="date" value="%s" />\n\t<info name="MSFS" value="2020" />\n</meta>\n' "$(date -u '+%b %d, %Y')"
    printf '<parameters>\n\t<parameter name="airport_name" value="Amsterdam Schiphol" />\n'
    printf '\t<parameter name="publisher" value="stock" />\n\t<parameter name="altitude" value="-11" />\n'
    printf '\t<parameter name="num_parkpos" value="12" />\n\t<parameter name="Qf_real" value="61" />\n'
    printf '\t<parameter name="Qf_soft" value="20" />\n</parameters>\n<parkpositions>\n'
    codes=(KLM:B738 KLM:E190 EZY:A320 TRA:B738)
    for i in $(seq 1 12); do
      lat=$(awk -v i="$i" 'BEGIN { printf "%.6f", 52.3090 - i * 0.0006 }')
      printf '\t<parkpos id="D%d" latitude="%s" longitude="4.761000" heading="90.0" radius="30.0" cargo="false" ramp="false">\n' "$i" "$lat"
      code=${codes[$(( (i - 1) % 4 ))]}
      for day in 1 2 3 4 5 6 7; do
        printf '\t\t<opt reg="" airl="%s" type="%s" day="%d" hh="%s" />\n' "${code%:*}" "${code#*:}" "$day" "$all_hours"
      done
      printf '\t</parkpos>\n'
    done
    printf '</parkpositions>\n'
  } >"$demo/stock_EHAM.xml"
  mkdir -p "$demo/downloads/MSFS/archive/stock"
  cp "$demo/stock_EHAM.xml" "$demo/downloads/MSFS/archive/stock/EHAM.xml"

  # Installed liveries in the simulator's Community folder: the program scans
  # them, and the embedded simulator reads the same titles as its installed
  # aircraft.
  lf_livery() { # folder type airline title registration
    mkdir -p "$demo/packages/Community/$1/SimObjects/Airplanes/$1"
    cat >"$demo/packages/Community/$1/SimObjects/Airplanes/$1/aircraft.cfg" <<EOF
[VERSION]
major = 1
minor = 0

[GENERAL]
icao_type_designator = "$2"

[FLTSIM.0]
title = "$4"
icao_airline = "$3"
atc_id = "$5"
atc_parking_types = "GATE"
EOF
  }
  lf_livery demo-b738-klm B738 KLM "Demo B738 KLM" PH-BXA
  lf_livery demo-a320-ezy A320 EZY "Demo A320 easyJet" G-EZUA
  lf_livery demo-e190-klm E190 KLM "Demo E190 KLM Cityhopper" PH-EZA
  lf_livery demo-b738-tra B738 TRA "Demo B738 Transavia" PH-HZA
  mkdir -p "$demo/packages/Official/OneStore"

  # Settings: the 2020 simulator with the packages folder above, a fresh
  # automatic livery scan, a fixed range of 40 nm.
  cat >"$demo/roaming/ORVL/parameters.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<parameters>
  <parameter name="MSFS_2020" value="true"/>
  <parameter name="MSFS_INSTALL_PATH" value="$demo/packages"/>
  <parameter name="SCAN_LIVERIES" value="true"/>
  <parameter name="LIG_AUTOMATIC" value="true"/>
  <parameter name="AUTO_RANGE" value="false"/>
  <parameter name="LATERAL_RANGE" value="40"/>
</parameters>
EOF
  key="DEMO-KEY-$(date +%s)"
  printf '{"License":"%s"}' "$key" >"$demo/roaming/InsideSystems/RealTraffic.lic"
}

# lf_startEmulator DEMO BIN starts BIN's service emulator on a free loopback
# port, serving the folder DEMO's downloads/ and the traffic scenario
# DEMO/traffic.json (its requests to DEMO/requests.log, its output to
# DEMO/emulator.out), and waits for its port (10 s at most). It sets emulator
# to its process id, for the caller's clean-up, and port. If the emulator
# does not start, it shows the emulator's output and exits with 1.
lf_startEmulator() {
  local demo=$1 bin=$2
  "$bin"/tools/service_emulator/service_emulator --downloads "$demo/downloads" --traffic "$demo/traffic.json" \
    --port-file "$demo/port" --log "$demo/requests.log" >"$demo/emulator.out" 2>&1 &
  # shellcheck disable=SC2034 # for the caller
  emulator=$!
  for _ in $(seq 100); do [ -s "$demo/port" ] && break; sleep 0.1; done
  [ -s "$demo/port" ] || { echo "The service emulator did not start:"; cat "$demo/emulator.out"; exit 1; }
  # shellcheck disable=SC2034 # for the caller
  port=$(cat "$demo/port")
}

# lf_writeDemoScenarios DEMO writes the two scenarios of the demo: the
# traffic service's (DEMO/traffic.json: four flights around Schiphol,
# reported from two minutes ago on; a professional key, so the program may
# ask for history) and the embedded simulator's (DEMO/simulator.json: the
# user aircraft at a stand at Schiphol, the world written to DEMO/world.json
# every second). It needs key from lf_layOutDemoFolder.
lf_writeDemoScenarios() {
  local demo=$1 now
  now=$(date +%s)
  cat >"$demo/traffic.json" <<EOF
{
  "clock": {"start": $now, "rate": 1},
  "rrl": 2000, "wrrl": 2000, "server": "demo emulator", "staleSeconds": 120,
  "keys": [{"license": "$key", "type": 2, "daysLeft": 30}],
  "stations": [{"icao": "EHAM", "lat": 52.3086, "lon": 4.7639, "qnh": 1021}],
  "flights": [
    {"hex": "484cb8", "type": "B738", "registration": "PH-BXA", "callsign": "KLM1234",
     "origin": "EHAM", "destination": "LEBL", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.34, "lon": 4.70, "alt": 3000, "gs": 200, "track": 200},
                {"t": 600, "lat": 51.60, "lon": 4.30, "alt": 25000, "gs": 420, "track": 200}]},
    {"hex": "4ca7b5", "type": "A320", "registration": "G-EZUA", "callsign": "EZY82AB",
     "origin": "EGKK", "destination": "EHAM", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.05, "lon": 4.30, "alt": 9000, "gs": 280, "track": 45},
                {"t": 600, "lat": 52.30, "lon": 4.74, "alt": 2000, "gs": 160, "track": 45}]},
    {"hex": "484f21", "type": "E190", "registration": "PH-EZA", "callsign": "KLM75K",
     "origin": "EDDH", "destination": "EHAM", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.60, "lon": 5.10, "alt": 11000, "gs": 300, "track": 225},
                {"t": 600, "lat": 52.33, "lon": 4.78, "alt": 2500, "gs": 170, "track": 225}]},
    {"hex": "485a3c", "type": "B738", "registration": "PH-HZA", "callsign": "TRA5678",
     "origin": "EHAM", "destination": "LPPT", "category": "A3", "source": "adsb_icao",
     "points": [{"t": -120, "lat": 52.25, "lon": 4.55, "alt": 8000, "gs": 280, "track": 240},
                {"t": 600, "lat": 51.90, "lon": 3.60, "alt": 30000, "gs": 450, "track": 240}]}
  ]
}
EOF
  cat >"$demo/simulator.json" <<EOF
{
  "simulator": 2020,
  "ground_elevation_ft": -11,
  "packages": "packages/Community",
  "running": true,
  "user": { "title": "Cessna Skyhawk Asobo", "atc_model": "C172", "atc_id": "PH-DEM",
            "lat": 52.3105, "lon": 4.7683, "heading_deg": 240, "on_ground": true },
  "snapshot": { "path": "world.json", "interval_s": 1 }
}
EOF
}

# lf_demoCreated WORLD prints how many AI objects the program has created in
# the simulator whose world file is WORLD (0 when it cannot be read yet).
lf_demoCreated() {
  python3 - "$1" <<'EOF' 2>/dev/null || echo 0
import json, sys
world = json.load(open(sys.argv[1]))
print(sum(1 for o in world["objects"] if o.get("owner")))
EOF
}

# lf_printDemoReport DEMO RAN CODE prints what happened in a run of the demo
# that lasted RAN seconds and ended with exit code CODE: Log.txt's main
# lines, the requests the emulator answered, the AI objects the simulator
# held before the exit (DEMO/world_before_exit.json) and those it held after
# it (DEMO/world.json).
lf_printDemoReport() {
  local demo=$1 ran=$2 code=$3 log=$1/program/Log.txt
  echo
  echo "==== What happened (after ${ran} s; the program's exit code $code) ===="
  echo
  echo "-- Log.txt, the main steps:"
  grep -a -E "dbase records|liveries scan|liveries in|No traffic|Flight (not running|resumed)|Authenticated|Logged out|Exiting|Status window|User closed|license was|SimConnect client library|SimConnect.dll|error|Error" "$log" |
    grep -a -v "^\s*$" | head -60 || true
  echo
  echo "-- The service emulator's requests:"
  awk '{print $2, $3}' "$demo/requests.log" 2>/dev/null | sort | uniq -c | sort -rn | head -12 || true
  echo
  echo "-- AI objects in the simulator before the exit:"
  python3 - "$demo/world_before_exit.json" <<'EOF' || echo "(no simulator snapshot)"
import json, sys
world = json.load(open(sys.argv[1]))
user = world["user"]
print(f"user aircraft {user['title']!r} at {user['lat']:.4f},{user['lon']:.4f}")
ours = [o for o in world["objects"] if o.get("owner")]
for o in ours:
    place = "on the ground" if o["on_ground"] else f"{o['alt_ft']:.0f} ft"
    print(f"  {o['atc_id']:<10} {o['title']:<28} {o['lat']:.4f},{o['lon']:.4f}  {place}")
print(f"{len(ours)} created by orvl")
EOF
  echo
  # The simulator writes its world file as orvl closes its connection and as
  # the process ends, so this is the world orvl left behind. Objects that orvl
  # did not remove itself are taken out by the simulator when the connection
  # closes: they are counted apart.
  echo "-- AI objects left after the exit:"
  python3 - "$demo/world.json" <<'EOF' || true
import json, sys
world = json.load(open(sys.argv[1]))
print(sum(1 for o in world["objects"] if o.get("owner")))
print(f"(not removed by orvl, taken out by the simulator as the connection closed: "
      f"{world.get('removed_with_connection', 0)})")
EOF
  echo
  echo "The whole log: $log; the simulator's world: $demo/world.json"
}

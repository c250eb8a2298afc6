# shellcheck shell=bash
# The program folder of the demo, laid out for a run against the built-in
# stand-ins, the scenarios of the emulated service and simulator, and the
# service emulator serving it; sourced by scripts/demo.sh, scripts/soak.sh
# and the checks that run the program against the emulators.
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

# lf_writeScenarios DEMO SERVER FLIGHT... writes the scenarios of a run in the
# folder DEMO: traffic.json for the service emulator (its clock from now on,
# the demo's service key, Schiphol's QNH, the server name SERVER and the
# flights, each a JSON object as the emulator reads it) and simulator.json
# for the embedded simulator (MSFS 2020, the user aircraft at a stand at
# Schiphol, the installed aircraft of packages/Community, a world snapshot
# each second in world.json).
lf_writeScenarios() {
  local demo=$1 server=$2 now flight separator=""
  shift 2
  now=$(date +%s)
  {
    cat <<EOF
{
  "clock": {"start": $now, "rate": 1},
  "rrl": 2000, "wrrl": 2000, "server": "$server", "staleSeconds": 120,
  "keys": [{"license": "$key", "type": 2, "daysLeft": 30}],
  "stations": [{"icao": "EHAM", "lat": 52.3086, "lon": 4.7639, "qnh": 1021}],
  "flights": [
EOF
    for flight in "$@"; do
      printf '%s    %s' "$separator" "$flight"
      separator=$',\n'
    done
    printf '\n  ]\n}\n'
  } >"$demo/traffic.json"
  cat >"$demo/simulator.json" <<EOF
{
  "simulator": 2020, "ground_elevation_ft": -11, "packages": "packages/Community", "running": true,
  "user": { "title": "Cessna Skyhawk Asobo", "atc_model": "C172", "atc_id": "PH-DEM",
            "lat": 52.3105, "lon": 4.7683, "heading_deg": 240, "on_ground": true },
  "snapshot": { "path": "world.json", "interval_s": 1 }
}
EOF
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

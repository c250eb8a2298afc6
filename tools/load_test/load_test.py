#!/usr/bin/env python3
"""The whole program under load: N synthetic flights in range.

For each size N it lays out a program folder under OUT/N (reference data
from data/, four installed liveries, settings, a service key and a stand
file of Schiphol with twelve stands, as scripts/demo.sh does), starts the
service emulator with N airborne flights circling the user aircraft within
35 nm, runs orvl against the embedded simulator and watches both from
outside:

- the time from the program's start until the simulator shows all N live
  aircraft (creation goes at two a second by design, so 1,000 take about
  500 s), read from the simulator's snapshot file (every 5 s by default);
- the program's CPU share of one core (user + system time of the orvl
  process, which holds the embedded simulator too) while they are being
  created and over a window once all are shown, and its resident memory at
  the end of the window (and its peak);
- the same share per thread over the window (the main loop runs on the
  start-up thread, the simulator link with the embedded simulator it calls
  on SimClient);
- the emulator's own CPU share, which is not the program's.

It then closes the program as the window's close button does and prints one
line per size. Nothing outside OUT is touched; every address is loopback.

  tools/load_test/load_test.py [--sizes 100 500 1000] [--window 60] [--perf]
                               [--snapshot 5] [--build build/release] [--out build/load]

The release build must exist (orvl, service_emulator, refdata_maker).
"""

import argparse
import json
import math
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

PROJECT = pathlib.Path(__file__).resolve().parents[2]
USER_LAT, USER_LON = 52.3105, 4.7683
# Installed liveries: folder, type, airline, title, registration.
LIVERIES = [
    ("load-b738-klm", "B738", "KLM", "Load B738 KLM", "PH-BXA"),
    ("load-a320-ezy", "A320", "EZY", "Load A320 easyJet", "G-EZUA"),
    ("load-e190-klm", "E190", "KLM", "Load E190 KLM Cityhopper", "PH-EZA"),
    ("load-b738-tra", "B738", "TRA", "Load B738 Transavia", "PH-HZA"),
]
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


def program_version():
    text = (PROJECT / "src/core/version.cpp").read_text()
    return re.search(r'gf_parseVersion\("([0-9.]+)"\)', text).group(1)


def stand_file(version):
    """Schiphol's stand file on the download server: twelve stands with
    options of the installed liveries for every day and half-hour."""
    hours = ",".join(str(h) for h in range(48))
    codes = [("KLM", "B738"), ("KLM", "E190"), ("EZY", "A320"), ("TRA", "B738")]
    lines = ['<?xml version="1.0"?>', "<meta>", '\t<info name="author" value="ORVL load test" />',
             f'\t<info name="version" value="{version}" />', '\t<info name="date" value="Jan 01, 2026" />',
             '\t<info name="MSFS" value="2020" />', "</meta>", "<parameters>",
             '\t<parameter name="airport_name" value="Amsterdam Schiphol" />',
             '\t<parameter name="publisher" value="stock" />', '\t<parameter name="altitude" value="-11" />',
             '\t<parameter name="num_parkpos" value="12" />', '\t<parameter name="Qf_real" value="61" />',
             '\t<parameter name="Qf_soft" value="20" />', "</parameters>", "<parkpositions>"]
    for i in range(1, 13):
        lines.append(f'\t<parkpos id="D{i}" latitude="{52.3090 - i * 0.0006:.6f}" longitude="4.761000" '
                     'heading="90.0" radius="30.0" cargo="false" ramp="false">')
        airline, kind = codes[(i - 1) % 4]
        for day in range(1, 8):
            lines.append(f'\t\t<opt reg="" airl="{airline}" type="{kind}" day="{day}" hh="{hours}" />')
        lines.append("\t</parkpos>")
    lines.append("</parkpositions>")
    return "\n".join(lines) + "\n"


def lay_out(root, refdata, key, snapshot):
    """The program folder, the download server's folder and the simulator's
    packages, as the demo lays them out."""
    program = root / "program"
    for folder in ("program/docs", "program/airports/my_simaddon2024", "roaming/ORVL",
                   "roaming/InsideSystems", "local", "downloads/release", "packages/Official/OneStore"):
        (root / folder).mkdir(parents=True, exist_ok=True)
    subprocess.run(["cp", "-r", str(refdata / "input"), str(program)], check=True)
    for name in ("dbase.zip", "AIG-regcodes.zip"):
        subprocess.run(["cp", str(refdata / name), str(root / "downloads")], check=True)
    version = program_version()
    write(root / "downloads/release/version.json", version + "\r\n")
    write(program / "docs/README.txt", "The program folder of the load test.\n")
    write(root / "downloads/MSFS/archive/stock/EHAM.xml", stand_file(version))
    for folder, kind, airline, title, registration in LIVERIES:
        write(root / f"packages/Community/{folder}/SimObjects/Airplanes/{folder}/aircraft.cfg",
              f'[VERSION]\nmajor = 1\nminor = 0\n\n[GENERAL]\nicao_type_designator = "{kind}"\n\n'
              f'[FLTSIM.0]\ntitle = "{title}"\nicao_airline = "{airline}"\natc_id = "{registration}"\n'
              'atc_parking_types = "GATE"\n')
    write(root / "roaming/ORVL/parameters.xml",
          '<?xml version="1.0" encoding="UTF-8"?>\n<parameters>\n'
          '  <parameter name="MSFS_2020" value="true"/>\n'
          f'  <parameter name="MSFS_INSTALL_PATH" value="{root / "packages"}"/>\n'
          '  <parameter name="SCAN_LIVERIES" value="true"/>\n'
          '  <parameter name="LIG_AUTOMATIC" value="true"/>\n'
          '  <parameter name="AUTO_RANGE" value="false"/>\n'
          '  <parameter name="LATERAL_RANGE" value="40"/>\n</parameters>\n')
    write(root / "roaming/InsideSystems/RealTraffic.lic", json.dumps({"License": key}))
    write(root / "simulator.json", json.dumps({
        "simulator": 2020, "ground_elevation_ft": -11, "packages": "packages/Community", "running": True,
        "user": {"title": "Cessna Skyhawk Asobo", "atc_model": "C172", "atc_id": "PH-DEM",
                 "lat": USER_LAT, "lon": USER_LON, "heading_deg": 240, "on_ground": True},
        "ai": {"max_objects": 5000},
        # Read to count the aircraft shown; the simulator writes it in the
        # program's process, on its time.
        "snapshot": {"path": "world.json", "interval_s": snapshot}}, indent=1))


def offset(lat, lon, bearing, nm):
    """A point nm from lat/lon along the bearing (degrees), on a sphere."""
    r = nm / 3440.065
    b = math.radians(bearing)
    p1, l1 = math.radians(lat), math.radians(lon)
    p2 = math.asin(math.sin(p1) * math.cos(r) + math.cos(p1) * math.sin(r) * math.cos(b))
    l2 = l1 + math.atan2(math.sin(b) * math.sin(r) * math.cos(p1), math.cos(r) - math.sin(p1) * math.sin(p2))
    return math.degrees(p2), math.degrees(l2)


def flights(n, seconds):
    """N airborne flights on circles around the user aircraft (3 to 35 nm,
    3,000 to 35,000 ft, 180 to 450 kt, half of them clockwise), reported
    from two minutes ago until the given time."""
    result = []
    for i in range(n):
        folder, kind, airline, _, _ = LIVERIES[i % len(LIVERIES)]
        radius = 3.0 + (i * 7.919) % 32.0
        altitude = 3000 + (i * 1237) % 32000
        speed = 180.0 + (i * 37) % 270
        sense = 1 if i % 2 == 0 else -1
        start = (i * 137.5) % 360.0
        # Degrees of the circle flown per second.
        rate = speed / 3600.0 / (2 * math.pi * radius) * 360.0
        points = []
        t = -120.0
        while t <= seconds + 10.0:
            angle = start + sense * rate * (t + 120.0)
            lat, lon = offset(USER_LAT, USER_LON, angle, radius)
            track = (angle + sense * 90.0) % 360.0
            points.append({"t": round(t, 1), "lat": round(lat, 6), "lon": round(lon, 6), "alt": altitude,
                           "gs": speed, "track": round(track, 1), "vs": 0, "heading": round(track, 1),
                           "tas": speed})
            # A point every 10 degrees of the circle, at least every 30 s.
            t += min(10.0 / rate, 30.0)
        result.append({"hex": f"{0x480000 + i:06x}", "type": kind, "registration": "",
                       "callsign": f"{airline}{1000 + i}", "origin": "", "destination": "", "category": "A3",
                       "source": "adsb_icao", "points": points})
    return result


def shown(world_file):
    """The live aircraft the program has created in the simulator (static
    parked ones carry ATC IDs ending in '*')."""
    try:
        world = json.loads(world_file.read_text())
    except (OSError, ValueError):
        return None
    return sum(1 for o in world.get("objects", []) if o.get("owner") and not o.get("atc_id", "").endswith("*"))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_seconds(pid):
    """CPU seconds per thread name of the process."""
    seconds = {}
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            with open(task / "stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        seconds[name] = seconds.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return seconds


def memory_mb(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(("VmRSS:", "VmHWM:")):
                values[line.split(":")[0]] = int(line.split()[1]) / 1024.0
    return values.get("VmRSS", 0.0), values.get("VmHWM", 0.0)


def run_one(n, args, refdata):
    root = pathlib.Path(args.out).resolve() / str(n)
    subprocess.run(["rm", "-rf", str(root)], check=True)
    key = f"LOAD-KEY-{int(time.time())}"
    lay_out(root, refdata, key, args.snapshot)
    ramp = n / 2.0 + 180.0
    total = ramp + args.window + 120.0
    now = int(time.time())
    write(root / "traffic.json", json.dumps({
        "clock": {"start": now, "rate": 1}, "rrl": 2000, "wrrl": 2000, "server": "load emulator",
        "staleSeconds": 120, "keys": [{"license": key, "type": 2, "daysLeft": 30}],
        "stations": [{"icao": "EHAM", "lat": 52.3086, "lon": 4.7639, "qnh": 1013}],
        "flights": flights(n, total)}))
    build = pathlib.Path(args.build).resolve()
    env = dict(os.environ, no_proxy="127.0.0.1,localhost")
    processes = []
    try:
        with open(root / "emulator.out", "w") as out:
            emulator = subprocess.Popen(
                [str(build / "tools/service_emulator/service_emulator"), "--downloads", str(root / "downloads"),
                 "--traffic", str(root / "traffic.json"), "--port-file", str(root / "port"), "--log",
                 str(root / "requests.log")], stdout=out, stderr=subprocess.STDOUT, env=env)
        processes.append(emulator)
        for _ in range(100):
            if (root / "port").exists() and (root / "port").read_text().strip():
                break
            time.sleep(0.1)
        port = (root / "port").read_text().strip()
        env.update(ORVL_ROAMING_DIR=str(root / "roaming"), ORVL_LOCAL_DIR=str(root / "local"), ORVL_UI="headless",
                   ORVL_DOWNLOAD_URL=f"http://127.0.0.1:{port}/downloads/",
                   ORVL_SERVICE_URL=f"http://127.0.0.1:{port}", ORVL_SIM_SCENARIO=str(root / "simulator.json"))
        with open(root / "orvl.out", "w") as out:
            orvl = subprocess.Popen([str(build / "src/orvl")], cwd=root / "program", stdout=out,
                                    stderr=subprocess.STDOUT, env=env)
        processes.append(orvl)
        started = time.monotonic()
        first = None
        every = None
        most = 0
        while orvl.poll() is None and time.monotonic() - started < ramp:
            time.sleep(2.0)
            count = shown(root / "world.json")
            if count is None:
                continue
            most = max(most, count)
            if first is None and count > 0:
                first = time.monotonic() - started
            if count >= n:
                every = time.monotonic() - started
                break
        if orvl.poll() is not None:
            raise RuntimeError(f"orvl ended early (exit code {orvl.returncode}); see {root}/program/Log.txt")
        ramp_cpu = cpu_seconds(orvl.pid)
        ramp_wall = time.monotonic() - started
        emulator_start = cpu_seconds(emulator.pid)
        threads_start = thread_seconds(orvl.pid)
        window_start = time.monotonic()
        if args.perf:
            # The window's profile of the whole program (all its threads).
            # DWARF call graphs also climb through the C library's frames
            # (malloc and free called from the program).
            subprocess.run(["perf", "record", "-q", "-F", "299", "--call-graph", "dwarf,16384", "-p",
                            str(orvl.pid), "-o",
                            str(root / "perf.data"), "--", "sleep", str(args.window)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            time.sleep(args.window)
        window_cpu = cpu_seconds(orvl.pid) - ramp_cpu
        window_wall = time.monotonic() - window_start
        emulator_cpu = cpu_seconds(emulator.pid) - emulator_start
        threads = thread_seconds(orvl.pid)
        threads = {name: 100.0 * (value - threads_start.get(name, 0.0)) / window_wall
                   for name, value in threads.items()}
        rss, peak = memory_mb(orvl.pid)
        at_end = shown(root / "world.json") or most
        orvl.send_signal(signal.SIGTERM)
        try:
            orvl.wait(timeout=60)
        except subprocess.TimeoutExpired:
            orvl.kill()
            orvl.wait()
        return {"n": n, "first": first, "all": every, "most": max(most, at_end), "shown_at_end": at_end,
                "ramp_cpu": 100.0 * ramp_cpu / ramp_wall, "cpu": 100.0 * window_cpu / window_wall,
                "emulator_cpu": 100.0 * emulator_cpu / window_wall, "rss": rss, "peak": peak,
                "threads": threads, "exit": orvl.returncode}
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[100, 500, 1000])
    parser.add_argument("--window", type=float, default=60.0,
                        help="seconds measured once all aircraft are shown (default 60)")
    parser.add_argument("--perf", action="store_true",
                        help="record the window with perf into OUT/N/perf.data (a build with -g gives call "
                             "graphs; perf's own cost shows in the CPU share)")
    parser.add_argument("--snapshot", type=float, default=5.0,
                        help="seconds between the simulator's snapshots, read to count the aircraft shown "
                             "(default 5; each costs the process time)")
    parser.add_argument("--build", default=str(PROJECT / "build/release"))
    parser.add_argument("--out", default=str(PROJECT / "build/load"))
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    for tool in ("src/orvl", "tools/service_emulator/service_emulator", "tools/refdata_maker/refdata_maker"):
        if not (build / tool).exists():
            sys.exit(f"{build / tool} is missing: build the release preset first")
    refdata = pathlib.Path(args.out).resolve() / "refdata"
    refdata.mkdir(parents=True, exist_ok=True)
    with open(refdata.parent / "refdata.log", "w") as log:
        subprocess.run([str(build / "tools/refdata_maker/refdata_maker"), "--data", str(PROJECT / "data"), "--out",
                        str(refdata)], check=True, stdout=log, stderr=subprocess.STDOUT)
    print(f"{'N':>5} {'first':>7} {'all shown':>10} {'CPU ramp':>9} {'CPU all':>8} {'RSS MB':>7} {'peak MB':>8}"
          f" {'emulator':>9}")
    for n in args.sizes:
        r = run_one(n, args, refdata)
        every = f"{r['all']:.0f} s" if r["all"] is not None else f"({r['most']} max)"
        first = f"{r['first']:.0f} s" if r["first"] is not None else "-"
        print(f"{n:>5} {first:>7} {every:>10} {r['ramp_cpu']:>8.1f}% {r['cpu']:>7.1f}% {r['rss']:>7.0f}"
              f" {r['peak']:>8.0f} {r['emulator_cpu']:>8.1f}%", flush=True)
        # The main loop runs on the start-up thread; SimClient is the link
        # with the embedded simulator it calls into.
        busy = sorted(((value, name) for name, value in r["threads"].items() if value >= 0.05), reverse=True)
        print("      threads: " + ", ".join(f"{name} {value:.1f}%" for value, name in busy), flush=True)
        if r["shown_at_end"] < n:
            print(f"      {r['shown_at_end']} of {n} shown at the end of the window", flush=True)
    print("first / all shown: seconds from the program's start; CPU: share of one core of the orvl process"
          " (embedded simulator included) while creating and over the window with all shown;"
          " emulator: the service emulator's share over the window.")


if __name__ == "__main__":
    main()

"""Lays out a program folder the way scripts/demo.sh does, runs service_emulator, orvl and the
embedded simulator in real time, and samples the simulator's world.

The emulator starts with the key and the weather only. Once the program has read the park airport's
stand file (when the user aircraft is on the ground) and polls the traffic regularly, the replay's
scenario is posted to the running emulator; its clock starts at that moment (tau 0). So every run
starts the same way, whatever the start-up of the program cost on a loaded machine: the first
reports reach the program through its regular polls, never through the buffered history request.

The simulator writes its world (world.json) every snapshot interval while the program calls it.
Each new file is read with the wall time at which it was opened; since a file is always written
before it is read, the smallest (open time - world time) over a run is the offset between the
simulator's clock and the wall clock.
"""

import json
import os
import shutil
import signal
import subprocess
import time
import urllib.request
from pathlib import Path

from . import scenarios


class RunError(Exception):
    pass


def _opener():
    # Loopback only: no proxy from the environment may take the requests.
    return urllib.request.build_opener(urllib.request.ProxyHandler({}))


def program_version(project):
    text = (Path(project) / "src/core/version.cpp").read_text(encoding="utf-8")
    marker = 'gf_parseVersion("'
    start = text.index(marker) + len(marker)
    return text[start : text.index('"', start)]


def lay_out(plan, project, build, work):
    """Writes the program folder, the download server's folder, the liveries, the settings and the
    scenarios under work (emptied first). Answers the paths the run needs."""
    work = Path(work)
    if work.exists():
        shutil.rmtree(work)
    for sub in ("program/docs", "program/airports/my_simaddon2024", "roaming/ORVL", "roaming/InsideSystems", "local", "downloads/release"):
        (work / sub).mkdir(parents=True, exist_ok=True)
    refdata_maker = Path(build) / "tools/refdata_maker/refdata_maker"
    with open(work / "refdata.log", "w") as log:
        done = subprocess.run([str(refdata_maker), "--data", str(Path(project) / "data"), "--out", str(work / "refdata")], stdout=log, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise RunError(f"refdata_maker failed, see {work / 'refdata.log'}")
    shutil.copytree(work / "refdata/input", work / "program/input")
    for name in ("dbase.zip", "AIG-regcodes.zip"):
        shutil.copy(work / "refdata" / name, work / "downloads" / name)
    version = program_version(project)
    (work / "downloads/release/version.json").write_bytes(f"{version}\r\n".encode())
    (work / "program/docs/README.txt").write_text("The program folder of a replay.\n")

    airport = plan["airport"]
    if airport:
        stock = work / "downloads/MSFS/archive/stock"
        stock.mkdir(parents=True, exist_ok=True)
        text = scenarios.stand_file(airport["icao"], airport["name"], airport["elevation_ft"], plan["stands"], version)
        (stock / f"{airport['icao']}.xml").write_text(text)
        (work / f"stock_{airport['icao']}.xml").write_text(text)

    packages = work / "packages"
    for folder, type_code, airline, title, registration in plan["liveries"]:
        target = packages / "Community" / folder / "SimObjects/Airplanes" / folder
        target.mkdir(parents=True, exist_ok=True)
        (target / "aircraft.cfg").write_text(scenarios.livery_cfg(type_code, airline, title, registration))
    (packages / "Official/OneStore").mkdir(parents=True, exist_ok=True)

    (work / "roaming/ORVL/parameters.xml").write_text(scenarios.parameters_xml(packages, plan["range_nm"]))
    key = f"REPLAY-KEY-{int(time.time())}"
    (work / "roaming/InsideSystems/RealTraffic.lic").write_text(json.dumps({"License": key}))

    station = {"icao": plan["station_icao"], "lat": plan["station"][0], "lon": plan["station"][1], "qnh": plan["qnh"]}
    (work / "traffic_idle.json").write_text(scenarios.dumps(scenarios.idle_scenario(key, station)))
    service = scenarios.service_scenario(plan["flights"], key, station, plan["stale_seconds"], plan["source"], plan["heading_from_track"])
    (work / "traffic.json").write_text(scenarios.dumps(service))
    simulator = scenarios.simulator_scenario(plan["user"], plan["ground_elevation_ft"], plan["snapshot_interval"])
    (work / "simulator.json").write_text(scenarios.dumps(simulator))
    return {"work": work, "key": key, "version": version}


class Processes:
    """The emulator and the program, started here and ended here by their own process ids."""

    def __init__(self):
        self.started = []

    def start(self, name, argv, log_path, **kwargs):
        log = open(log_path, "wb")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, **kwargs)
        self.started.append((name, process, log))
        return process

    def stop(self, process, grace):
        if process.poll() is not None:
            return process.returncode
        process.send_signal(signal.SIGTERM)
        try:
            return process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return None

    def stop_all(self):
        for _, process, log in reversed(self.started):
            self.stop(process, 30)
            log.close()


def _get(url, timeout=5):
    with _opener().open(url, timeout=timeout) as answer:
        return answer.read().decode("utf-8", "replace")


def _post(url, body, timeout=30):
    request = urllib.request.Request(url, data=body, method="POST", headers={"Content-Type": "application/json"})
    with _opener().open(request, timeout=timeout) as answer:
        return answer.status, answer.read().decode("utf-8", "replace")


def _log_text(path):
    try:
        return Path(path).read_bytes().decode("utf-8", "replace")
    except OSError:
        return ""


def _tail(path, lines=30):
    return "\n".join(_log_text(path).splitlines()[-lines:])


def _wait_ready(orvl, port, log_path, need_airport, timeout, say):
    """Until the program reads the park airport's stands (when it should) and polls the traffic."""
    deadline = time.monotonic() + timeout
    airport_seen = not need_airport
    while time.monotonic() < deadline:
        if orvl.poll() is not None:
            raise RunError(f"orvl ended with {orvl.returncode} before the replay started:\n{_tail(log_path)}")
        if not airport_seen and "Airport file read from" in _log_text(log_path):
            airport_seen = True
            say("the program has read the park airport's stand file")
        try:
            polls = sum(1 for line in _get(f"http://127.0.0.1:{port}/_emulator/requests").splitlines() if " /v4/traffic " in f" {line} ")
        except OSError:
            polls = 0
        # The first traffic request is the buffered one; a second is a regular poll.
        if airport_seen and polls >= 2:
            return
        time.sleep(0.2)
    raise RunError(
        f"the program was not ready within {timeout} s (stand file read: {airport_seen}); the log's end:\n{_tail(log_path)}"
    )


def _read_world(path, last_key):
    """(key, wall time of the open, world) of a new snapshot, or None when it is unchanged."""
    try:
        st = os.stat(path)
    except OSError:
        return None
    key = (st.st_ino, st.st_mtime_ns, st.st_size)
    if key == last_key:
        return None
    opened = time.time()
    try:
        with open(path, "rb") as f:
            world = json.loads(f.read())
    except (OSError, ValueError):
        return None
    return key, opened, world


def _compact(world, opened, seen_events):
    """One sample: the user and every object the program created; an object's client events since the
    sample before (seen_events: object id -> events counted so far) ride along for the diagnosis."""
    user = world.get("user") or {}
    objects = []
    for o in world.get("objects", []):
        if not o.get("owner"):
            continue
        count = o.get("event_count", 0)
        fresh = count - seen_events.get(o.get("id"), 0)
        seen_events[o.get("id")] = count
        events = [[e.get("t"), e.get("name"), e.get("data")] for e in (o.get("events") or [])[-fresh:]] if fresh > 0 else []
        objects.append(
            [o.get("atc_id", ""), o.get("title", ""), o.get("lat"), o.get("lon"), o.get("alt_ft"), bool(o.get("on_ground")),
             o.get("height_above_ground_ft"), o.get("ground_speed_kt"), o.get("heading_deg"), o.get("id"), events]
        )
    return {"time_s": world.get("time_s"), "wall": opened, "user": [user.get("lat"), user.get("lon"), user.get("alt_ft"), user.get("on_ground")], "objects": objects}


def run(plan, project, build, paths, say, ready_timeout=240):
    """Runs the replay; writes samples.jsonl and answers the run's timing facts."""
    work = Path(paths["work"])
    emulator_bin = Path(build) / "tools/service_emulator/service_emulator"
    orvl_bin = Path(build) / "src/orvl"
    for binary in (emulator_bin, orvl_bin):
        if not binary.exists():
            raise RunError(f"{binary} is missing: build the release preset first")
    env = dict(os.environ)
    env["no_proxy"] = "127.0.0.1,localhost"
    processes = Processes()
    try:
        port_file = work / "port"
        processes.start(
            "service_emulator",
            [str(emulator_bin), "--downloads", str(work / "downloads"), "--traffic", str(work / "traffic_idle.json"), "--port-file", str(port_file), "--log", str(work / "requests.log")],
            work / "emulator.out",
            env=env,
        )
        for _ in range(100):
            if port_file.exists() and port_file.read_text().strip():
                break
            time.sleep(0.1)
        else:
            raise RunError(f"the service emulator did not start:\n{_tail(work / 'emulator.out')}")
        port = int(port_file.read_text().strip())
        orvl_env = dict(env)
        orvl_env.update(
            {
                "ORVL_ROAMING_DIR": str(work / "roaming"),
                "ORVL_LOCAL_DIR": str(work / "local"),
                "ORVL_UI": "headless",
                "ORVL_DOWNLOAD_URL": f"http://127.0.0.1:{port}/downloads/",
                "ORVL_SERVICE_URL": f"http://127.0.0.1:{port}",
                "ORVL_SIM_SCENARIO": str(work / "simulator.json"),
            }
        )
        orvl = processes.start("orvl", [str(orvl_bin.resolve())], work / "orvl.out", cwd=str(work / "program"), env=orvl_env)
        say(f"orvl runs in {work / 'program'}; waiting until it polls the traffic")
        log_path = work / "program/Log.txt"
        _wait_ready(orvl, port, log_path, plan["airport"] is not None and plan["user"].get("on_ground", True), ready_timeout, say)

        body = (work / "traffic.json").read_bytes()
        before = time.time()
        status, text = _post(f"http://127.0.0.1:{port}/_emulator/traffic/scenario", body)
        after = time.time()
        if status != 200:
            raise RunError(f"the emulator refused the scenario: {text}")
        loaded = (before + after) / 2.0
        end_tau = plan["end_tau"]
        say(f"replay started; sampling the simulator's world for {end_tau:.0f} s")

        world_path = work / "world.json"
        last_key, count, seen_events = None, 0, {}
        with open(work / "samples.jsonl", "w") as out:
            while time.time() - loaded < end_tau:
                if orvl.poll() is not None:
                    raise RunError(f"orvl ended with {orvl.returncode} during the replay:\n{_tail(log_path)}")
                found = _read_world(world_path, last_key)
                if found:
                    last_key, opened, world = found
                    out.write(json.dumps(_compact(world, opened, seen_events), separators=(",", ":")) + "\n")
                    count += 1
                time.sleep(0.05)
        say(f"{count} world samples taken; closing the program")
        code = processes.stop(orvl, 30)
        return {"loaded_wall": loaded, "post_seconds": after - before, "samples": count, "orvl_exit": code, "port": port}
    finally:
        processes.stop_all()


def load_samples(path, loaded_wall):
    """[(tau, {name: [(lat, lon, alt, on_ground, height), ...]})], the clock offset and the largest gap."""
    raw = []
    with open(path) as f:
        for line in f:
            try:
                raw.append(json.loads(line))
            except ValueError:
                continue
    raw = [r for r in raw if r.get("time_s") is not None]
    if not raw:
        return [], None, None
    offset = min(r["wall"] - r["time_s"] for r in raw)
    samples, seen, gap, last = [], set(), 0.0, None
    for r in sorted(raw, key=lambda r: r["time_s"]):
        if r["time_s"] in seen:
            continue
        seen.add(r["time_s"])
        tau = r["time_s"] + offset - loaded_wall
        objects = {}
        for o in r["objects"]:
            if o[2] is None or o[3] is None:
                continue
            objects.setdefault(o[0], []).append((o[2], o[3], o[4] if o[4] is not None else 0.0, o[5], o[6] if o[6] is not None else 0.0))
        if last is not None:
            gap = max(gap, tau - last)
        last = tau
        samples.append((tau, objects))
    return samples, offset, gap

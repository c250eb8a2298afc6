#!/usr/bin/env python3
"""Replays recorded real traffic through service_emulator, orvl and the embedded simulator, and
compares what the simulator showed with the recording. See README.md beside this file.

  replay.py run     [--set FILE] [options]   lay out, run in real time, sample, analyse
  replay.py prepare [--set FILE] [options]   lay out only (the scenarios and the program folder)
  replay.py analyse RUN_FOLDER [options]     analyse a finished run again (tables and pictures)

Exit codes: 0 done (and every limit held), 1 a limit failed, 2 the replay could not be run.
"""

import argparse
import csv
import dataclasses
import datetime
import gzip
import json
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # the tool runs from the source tree; it leaves nothing there
sys.path.insert(0, str(Path(__file__).resolve().parent))

from replay_lib import analysis, geo, plot, recording, runner, scenarios  # noqa: E402

PROJECT = Path(__file__).resolve().parents[2]
FEET_PER_HPA = 30.0


def say(text):
    print(f"[replay {time.strftime('%H:%M:%S')}] {text}", flush=True)


def _path(value, base):
    p = Path(value)
    return p if p.is_absolute() else (base / p)


def realdata_folder():
    return recording.realdata_folder(PROJECT)


def resolve_recording(value, base):
    """A recording path as given, else relative to the set's folder, else inside the real-data folder."""
    p = Path(value)
    if p.is_absolute():
        return p
    for candidate in (base / p, realdata_folder() / p):
        if candidate.exists():
            return candidate
    raise recording.RecordingError(f"recording {value} found neither in {base} nor in {realdata_folder()}")


def load_set(path):
    if not path:
        return {}, PROJECT
    path = Path(path)
    try:
        document = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        raise recording.RecordingError(f"{path}: {e}")
    if not isinstance(document, dict):
        raise recording.RecordingError(f"{path}: a JSON object expected")
    return document, path.resolve().parent


def airport_record(icao):
    """(icao, name, lat, lon, elevation ft) from the project's airports list."""
    with open(PROJECT / "data/airports.tsv", encoding="utf-8") as f:
        for row in csv.reader(f, delimiter="\t"):
            if row and row[0] == icao.upper() and len(row) >= 6:
                return {"icao": row[0], "lat": float(row[2]), "lon": float(row[3]), "elevation_ft": float(row[4]), "name": row[5]}
    raise recording.RecordingError(f"airport {icao} is not in data/airports.tsv")


def _parse_position(text):
    parts = [float(p) for p in text.split(",")]
    if len(parts) < 2:
        raise recording.RecordingError(f"position {text!r}: LAT,LON[,HEADING]")
    return {"lat": parts[0], "lon": parts[1], "heading": parts[2] if len(parts) > 2 else 0.0}


def _altitude_offset(track, elevation_ft):
    """Feet that bring a flight's barometric altitudes to the served QNH (1013 hPa).

    The flights of a set were recorded on different days; played together they share one QNH.
    On the ground a recorded altitude reads the field elevation at that day's QNH, so the median
    of a flight's ground altitudes against the elevation gives its offset. 0 without such reports."""
    ground = sorted(r.alt for r in track.reports if r.on_ground and r.alt is not None and abs(r.alt - elevation_ft) < 1500)
    if len(ground) < 3:
        return 0.0
    return round(elevation_ft - ground[len(ground) // 2])


def _parse_time(text):
    """Seconds since 1970 from a number or a UTC time like 2018-08-01T11:40:00Z."""
    try:
        return float(text)
    except ValueError:
        pass
    try:
        stamp = datetime.datetime.strptime(text.rstrip("Z"), "%Y-%m-%dT%H:%M:%S")
    except ValueError as e:
        raise recording.RecordingError(f"time {text!r}: seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ") from e
    return stamp.replace(tzinfo=datetime.timezone.utc).timestamp()


def _free_spot(airport, flights):
    """A point within 2 km of the airport farthest from every reported ground position."""
    ground = [(r.lat, r.lon) for f in flights for _, r in f.reports if r.on_ground]
    if not ground:
        return {"lat": airport["lat"], "lon": airport["lon"], "heading": 0.0}
    best = None
    for bearing in range(0, 360, 15):
        for metres in range(0, 2001, 100):
            lat, lon = geo.destination(airport["lat"], airport["lon"], bearing, metres)
            clearance = min(geo.distance_m(lat, lon, a, b) for a, b in ground[::5])
            if best is None or clearance > best[0] + 1e-6:
                best = (clearance, lat, lon)
    return {"lat": round(best[1], 6), "lon": round(best[2], 6), "heading": 0.0}


def build_plan(args, document, base):
    rec_path = args.recording or document.get("recording")
    if not rec_path:
        raise recording.RecordingError("no recording given (--recording or the set's 'recording')")
    rec_path = resolve_recording(rec_path, base if not args.recording else Path.cwd())
    say(f"reading {rec_path}")
    tracks = recording.read_recording(rec_path)
    types = {k.upper(): v for k, v in (document.get("types") or {}).items()}
    for item in args.type or []:
        key, _, value = item.partition("=")
        types[key.strip().upper()] = value.strip().upper()
    default_type = (args.default_type or document.get("default_type") or "A320").upper()

    airport = None
    icao = args.airport or document.get("airport")
    if icao:
        airport = airport_record(icao)
    range_nm = float(args.range or document.get("range_nm") or 40)
    qnh = float(args.qnh if args.qnh is not None else document.get("qnh", 1013))

    chosen = []  # (track cut to the window, full track, window text, window start)
    flight_items = args.flight or document.get("flights") or []
    at = args.at if args.at is not None else document.get("at")
    if isinstance(at, str):
        at = _parse_time(at)
    length = float(args.length or document.get("length") or 300)
    user = _parse_position(args.user) if args.user else document.get("user")
    if flight_items:
        for item in flight_items:
            if isinstance(item, dict):
                key, window_text = item["flight"], item.get("window", "all")
                if item.get("type"):
                    types[key.upper()] = item["type"].upper()
            else:
                key, _, window_text = item.partition(":")
                window_text = window_text or "all"
            full = recording.find_track(tracks, key)
            cut = recording.cut_window(full, recording.parse_window(window_text))
            chosen.append((cut, full, window_text, cut.start))
    elif at is not None:
        start = float(at)
        if user is None:
            raise recording.RecordingError("a common window ('at') needs the user position")
        for tr in tracks:
            inside = [r for r in tr.reports if start <= r.t <= start + length]
            near = [r for r in inside if geo.distance_nm(user["lat"], user["lon"], r.lat, r.lon) <= range_nm]
            if len(inside) >= 2 and near:
                cut = recording.Track(tr.icao24, tr.callsign, inside, tr.type, tr.registration)
                chosen.append((cut, tr, f"{length:.0f}s", start))
    else:
        raise recording.RecordingError("no flights chosen (--flight, or --at with --length)")
    if not chosen:
        raise recording.RecordingError("no flight lies in the window and the range")

    flights, names = [], set()
    normalise = airport is not None and not args.raw_altitudes and not document.get("raw_altitudes", False)
    for cut, full, window_text, start in chosen:
        name = cut.callsign or cut.icao24.upper()
        if name in names:
            name = f"{name}-{cut.icao24}"
        names.add(name)
        type_code = types.get(name.upper()) or types.get(cut.icao24.upper()) or cut.type or default_type
        offset = _altitude_offset(full, airport["elevation_ft"]) if normalise else 0.0
        if offset:
            cut = dataclasses.replace(cut, reports=[dataclasses.replace(r, alt=None if r.alt is None else r.alt + offset) for r in cut.reports])
        flights.append(
            scenarios.ReplayFlight(
                name=name,
                icao24=cut.icao24,
                type=type_code,
                registration=cut.registration,
                window=window_text,
                reports=[(r.t - start, r) for r in cut.reports],
                full=full,
                altitude_offset=offset,
            )
        )
    if user is None:
        if airport is None:
            raise recording.RecordingError("give the user position (--user) or an airport")
        user = _free_spot(airport, flights)
        say(f"user aircraft placed at {user['lat']},{user['lon']} (the spot farthest from the ground tracks)")
    user = dict(user)
    user.setdefault("on_ground", True)
    if not user["on_ground"]:
        user.setdefault("alt_ft", 35000.0)
    if airport:
        clearance = min(
            (geo.distance_m(user["lat"], user["lon"], r.lat, r.lon) for f in flights for _, r in f.reports if r.on_ground),
            default=None,
        )
        if clearance is not None and clearance < 600:
            say(f"warning: the user aircraft stands {clearance:.0f} m from a reported ground position")

    stands = scenarios.stand_points(flights) if airport else []
    end_tau = max(f.reports[-1][0] for f in flights) + float(args.tail or document.get("tail") or 60)
    station = document.get("station") or {}
    station_pos = (station.get("lat", airport["lat"] if airport else user["lat"]), station.get("lon", airport["lon"] if airport else user["lon"]))
    return {
        "recording": str(rec_path),
        "flights": flights,
        "airport": airport,
        "stands": stands,
        "user": user,
        "range_nm": range_nm,
        "qnh": qnh,
        "station_icao": station.get("icao", airport["icao"] if airport else "LSZH"),
        "station": station_pos,
        "ground_elevation_ft": airport["elevation_ft"] if airport else float(document.get("ground_elevation_ft", 1400)),
        "liveries": scenarios.liveries(flights),
        "stale_seconds": float(document.get("stale_seconds", 5)),
        "source": document.get("source", "adsb_icao"),
        "heading_from_track": bool(document.get("heading_from_track", False)),
        "snapshot_interval": float(args.snapshot_interval or document.get("snapshot_interval") or 0.25),
        "end_tau": end_tau,
        "limits": document.get("limits") or {},
    }


def run_record(plan, timing):
    """What an analysis needs, as JSON: the flights' reports on the replay's clock and the place."""
    correction = (plan["qnh"] - 1013.0) * FEET_PER_HPA
    return {
        "recording": plan["recording"],
        "airport": plan["airport"],
        "user": plan["user"],
        "range_nm": plan["range_nm"],
        "qnh": plan["qnh"],
        "stands": plan["stands"],
        "timing": timing,
        "limits": plan["limits"],
        "flights": [
            {
                "name": f.name,
                "icao24": f.icao24,
                "type": f.type,
                "window": f.window,
                "altitude_offset_ft": f.altitude_offset,
                "reports": [
                    [round(tau, 3), r.lat, r.lon, None if r.alt is None else r.alt + correction, r.on_ground, r.gs] for tau, r in f.reports
                ],
            }
            for f in plan["flights"]
        ],
    }


def limits_from(args, document_limits):
    def pick(name, cli):
        return cli if cli is not None else document_limits.get(name)

    return analysis.Limits(
        min_shown=pick("min_shown", args.min_shown),
        ground_median=pick("ground_median", args.max_ground_median),
        ground_p95=pick("ground_p95", args.max_ground_p95),
        air_median=pick("air_median", args.max_air_median),
        air_p95=pick("air_p95", args.max_air_p95),
        anomalies=pick("anomalies", args.max_anomalies),
        delay=pick("delay", args.max_delay_off),
        noisy_ground_median=pick("noisy_ground_median", args.max_noisy_ground_median),
        noisy_ground_p95=pick("noisy_ground_p95", args.max_noisy_ground_p95),
        noisy_still=pick("noisy_still", args.max_noisy_still),
    )


def analyse_run(run_folder, out, limits, pictures=True, title="", ground_cleaning=True):
    run_folder, out = Path(run_folder), Path(out)
    record = json.loads((run_folder / "run.json").read_text())
    samples_path = run_folder / "samples.jsonl"
    if samples_path.exists():
        samples, offset, gap = runner.load_samples(samples_path, record["timing"]["loaded_wall"])
    else:
        with tempfile.TemporaryDirectory() as temporary:
            samples_path = Path(temporary) / "samples.jsonl"
            with gzip.open(run_folder / "samples.jsonl.gz", "rb") as f, open(samples_path, "wb") as g:
                shutil.copyfileobj(f, g)
            samples, offset, gap = runner.load_samples(samples_path, record["timing"]["loaded_wall"])
    airport = record.get("airport")
    user = record["user"]
    flights = [
        analysis.RecordedFlight(
            f["name"],
            f["reports"],
            user=(user["lat"], user["lon"]),
            range_nm=record["range_nm"],
            ground_centre=(airport["lat"], airport["lon"]) if airport else None,
            ground_cleaning=ground_cleaning,
        )
        for f in record["flights"]
    ]
    windows = {f["name"]: f["window"] for f in record["flights"]}
    results = analysis.analyse(flights, samples, windows)
    out.mkdir(parents=True, exist_ok=True)
    heading = title or f"Replay of {Path(record['recording']).name}"
    facts = (
        f"{len(samples)} world samples over {samples[-1][0] - samples[0][0]:.0f} s, largest gap {gap:.2f} s"
        if samples
        else "no world samples"
    )
    table = analysis.format_table(results, f"{heading}\n{facts}\n")
    failures = analysis.check(results, limits)
    if failures:
        table += "\n\nLIMITS FAILED:\n" + "\n".join(f"  {f}" for f in failures)
    (out / "table.txt").write_text(table + "\n")
    (out / "results.json").write_text(json.dumps({"summary": analysis.summary(results), "flights": analysis.results_json(results), "failures": failures}, indent=1))
    print(table)
    if pictures:
        tracks, _ = analysis.replay_tracks(samples)
        stands = [(f"R{i}", s[2], s[3]) for i, s in enumerate(record.get("stands") or [], start=1)]
        for f, r in zip(flights, results):
            plot.draw_flight(out / f"{f.name}.png", f, tracks.get(f.name, []), r, stands)
        say(f"pictures written to {out}")
    return failures


def add_common(parser):
    parser.add_argument("--set", help="a set file (JSON) with the recording, flights, airport, user, range, limits")
    parser.add_argument("--recording", help="the recording file (OpenSky rows or columns, gzip or not, or a readsb trace)")
    parser.add_argument("--flight", action="append", help="CALLSIGN or ICAO24 with a window: KEY:first:N, KEY:last:N, KEY:middle:N, KEY:from:S:N, KEY:all")
    parser.add_argument("--at", type=_parse_time, help="a common window instead: its start, seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ (every aircraft in range)")
    parser.add_argument("--length", type=float, help="the common window's length, s (default 300)")
    parser.add_argument("--type", action="append", help="KEY=ICAO type of a flight")
    parser.add_argument("--default-type", help="the type of flights with none (default A320)")
    parser.add_argument("--airport", help="ICAO code of the park airport: its stand file is published, the user parks there")
    parser.add_argument("--user", help="the user aircraft: LAT,LON[,HEADING]")
    parser.add_argument("--range", type=float, help="lateral range, nm (default 40)")
    parser.add_argument("--qnh", type=float, help="QNH served by the weather, hPa (default 1013)")
    parser.add_argument("--raw-altitudes", action="store_true", help="serve altitudes as recorded (else each flight's are brought to the served QNH by its ground reports)")
    parser.add_argument("--tail", type=float, help="seconds sampled after the last report (default 60)")
    parser.add_argument("--snapshot-interval", type=float, help="the simulator's world snapshot interval, s (default 0.25)")
    parser.add_argument("--build", default=str(PROJECT / "build/release"), help="the release build folder")
    parser.add_argument("--work", help="the run's folder (default build/replay/<set or 'run'>)")


def add_limits(parser):
    parser.add_argument("--out", help="where the tables and pictures go (default: <work>/report)")
    parser.add_argument("--no-pictures", action="store_true")
    parser.add_argument("--min-shown", type=float, help="least shown share of every flight, percent")
    parser.add_argument("--max-ground-median", type=float)
    parser.add_argument("--max-ground-p95", type=float)
    parser.add_argument("--max-air-median", type=float)
    parser.add_argument("--max-air-p95", type=float)
    parser.add_argument("--max-anomalies", type=int, help="most anomalies of all kinds together")
    parser.add_argument("--max-delay-off", type=float, help="most seconds a flight's fitted delay may lie from the play-out delay")
    parser.add_argument("--max-noisy-ground-median", type=float, help="each flight whose ground positions are no track")
    parser.add_argument("--max-noisy-ground-p95", type=float, help="each flight whose ground positions are no track")
    parser.add_argument("--max-noisy-still", type=int, help="most 'still' anomalies of each flight whose ground positions are no track")
    parser.add_argument("--no-limits", action="store_true", help="ignore the set's limits")
    parser.add_argument(
        "--raw-ground",
        action="store_true",
        help="compare with the ground positions as recorded (else their stale repeats and hops are set aside)",
    )


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("run", "prepare"):
        sub = commands.add_parser(name)
        add_common(sub)
        add_limits(sub)
    sub = commands.add_parser("analyse")
    sub.add_argument("run_folder")
    add_limits(sub)
    args = parser.parse_args(argv)

    try:
        if args.command == "analyse":
            record_limits = json.loads((Path(args.run_folder) / "run.json").read_text()).get("limits") or {}
            limits = limits_from(args, {} if args.no_limits else record_limits)
            folder = Path(args.run_folder)
            # A report folder (it holds the packed samples) is written again in place.
            default_out = folder if (folder / "samples.jsonl.gz").exists() and not (folder / "samples.jsonl").exists() else folder / "report"
            failures = analyse_run(folder, args.out or default_out, limits, not args.no_pictures, ground_cleaning=not args.raw_ground)
            return 1 if failures else 0

        document, base = load_set(args.set)
        plan = build_plan(args, document, base)
        set_name = Path(args.set).stem if args.set else "run"
        work = Path(args.work).resolve() if args.work else PROJECT / "build/replay" / set_name
        out = Path(args.out) if args.out else work / "report"
        for f in plan["flights"]:
            if f.altitude_offset:
                say(f"{f.name}: recorded altitudes {f.altitude_offset:+.0f} ft (its day's QNH brought to the served one)")
        say(f"{len(plan['flights'])} flights, {len(plan['stands'])} stands, user at {plan['user']['lat']},{plan['user']['lon']}, range {plan['range_nm']:.0f} nm")
        paths = runner.lay_out(plan, PROJECT, args.build, work)
        if args.command == "prepare":
            (work / "run.json").write_text(json.dumps(run_record(plan, {"loaded_wall": 0}), indent=1))
            say(f"laid out in {work}")
            return 0
        timing = runner.run(plan, PROJECT, args.build, paths, say)
        (work / "run.json").write_text(json.dumps(run_record(plan, timing), indent=1))
        out.mkdir(parents=True, exist_ok=True)
        for name in ("run.json",):
            shutil.copy(work / name, out / name)
        with open(work / "samples.jsonl", "rb") as f, gzip.open(out / "samples.jsonl.gz", "wb") as g:
            shutil.copyfileobj(f, g)
        shutil.copy(work / "program/Log.txt", out / "orvl_Log.txt")
        limits = limits_from(args, {} if args.no_limits else plan["limits"])
        failures = analyse_run(work, out, limits, not args.no_pictures, title=f"Replay of {Path(plan['recording']).name} ({set_name})", ground_cleaning=not args.raw_ground)
        return 1 if failures else 0
    except (recording.RecordingError, runner.RunError, OSError) as e:
        print(f"replay: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Recorded traffic: the readers of the realdata formats and the choice of flights and windows.

Formats (see ../shared/realdata/README.md):
- OpenSky-style rows, a JSON array of records (optionally gzip): timestamp in ms, icao24, callsign,
  latitude, longitude, altitude (ft, barometric), groundspeed (kt), track, vertical_rate (ft/min),
  onground (optional);
- the same fields in the pandas "columns" orient: {"field": {"0": v, "1": v, ...}};
- the readsb/tar1090 trace_full file: {"icao", "r", "t", "timestamp", "trace": [[dt, lat, lon,
  alt|"ground", gs, track, flags, vrate, {aircraft fields}|null, source, geo alt, geo rate, ias, roll]]}.
"""

import gzip
import json
import os
from dataclasses import dataclass, field, replace
from pathlib import Path
from typing import List, Optional


class RecordingError(Exception):
    pass


def realdata_folder(start):
    """The shared real-data folder: $ORVL_REALDATA, or shared/realdata in a folder above start."""
    if os.environ.get("ORVL_REALDATA"):
        return Path(os.environ["ORVL_REALDATA"])
    for parent in Path(start).resolve().parents:
        if (parent / "shared/realdata").is_dir():
            return parent / "shared/realdata"
    return Path(start).resolve().parent / "shared/realdata"


@dataclass
class Report:
    t: float  # seconds since 1970
    lat: float
    lon: float
    alt: Optional[float] = None  # barometric altitude, ft
    geo_alt: Optional[float] = None
    gs: Optional[float] = None  # kt
    track: Optional[float] = None  # degrees true
    vr: Optional[float] = None  # ft/min
    heading: Optional[float] = None  # true heading, degrees
    roll: Optional[float] = None
    tas: Optional[float] = None
    on_ground: Optional[bool] = None  # None: the recording does not say


@dataclass
class Track:
    icao24: str
    callsign: str
    reports: List[Report] = field(default_factory=list)
    type: str = ""
    registration: str = ""

    @property
    def start(self):
        return self.reports[0].t

    @property
    def end(self):
        return self.reports[-1].t

    def label(self):
        return self.callsign or self.icao24


def _number(value):
    if isinstance(value, bool) or value is None:
        return None
    if isinstance(value, (int, float)):
        return float(value)
    return None


def _load_json(path):
    try:
        with open(path, "rb") as f:
            head = f.read(2)
        opener = gzip.open if head == b"\x1f\x8b" else open
        with opener(path, "rt", encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise RecordingError(f"{path}: cannot be read: {e}") from e


def _rows_from_columns(document):
    columns = {name: values for name, values in document.items() if isinstance(values, dict)}
    if not columns:
        return []
    keys = set()
    for values in columns.values():
        keys.update(values.keys())
    rows = []
    for key in sorted(keys, key=lambda k: int(k) if str(k).isdigit() else str(k)):
        rows.append({name: values.get(key) for name, values in columns.items()})
    return rows


def _tracks_from_rows(rows, path):
    by_flight = {}
    skipped = 0
    for row in rows:
        if not isinstance(row, dict):
            skipped += 1
            continue
        ts = _number(row.get("timestamp"))
        lat = _number(row.get("latitude"))
        lon = _number(row.get("longitude"))
        if ts is None or lat is None or lon is None or not (-90 <= lat <= 90 and -180 <= lon <= 180):
            skipped += 1
            continue
        icao = str(row.get("icao24") or "").strip().lower()
        callsign = str(row.get("callsign") or "").strip().upper()
        onground = row.get("onground")
        report = Report(
            t=ts / 1000.0 if ts > 1e11 else ts,
            lat=lat,
            lon=lon,
            alt=_number(row.get("altitude")),
            geo_alt=_number(row.get("geoaltitude")),
            gs=_number(row.get("groundspeed")),
            track=_number(row.get("track")),
            vr=_number(row.get("vertical_rate")),
            on_ground=onground if isinstance(onground, bool) else None,
        )
        by_flight.setdefault((icao, callsign), []).append(report)
    tracks = []
    for (icao, callsign), reports in by_flight.items():
        tracks.append(Track(icao24=icao, callsign=callsign, reports=_clean(reports)))
    if not tracks:
        raise RecordingError(f"{path}: no usable rows ({skipped} skipped)")
    return sorted(tracks, key=lambda tr: (tr.start, tr.icao24))


def _tracks_from_trace(document, path):
    base = _number(document.get("timestamp"))
    trace = document.get("trace")
    if base is None or not isinstance(trace, list):
        raise RecordingError(f"{path}: a trace file needs 'timestamp' and 'trace'")
    icao = str(document.get("icao") or "").lower()
    legs = []  # list of [callsign or None, reports]
    current = None
    for index, entry in enumerate(trace):
        if not isinstance(entry, list) or len(entry) < 8:
            continue
        dt, lat, lon = _number(entry[0]), _number(entry[1]), _number(entry[2])
        if dt is None or lat is None or lon is None:
            continue
        flags = int(entry[6]) if isinstance(entry[6], int) else 0
        if current is None or flags & 2:
            current = [None, []]
            legs.append(current)
        details = entry[8] if len(entry) > 8 and isinstance(entry[8], dict) else {}
        flight = str(details.get("flight") or "").strip().upper()
        if flight and current[0] is None:
            current[0] = flight
        altitude = entry[3]
        on_ground = None
        if altitude == "ground":
            on_ground, altitude = True, None
        elif _number(altitude) is not None:
            on_ground = False
        current[1].append(
            Report(
                t=base + dt,
                lat=lat,
                lon=lon,
                alt=_number(altitude),
                geo_alt=_number(entry[10]) if len(entry) > 10 else None,
                gs=_number(entry[4]),
                track=_number(entry[5]),
                vr=_number(entry[7]),
                heading=_number(details.get("true_heading")),
                roll=_number(entry[13]) if len(entry) > 13 else None,
                tas=_number(details.get("tas")),
                on_ground=on_ground,
            )
        )
    tracks = []
    for number, (callsign, reports) in enumerate(legs):
        if len(reports) < 2:
            continue
        # A surface position without an altitude says nothing; it keeps the state before it.
        state = None
        for report in reports:
            if report.on_ground is None:
                report.on_ground = state
            state = report.on_ground
        tracks.append(
            Track(
                icao24=icao,
                callsign=callsign or f"{icao.upper()}-{number + 1}",
                reports=_clean(reports),
                type=str(document.get("t") or ""),
                registration=str(document.get("r") or ""),
            )
        )
    if not tracks:
        raise RecordingError(f"{path}: the trace holds no usable leg")
    return tracks


def _clean(reports):
    """Time order; of several reports at one time the last is kept."""
    by_time = {}
    for report in sorted(reports, key=lambda r: r.t):
        by_time[report.t] = report
    return [by_time[t] for t in sorted(by_time)]


def read_recording(path):
    """All tracks of a recording file, one per aircraft and callsign (per leg for a trace)."""
    document = _load_json(path)
    if isinstance(document, list):
        return _tracks_from_rows(document, path)
    if isinstance(document, dict) and "trace" in document:
        return _tracks_from_trace(document, path)
    if isinstance(document, dict):
        return _tracks_from_rows(_rows_from_columns(document), path)
    raise RecordingError(f"{path}: neither rows, columns nor a trace")


def find_track(tracks, key):
    """The track whose callsign or icao24 is key (any case); the longest when several are."""
    wanted = key.strip().upper()
    found = [tr for tr in tracks if tr.callsign.upper() == wanted or tr.icao24.upper() == wanted]
    if not found:
        raise RecordingError(f"no flight {key!r} in the recording")
    return max(found, key=lambda tr: (len(tr.reports), -tr.start))


def parse_window(text):
    """'first:N', 'last:N', 'middle:N', 'from:S:N' (S seconds after the track's start) or 'all'."""
    parts = text.split(":")
    try:
        if parts[0] == "all" and len(parts) == 1:
            return ("all", 0.0, 0.0)
        if parts[0] in ("first", "last", "middle") and len(parts) == 2:
            return (parts[0], 0.0, float(parts[1]))
        if parts[0] == "from" and len(parts) == 3:
            return ("from", float(parts[1]), float(parts[2]))
    except ValueError:
        pass
    raise RecordingError(f"window {text!r}: first:N, last:N, middle:N, from:S:N or all")


def window_bounds(track, window):
    kind, offset, length = window
    if kind == "all":
        return track.start, track.end
    if kind == "first":
        return track.start, track.start + length
    if kind == "last":
        return track.end - length, track.end
    if kind == "middle":
        middle = (track.start + track.end) / 2.0
        return middle - length / 2.0, middle + length / 2.0
    return track.start + offset, track.start + offset + length


def cut_window(track, window):
    """The track's reports within the window, as a new track."""
    low, high = window_bounds(track, window)
    reports = [r for r in track.reports if low <= r.t <= high]
    if len(reports) < 2:
        raise RecordingError(f"{track.label()}: fewer than two reports in the window")
    return replace(track, reports=reports)

"""The three scenario files of a replay: the traffic service's, the airport stand file and the simulator's.

All three follow the formats the stand-ins read (tools/service_emulator/README.md, the stand file of
src/airport_data/airport_file.h as scripts/demo.sh publishes it, src/platform/simconnect/scenario.h).
"""

import datetime
import json
import zlib
from dataclasses import dataclass

from . import geo

# Where a ground track counts as standing still: the first or last reports within this many metres.
STAND_STILL_M = 15.0
STAND_RADIUS_M = 40.0  # fits every airliner up to 80 m of span
STAND_MERGE_M = 60.0  # two stand points nearer than this are one stand


@dataclass
class ReplayFlight:
    """One recorded flight as it is replayed: its reports with tau, seconds after the scenario's start."""

    name: str  # callsign (the tail number of its AI object)
    icao24: str
    type: str
    registration: str
    window: str
    reports: list  # list of (tau, recording.Report)
    full: object = None  # the whole recorded track, for the stands
    altitude_offset: float = 0.0  # feet added to the recorded barometric altitudes


def airline_of(callsign):
    """The ICAO airline code a callsign starts with, or "" (three letters then a digit)."""
    if len(callsign) >= 4 and callsign[:3].isalpha() and callsign[3].isdigit():
        return callsign[:3].upper()
    return ""


def _point(tau, report, heading_from_track):
    point = {"t": round(tau, 3), "lat": report.lat, "lon": report.lon}
    for key, value in (
        ("alt", report.alt),
        ("geoAlt", report.geo_alt),
        ("gs", report.gs),
        ("track", report.track),
        ("vs", report.vr),
        ("heading", report.heading if report.heading is not None or not heading_from_track else report.track),
        ("roll", report.roll),
        ("tas", report.tas),
    ):
        if value is not None:
            point[key] = value
    point["ground"] = bool(report.on_ground)
    return point


FEED_PACE_S = 2.0  # a recording whose reports come this often (median step) is at a feed's own pace


def at_feed_pace(reports):
    """Whether (tau, report) pairs come at a feed's own pace: their median step at most FEED_PACE_S."""
    steps = sorted(b[0] - a[0] for a, b in zip(reports, reports[1:]))
    return bool(steps) and steps[len(steps) // 2] <= FEED_PACE_S


def service_scenario(flights, key, station, stale_seconds=5.0, source="adsb_icao", heading_from_track=False):
    """The service emulator's scenario: the key, one weather station, the flights from tau 0 on.

    The clock starts when the scenario is loaded, so tau is scenario seconds after the load. A flight
    recorded at a feed's own pace (a report every second or two) is served as a feed serves it, the
    latest report with its own time: a position made up between two recorded ones turns a hop on an
    apron into a smooth run. One recorded more sparsely (every 10 s) is a sample of a feed that
    reported far more often, and is served interpolated between its reports."""
    return {
        "clock": {"rate": 1},
        "rrl": 2000,
        "wrrl": 2000,
        "server": "replay emulator",
        "staleSeconds": stale_seconds,
        "keys": [{"license": key, "type": 2, "daysLeft": 30}],
        "stations": [station],
        "flights": [
            {
                "hex": f.icao24 or f"{zlib.crc32(f.name.encode()) % 0xFFFFFF | 0x100000:06x}",
                "type": f.type,
                "registration": f.registration,
                "callsign": f.name,
                "category": "A3",
                "source": source,
                "interpolate": not at_feed_pace(f.reports),
                "points": [_point(tau, r, heading_from_track) for tau, r in f.reports],
            }
            for f in flights
        ],
    }


def idle_scenario(key, station):
    """What the emulator serves until the replay starts: the key and the weather, no traffic."""
    return {
        "clock": {"rate": 1},
        "rrl": 2000,
        "wrrl": 2000,
        "server": "replay emulator",
        "staleSeconds": 5,
        "keys": [{"license": key, "type": 2, "daysLeft": 30}],
        "stations": [station],
        "flights": [],
    }


def _still_end(reports):
    """The position and the bearing of the last movement into it of a track's end."""
    end = reports[-1]
    for r in reversed(reports[:-1]):
        if geo.distance_m(r.lat, r.lon, end.lat, end.lon) > STAND_STILL_M:
            return end, geo.bearing_deg(r.lat, r.lon, end.lat, end.lon)
    return end, None


def stand_points(flights):
    """Stands where the recorded ground tracks begin and end.

    A track that ends on the ground ends at a stand facing the way it rolled in; one that begins on
    the ground begins at a stand it leaves backwards, as from a gate, so the stand faces away from
    its first movement."""
    points = []
    for f in flights:
        track = f.full
        if track is None or not track.reports:
            continue
        if track.reports[-1].on_ground:
            end, bearing = _still_end(track.reports)
            if bearing is not None:
                points.append((f.name, "end", end.lat, end.lon, bearing))
        if track.reports[0].on_ground:
            start, bearing = _still_end(list(reversed(track.reports)))
            if bearing is not None:
                # bearing points from the first movement back to the start: the nose points away.
                points.append((f.name, "start", start.lat, start.lon, (bearing + 180.0) % 360.0))
    merged = []
    for p in points:
        if all(geo.distance_m(p[2], p[3], q[2], q[3]) > STAND_MERGE_M for q in merged):
            merged.append(p)
    return merged


def stand_file(icao, name, elevation_ft, stands, version, radius_m=STAND_RADIUS_M):
    """The stand file of an airport in the form the download server publishes (as scripts/demo.sh)."""
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%b %d, %Y")
    lines = [
        '<?xml version="1.0"?>',
        "<meta>",
        '\t<info name="author" value="ORVL demo" />',
        f'\t<info name="version" value="{version}" />',
        f'\t<info name="date" value="{date}" />',
        '\t<info name="MSFS" value="2020" />',
        "</meta>",
        "<parameters>",
        f'\t<parameter name="airport_name" value="{name}" />',
        '\t<parameter name="publisher" value="stock" />',
        f'\t<parameter name="altitude" value="{int(round(elevation_ft))}" />',
        f'\t<parameter name="num_parkpos" value="{len(stands)}" />',
        '\t<parameter name="Qf_real" value="61" />',
        '\t<parameter name="Qf_soft" value="20" />',
        "</parameters>",
        "<parkpositions>",
    ]
    for index, (flight, where, lat, lon, heading) in enumerate(stands, start=1):
        lines.append(f"\t<!-- {flight}: where its recorded ground track {'ends' if where == 'end' else 'begins'} -->")
        lines.append(
            f'\t<parkpos id="R{index}" latitude="{lat:.6f}" longitude="{lon:.6f}" heading="{heading:.1f}" '
            f'radius="{radius_m:.1f}" cargo="false" ramp="false">'
        )
        lines.append("\t</parkpos>")
    lines.append("</parkpositions>")
    return "\n".join(lines) + "\n"


def simulator_scenario(user, elevation_ft, snapshot_interval):
    """The embedded simulator: the user aircraft where asked, the world written as JSON."""
    start = {
        "title": "Cessna Skyhawk Asobo",
        "atc_model": "C172",
        "atc_id": "HB-RPL",
        "lat": user["lat"],
        "lon": user["lon"],
        "heading_deg": user.get("heading", 0.0),
        "on_ground": bool(user.get("on_ground", True)),
    }
    if not start["on_ground"]:
        start["alt_ft"] = user["alt_ft"]
    return {
        "simulator": 2020,
        "ground_elevation_ft": elevation_ft,
        "packages": "packages/Community",
        "running": True,
        "user": start,
        "snapshot": {"path": "world.json", "interval_s": snapshot_interval},
    }


def livery_cfg(type_code, airline, title, registration):
    return (
        "[VERSION]\nmajor = 1\nminor = 0\n\n"
        f'[GENERAL]\nicao_type_designator = "{type_code}"\n\n'
        f'[FLTSIM.0]\ntitle = "{title}"\nicao_airline = "{airline}"\natc_id = "{registration}"\n'
        'atc_parking_types = "GATE"\n'
    )


def liveries(flights, generic_types=("A320", "B738")):
    """(folder, type, airline, title, registration): one livery per airline and type of the flights,
    and the generic ("ZZZ") liveries of the types given."""
    wanted = []
    for f in flights:
        airline = airline_of(f.name)
        if airline and f.type:
            wanted.append((f.type, airline))
    wanted.extend((t, "ZZZ") for t in generic_types)
    out = []
    for type_code, airline in sorted(set(wanted)):
        folder = f"replay-{type_code.lower()}-{airline.lower()}"
        out.append((folder, type_code, airline, f"Replay {type_code} {airline}", f"HB-{airline[:1]}{type_code[-2:]}"))
    return out


def parameters_xml(packages, range_nm):
    """Settings as scripts/demo.sh writes them: the 2020 simulator, a fresh livery scan, a fixed range."""
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<parameters>
  <parameter name="MSFS_2020" value="true"/>
  <parameter name="MSFS_INSTALL_PATH" value="{packages}"/>
  <parameter name="SCAN_LIVERIES" value="true"/>
  <parameter name="LIG_AUTOMATIC" value="true"/>
  <parameter name="AUTO_RANGE" value="false"/>
  <parameter name="LATERAL_RANGE" value="{int(range_nm)}"/>
</parameters>
"""


def dumps(document):
    return json.dumps(document, indent=1)

"""Tests of the replay tool's readers and of the comparison that a check relies on.

Run: python3 -m unittest test_replay (from tools/replay); ctest runs it as replay_tool_tests."""

import gzip
import json
import struct
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

from replay_lib import analysis, geo, recording, scenarios  # noqa: E402
from replay_lib.canvas import Canvas  # noqa: E402

LAT0, LON0 = 47.45, 8.55
REALDATA = recording.realdata_folder(Path(__file__).resolve().parents[2])


def east(metres):
    """The point metres east of the origin."""
    return geo.destination(LAT0, LON0, 90.0, metres)


def taxi_reports(seconds, speed, ground=True, start=0.0):
    """A report a second along a straight line east at a steady speed (m/s)."""
    out = []
    for t in range(int(seconds) + 1):
        lat, lon = east(start + speed * t)
        out.append([float(t), lat, lon, 1400.0 if ground else 3000.0, ground, 20.0])
    return out


def replay_of(reports, delay, step=0.25, edit=None):
    """World samples of an object that follows the reports exactly (as recorded), delay seconds late.

    edit(tau, point) may change a point (lat, lon, alt, on_ground, height) or answer None (absent)."""
    flight = analysis.RecordedFlight("TEST1", reports, ground_cleaning=False)
    samples = []
    tau = reports[0][0] + delay
    while tau <= reports[-1][0] + delay:
        s = flight.state(tau - delay)
        point = (s[0], s[1], 3000.0 if s[3] else 1417.0, not s[3], 0.0 if not s[3] else 1500.0)
        if edit:
            point = edit(tau, point)
        samples.append((tau, {"TEST1": [point]} if point else {}))
        tau += step
    return samples


def analyse(reports, samples):
    flight = analysis.RecordedFlight("TEST1", reports)
    return analysis.analyse([flight], samples)[0]


class ReadersTest(unittest.TestCase):
    def write(self, folder, name, document, packed=False):
        path = Path(folder) / name
        data = json.dumps(document).encode()
        path.write_bytes(gzip.compress(data) if packed else data)
        return path

    def test_rows_and_columns_give_the_same_track(self):
        rows = [
            {"timestamp": 1571948485000, "icao24": "4B18B8", "callsign": "EDW229 ", "latitude": 47.1, "longitude": 8.1, "altitude": 1400.0, "groundspeed": None, "track": None, "vertical_rate": None, "onground": True},
            {"timestamp": 1571948486000, "icao24": "4B18B8", "callsign": "EDW229 ", "latitude": 47.2, "longitude": 8.2, "altitude": None, "groundspeed": 12.0, "track": 90.0, "vertical_rate": 0.0, "onground": False},
            {"timestamp": 1571948487000, "icao24": "4b18b8", "callsign": "EDW229", "latitude": None, "longitude": 8.2},
        ]
        columns = {key: {str(i): row.get(key) for i, row in enumerate(rows)} for key in rows[0]}
        with tempfile.TemporaryDirectory() as folder:
            from_rows = recording.read_recording(self.write(folder, "rows.json.gz", rows, packed=True))
            from_columns = recording.read_recording(self.write(folder, "columns.json", columns))
        for tracks in (from_rows, from_columns):
            self.assertEqual(len(tracks), 1)
            track = tracks[0]
            self.assertEqual((track.icao24, track.callsign, len(track.reports)), ("4b18b8", "EDW229", 2))
            self.assertEqual(track.reports[0].t, 1571948485.0)
            self.assertEqual([r.on_ground for r in track.reports], [True, False])
            self.assertIsNone(track.reports[0].gs)

    def test_trace_legs_ground_and_callsigns(self):
        trace = {
            "icao": "ac671b", "r": "N899DN", "t": "B739", "timestamp": 1000.0,
            "trace": [
                [0.0, 44.0, -93.0, 3000, 150.0, 120.0, 0, -800, {"flight": "DAL1 ", "true_heading": 118.0}, "adsb_icao", 3100, -800, 140, -2.0],
                [5.0, 44.01, -93.01, "ground", 20.0, 121.0, 0, None, None, "adsb_icao", None, None, None, None],
                [9.0, 44.02, -93.02, None, 10.0, 121.0, 0, None, None, "adsb_icao", None, None, None, None],
                [600.0, 44.03, -93.03, "ground", 5.0, 300.0, 2, None, {"flight": "DAL2"}, "adsb_icao", None, None, None, None],
                [610.0, 44.04, -93.04, 2000, 150.0, 300.0, 0, 1500, None, "adsb_icao", 2100, 1500, 140, 0.0],
            ],
        }
        with tempfile.TemporaryDirectory() as folder:
            tracks = recording.read_recording(self.write(folder, "trace.json", trace))
        self.assertEqual([t.callsign for t in tracks], ["DAL1", "DAL2"])
        first, second = tracks
        self.assertEqual([r.on_ground for r in first.reports], [False, True, True])  # no altitude: state kept
        self.assertEqual((first.type, first.registration, first.reports[0].heading, first.reports[0].roll), ("B739", "N899DN", 118.0, -2.0))
        self.assertEqual(second.reports[0].t, 1600.0)

    def test_windows(self):
        track = recording.Track("abc", "X1", [recording.Report(t=float(t), lat=0, lon=0) for t in range(0, 1001, 10)])
        cases = [("first:100", 0, 100), ("last:100", 900, 1000), ("middle:100", 450, 550), ("from:200:50", 200, 250), ("all", 0, 1000)]
        for text, low, high in cases:
            cut = recording.cut_window(track, recording.parse_window(text))
            self.assertEqual((cut.start, cut.end), (low, high), text)
        with self.assertRaises(recording.RecordingError):
            recording.parse_window("first")

    @unittest.skipUnless((REALDATA / "adsb/zurich_airport.json.gz").exists(), "no realdata")
    def test_zurich_recording(self):
        tracks = recording.read_recording(REALDATA / "adsb/zurich_airport.json.gz")
        self.assertEqual(len(tracks), 10)
        self.assertEqual(len(recording.find_track(tracks, "SWR137H").reports), 658)
        self.assertEqual(recording.find_track(tracks, "4b17fd").callsign, "SWR75C")


class AnalysisTest(unittest.TestCase):
    def test_a_faithful_replay_fits_its_delay_and_has_no_anomaly(self):
        reports = taxi_reports(120, 8.0)
        result = analyse(reports, replay_of(reports, 31.0))
        self.assertAlmostEqual(result.delay, 31.0, delta=0.2)
        self.assertGreater(result.shown_share, 0.99)
        self.assertLess(geo.percentile(result.ground, 95), 3.0)
        self.assertEqual(result.anomaly_count(), 0)

    def test_each_anomaly_is_seen(self):
        reports = taxi_reports(200, 8.0)
        for t in range(150, 201):  # airborne for the last 50 s
            reports[t][3], reports[t][4] = 3000.0, False
        frozen = {}

        def still(tau, p):  # stands 12 s from replay second 60 on (the reports move 96 m meanwhile)
            if 60 <= tau < 72:
                return frozen.setdefault("p", p)
            return p

        def absent(tau, p):
            return None if 90 <= tau < 102 else p

        def jump(tau, p):  # 300 m aside from replay second 110 on
            return (*geo.destination(p[0], p[1], 0.0, 300.0), *p[2:]) if tau >= 110 else p

        def lifts(tau, p):  # off the ground 20 s with only ground reports around
            return (p[0], p[1], 1600.0, False, 180.0) if 40 <= tau < 60 else p

        def grounded(tau, p):  # keeps on the ground through the airborne reports
            return (p[0], p[1], 1417.0, True, 0.0) if tau >= 150 else p

        for edit, kind in ((still, "still"), (absent, "absent"), (jump, "jump"), (lifts, "liftoff"), (grounded, "grounded")):
            frozen.clear()
            result = analyse(reports, replay_of(reports, 30.0, edit=edit))
            counts = {k: result.anomaly_count(k) for k, _ in analysis.ANOMALY_KINDS}
            self.assertEqual(counts[kind], 1, f"{kind}: {counts}")
            self.assertEqual(sum(counts.values()), 1, f"{kind}: {counts}")

    def test_a_standing_replay_takes_the_others_delay(self):
        moving = taxi_reports(120, 8.0)
        standing = [[t, lat, lon, 1400.0, True, 0.0] for t, lat, lon, *_ in taxi_reports(120, 0.0)]
        samples = replay_of(moving, 35.0)
        for (tau, objects), (_, others) in zip(samples, replay_of(standing, 35.0)):
            objects["STILL1"] = others["TEST1"]
        results = analysis.analyse([analysis.RecordedFlight("TEST1", moving), analysis.RecordedFlight("STILL1", standing)], samples)
        self.assertAlmostEqual(results[0].delay, 35.0, delta=0.2)
        self.assertIsNone(results[1].delay)
        self.assertEqual(results[1].delay_used, results[0].delay)

    def test_a_never_shown_flight(self):
        reports = taxi_reports(60, 8.0)
        result = analyse(reports, [(t * 0.5, {}) for t in range(200)])
        self.assertEqual(result.shown_share, 0.0)
        self.assertIsNone(result.delay)
        self.assertEqual(result.anomaly_count("absent"), 1)

    def test_glitches_are_set_aside(self):
        reports = taxi_reports(120, 8.0)
        reports[40][3], reports[40][4] = 36000.0, False  # a cruise level in the middle of a taxi
        far = geo.destination(reports[70][1], reports[70][2], 180.0, 4000.0)
        for t in range(70, 75):  # a run of positions kilometres off
            reports[t][1], reports[t][2] = far
        flight = analysis.RecordedFlight("TEST1", reports)
        self.assertEqual(flight.glitches, 6)
        self.assertFalse(flight.state(40.0)[3])  # no longer airborne
        self.assertLess(geo.distance_m(*flight.state(72.0)[:2], *east(8.0 * 72)), 1.0)

    def test_stale_repeats_of_a_ground_position_are_set_aside(self):
        # 7 m/s east; from 30 s to 50 s the recording repeats the position of 30 s, then goes on
        # 147 m farther: the aircraft did not stand, the reference moves on between the two.
        reports = taxi_reports(90, 7.0)
        for t in range(31, 51):
            reports[t][1], reports[t][2] = reports[30][1], reports[30][2]
        flight = analysis.RecordedFlight("TEST1", reports)
        self.assertEqual(flight.stale, 20)
        self.assertLess(geo.distance_m(*flight.state(40.0)[:2], *east(7.0 * 40)), 1.0)
        self.assertEqual(analysis.RecordedFlight("TEST1", reports, ground_cleaning=False).stale, 0)
        # Repeated for longer than a replay can wait, the position is unknown until the next one.
        for t in range(51, 70):
            reports[t][1], reports[t][2] = reports[30][1], reports[30][2]
        flight = analysis.RecordedFlight("TEST1", reports)
        self.assertIsNone(flight.state(60.0))
        self.assertIsNotNone(flight.state(71.0))
        self.assertEqual(flight.unknown, [(30.0, 70.0)])

    def test_a_real_stop_is_kept(self):
        # The same taxi standing from 30 s to 62 s and then starting off at 1 m/s2.
        reports = taxi_reports(90, 7.0)
        for t in range(31, 91):
            moving = max(0.0, t - 62.0)
            reports[t][1], reports[t][2] = east(210.0 + 0.5 * moving * moving)
        flight = analysis.RecordedFlight("TEST1", reports)
        self.assertEqual(flight.stale, 0)
        self.assertLess(geo.distance_m(*flight.state(46.0)[:2], *east(210.0)), 1.0)

    def test_hops_of_ground_positions_are_set_aside(self):
        # Positions hopping 150 m north and back now and then; a straight taxi keeps every position.
        reports = taxi_reports(120, 8.0)
        for t in (20, 21, 50, 80):
            reports[t][1], reports[t][2] = geo.destination(reports[t][1], reports[t][2], 0.0, 150.0)
        flight = analysis.RecordedFlight("TEST1", reports)
        self.assertEqual(flight.hops, 4)
        for t in (20.0, 21.0, 50.0, 80.0, 100.0):
            self.assertLess(geo.distance_m(*flight.state(t)[:2], *east(8.0 * t)), 1.0)
        self.assertEqual(analysis.RecordedFlight("TEST1", taxi_reports(120, 8.0)).hops, 0)

    def test_positions_hopping_about_an_apron_are_no_track(self):
        # A second apart, positions 40-200 m from one spot in turn: no aircraft moves so. A taxi that
        # stops, starts and takes off is a track.
        hopping = [[float(t), *geo.destination(LAT0, LON0, 73.0 * t, 40.0 + (37 * t) % 160), 1400.0, True, None] for t in range(60)]
        flight = analysis.RecordedFlight("TEST1", hopping)
        self.assertTrue(flight.noisy)
        taxi = taxi_reports(40, 8.0) + [[41.0 + t, *east(320.0 + 0.75 * t * t), 1400.0, True, None] for t in range(40)]
        self.assertFalse(analysis.RecordedFlight("TEST1", taxi).noisy)
        # Compared with the median position of the 30 s around: an aircraft standing at the spot is
        # near it, one that follows the hops is not, and both count in the pooled figures.
        standing = replay_of([[t, LAT0, LON0, 1400.0, True, None] for t, *_ in hopping], 30.0)
        near = analysis.analyse([flight], standing)[0]
        self.assertTrue(near.noisy)
        self.assertLess(geo.percentile(near.ground, 95), 60.0)
        self.assertEqual(analysis.summary([near])["ground"][0], len(near.ground))
        dancing = analysis.analyse([flight], replay_of(hopping, 30.0, step=0.25))[0]
        self.assertGreater(geo.percentile(dancing.ground, 95), 100.0)

    def test_a_hopping_flight_is_held_to_limits_of_its_own(self):
        hopping = [[float(t), *geo.destination(LAT0, LON0, 73.0 * t, 40.0 + (37 * t) % 160), 1400.0, True, None] for t in range(120)]
        flight = analysis.RecordedFlight("TEST1", hopping)
        standing = [[t, LAT0, LON0, 1400.0, True, None] for t, *_ in hopping]
        limits = analysis.Limits(noisy_ground_median=30, noisy_ground_p95=80)
        self.assertEqual(analysis.check(analysis.analyse([flight], replay_of(standing, 30.0)), limits), [])
        failures = analysis.check(analysis.analyse([flight], replay_of(hopping, 30.0)), limits)
        self.assertTrue(any("TEST1 (no track)" in f for f in failures), failures)

    def test_a_hopping_flight_may_have_stills_of_its_own(self):
        # The reports' median moves 150 m while the replay stands: a still of the hopping flight, held
        # to its own limit once set, and to the anomalies limit otherwise; any other anomaly is not.
        hopping = []
        for t in range(150):
            centre = east(150.0 * min(max(t - 40, 0), 60) / 60.0)
            hopping.append([float(t), *geo.destination(*centre, 73.0 * t, 40.0 + (37 * t) % 160), 1400.0, True, None])
        standing = [[t, LAT0, LON0, 1400.0, True, None] for t, *_ in hopping]
        result = analysis.analyse([analysis.RecordedFlight("TEST1", hopping)], replay_of(standing, 30.0))
        self.assertGreaterEqual(result[0].anomaly_count("still"), 1)
        self.assertEqual(len(analysis.check(result, analysis.Limits(anomalies=0))), 1)
        self.assertEqual(analysis.check(result, analysis.Limits(anomalies=0, noisy_still=3)), [])
        failures = analysis.check(result, analysis.Limits(anomalies=0, noisy_still=0))
        self.assertTrue(any("(no track)" in f and "still" in f for f in failures), failures)

    def test_still_and_jump_count_on_a_hopping_flight(self):
        # Its reports' median moves 150 m east over a minute while the replay stands, then jumps
        # 400 m aside for a moment.
        hopping = []
        for t in range(150):
            centre = east(150.0 * min(max(t - 40, 0), 60) / 60.0)
            hopping.append([float(t), *geo.destination(*centre, 73.0 * t, 40.0 + (37 * t) % 160), 1400.0, True, None])
        def stands_then_jumps(tau, p):
            if tau < 100:
                return (LAT0, LON0, *p[2:])
            there = east(150.0)
            if 120 <= tau < 121:
                there = geo.destination(*there, 0.0, 400.0)
            return (*there, *p[2:])

        result = analyse(hopping, replay_of(hopping, 30.0, edit=stands_then_jumps))
        self.assertTrue(result.noisy)
        self.assertGreaterEqual(result.anomaly_count("still"), 1)
        self.assertGreaterEqual(result.anomaly_count("jump"), 1)

    def test_a_late_replay_fails_the_delay_limit(self):
        # Followed exactly but 100 s late: no error at the fitted delay, but not the program's 30 s.
        reports = taxi_reports(120, 8.0)
        late = analyse(reports, replay_of(reports, 100.0))
        self.assertAlmostEqual(late.delay, 100.0, delta=0.5)
        self.assertTrue(late.delay_off)
        self.assertIn("100.0!", analysis.format_table([late]))
        self.assertEqual(len(analysis.check([late], analysis.Limits(delay=3.0))), 1)
        on_time = analyse(reports, replay_of(reports, 32.0))
        self.assertEqual(analysis.check([on_time], analysis.Limits(delay=3.0)), [])

    def test_jumps_inside_a_long_stale_run_are_counted(self):
        # 7 m/s east; from 30 s to 70 s the recording repeats one position (the reference is unknown
        # there), and the replay hops 300 m aside twice inside that run.
        reports = taxi_reports(100, 7.0)
        for t in range(31, 70):
            reports[t][1], reports[t][2] = reports[30][1], reports[30][2]

        def hops(tau, p):
            return (*geo.destination(p[0], p[1], 0.0, 300.0), *p[2:]) if 75 <= tau < 76 or 90 <= tau < 91 else p

        flight = analysis.RecordedFlight("TEST1", reports)
        self.assertEqual(flight.unknown, [(30.0, 70.0)])
        smooth = analysis.analyse([flight], replay_of(reports, 30.0))[0]
        self.assertEqual(smooth.anomaly_count("jump"), 0)
        result = analysis.analyse([flight], replay_of(reports, 30.0, edit=hops))[0]
        self.assertEqual(result.anomaly_count("jump"), 4)  # out and back, twice

    def test_the_ground_p95_limit_of_the_set_catches_jitter_a_wider_one_lets_pass(self):
        # 90 m off on one sample in ten: the set's 60 m fails it, 100 m would not.
        reports = taxi_reports(120, 8.0)
        count = {"n": 0}

        def jitter(tau, p):
            count["n"] += 1
            return (*geo.destination(p[0], p[1], 0.0, 90.0), *p[2:]) if count["n"] % 10 == 0 else p

        result = analyse(reports, replay_of(reports, 30.0, edit=jitter))
        self.assertEqual(analysis.check([result], analysis.Limits(ground_p95=100)), [])
        self.assertEqual(len(analysis.check([result], analysis.Limits(ground_p95=60))), 1)

    def test_check_limits(self):
        reports = taxi_reports(120, 8.0)
        result = analyse(reports, replay_of(reports, 30.0, edit=lambda tau, p: None if 60 <= tau < 75 else p))
        self.assertEqual(analysis.check([result], analysis.Limits(min_shown=80, ground_median=5)), [])
        failures = analysis.check([result], analysis.Limits(min_shown=95, anomalies=0))
        self.assertEqual(len(failures), 2, failures)


class ScenarioTest(unittest.TestCase):
    def test_stands_at_the_ends_of_ground_tracks(self):
        reports = [recording.Report(t=float(t), lat=lat, lon=lon, on_ground=True) for t, (lat, lon) in enumerate(east(m) for m in range(0, 200, 10))]
        reports += [recording.Report(t=100.0 + t, lat=reports[-1].lat, lon=reports[-1].lon, on_ground=True) for t in range(5)]
        flight = scenarios.ReplayFlight("X1", "abc", "A320", "", "all", [], full=recording.Track("abc", "X1", reports))
        (end, start) = sorted(scenarios.stand_points([flight]), key=lambda p: p[1])
        self.assertEqual((end[1], round(end[4])), ("end", 90))  # faces the way it rolled in
        self.assertEqual((start[1], round(start[4])), ("start", 90))  # left backwards: faces away from its movement
        self.assertLess(geo.distance_m(start[2], start[3], LAT0, LON0), 1.0)

    def test_reports_at_a_feeds_pace_are_served_as_they_came(self):
        # A second apart (the Zurich recording): served as a feed serves them, no position made up
        # between two (a hop would become a smooth run); ten seconds apart (the en-route one): a
        # sample of a feed that reported far more often, interpolated.
        def flight(name, step):
            reports = [(float(t), recording.Report(t=float(t), lat=LAT0, lon=LON0, on_ground=True)) for t in range(0, 60, step)]
            return scenarios.ReplayFlight(name, "abc", "A320", "", "all", reports)

        scenario = scenarios.service_scenario([flight("EVERY1", 1), flight("EVERY10", 10)], "KEY", {"icao": "LSZH", "lat": LAT0, "lon": LON0})
        self.assertEqual([f["interpolate"] for f in scenario["flights"]], [False, True])


class CanvasTest(unittest.TestCase):
    def test_png_holds_the_drawing(self):
        c = Canvas(40, 20)
        c.line(0, 10, 39, 10, (255, 0, 0), 3)
        c.text(1, 1, "A1", (0, 0, 0))
        data = c.png()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), (40, 20))
        length = struct.unpack(">I", data[33:37])[0]
        raw = zlib.decompress(data[41 : 41 + length])
        row = raw[10 * (1 + 40 * 3) + 1 :][: 40 * 3]
        self.assertEqual(row[60:63], b"\xff\x00\x00")


if __name__ == "__main__":
    unittest.main()

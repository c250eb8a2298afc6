"""The picture of one flight: reported and replayed tracks on a map, and their altitudes over time."""

import math

from . import analysis, geo
from .canvas import Canvas

WIDTH, HEIGHT = 1000, 940
MAP = (60, 70, 960, 650)  # left, top, right, bottom
ALT = (60, 720, 960, 880)
REC_GROUND = (40, 90, 210)
REC_AIR = (130, 190, 255)
REP_GROUND = (215, 30, 30)
REP_AIR = (255, 150, 0)
GREY = (150, 150, 150)
BLACK = (0, 0, 0)
ANOMALY_MARK = {"liftoff": "L", "grounded": "G", "still": "S", "absent": "A", "jump": "J"}


def _nice_step(span):
    raw = span / 5.0
    power = 10 ** math.floor(math.log10(raw)) if raw > 0 else 1
    for m in (1, 2, 5, 10):
        if raw <= m * power:
            return m * power
    return 10 * power


def _value_range(values):
    """The span of the values, widened a little (recorded glitches are already set aside)."""
    low, high = min(values), max(values)
    if high - low < 100:
        low, high = low - 50, high + 50
    margin = (high - low) * 0.05
    return low - margin, high + margin


def draw_flight(path, flight, points, result, stands=()):
    """Writes the PNG of one flight (flight: analysis.RecordedFlight; points: its ReplayPoints;
    stands: (name, lat, lon) of the stand file, drawn when they lie on the map)."""
    c = Canvas(WIDTH, HEIGHT)
    delay = result.delay_used
    g_stats = f"{analysis._num(geo.percentile(result.ground, 50))}/{analysis._num(geo.percentile(result.ground, 95))}"
    a_stats = f"{analysis._num(geo.percentile(result.air, 50))}/{analysis._num(geo.percentile(result.air, 95))}"
    shown = "-" if result.shown_share is None else f"{result.shown_share * 100:.0f}%"
    fitted = analysis._num(result.delay, 1) if result.delay is not None else f"{delay:.1f}*"
    c.text(10, 10, f"{flight.name}  {result.window}  shown {shown}  delay {fitted} s", BLACK, 2)
    counts = " ".join(f"{ANOMALY_MARK[k]}{result.anomaly_count(k)}" for k, _ in analysis.ANOMALY_KINDS)
    c.text(10, 34, f"error med/p95 m: ground {g_stats}  air {a_stats}   anomalies {counts}", BLACK, 1)
    c.text(10, 48, "L lift-off without airborne report  G grounded  S stands still  A absent  J jump", GREY, 1)

    lats = [r[1] for r in flight.reports] + [p.lat for p in points]
    lons = [r[2] for r in flight.reports] + [p.lon for p in points]
    if not lats:
        c.save(path)
        return
    proj = geo.LocalProjection((min(lats) + max(lats)) / 2, (min(lons) + max(lons)) / 2)
    xs, ys = zip(*[proj.to_xy(la, lo) for la, lo in zip(lats, lons)])
    span = max(max(xs) - min(xs), max(ys) - min(ys), 200.0) * 1.08
    left, top, right, bottom = MAP
    scale = min((right - left) / span, (bottom - top) / span)
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    mx, my = (left + right) / 2, (top + bottom) / 2

    def at(lat, lon):
        x, y = proj.to_xy(lat, lon)
        return mx + (x - cx) * scale, my - (y - cy) * scale

    c.frame(left, top, right, bottom, GREY)
    # Scale bar.
    step = _nice_step(span)
    c.line(left + 10, bottom - 12, left + 10 + step * scale, bottom - 12, BLACK, 2)
    c.text(left + 14 + step * scale, bottom - 16, f"{step:g} m" if step < 1000 else f"{step / 1000:g} km", BLACK)

    # Recorded track: thick, blue on the ground, light blue in the air.
    for a, b in zip(flight.reports, flight.reports[1:]):
        color = REC_GROUND if a[4] is True else REC_AIR
        c.line(*at(a[1], a[2]), *at(b[1], b[2]), color, 5)
    for name, lat, lon in stands:
        x, y = at(lat, lon)
        if left <= x <= right and top <= y <= bottom:
            c.marker(x, y, (0, 150, 0), "ring", 3)
            c.text(int(x) + 5, int(y) + 3, name, (0, 150, 0))
    # Replayed track: thin, red on the ground, orange in the air; broken where the object was absent.
    for run in analysis._segments(points):
        for a, b in zip(run, run[1:]):
            c.line(*at(a.lat, a.lon), *at(b.lat, b.lon), REP_GROUND if a.on_ground else REP_AIR, 2)
        for p in run[:: max(1, len(run) // 200)]:
            x, y = at(p.lat, p.lon)
            c.rect(x - 1, y - 1, x + 1, y + 1, REP_GROUND if p.on_ground else REP_AIR)
    if flight.reports:
        c.marker(*at(flight.reports[0][1], flight.reports[0][2]), REC_GROUND, "square", 5)
    if points:
        c.marker(*at(points[0].lat, points[0].lon), REP_GROUND, "ring", 7)
        c.marker(*at(points[-1].lat, points[-1].lon), (120, 0, 0), "square", 4)
    by_tau = {round(p.tau, 1): p for p in points}
    for kind, found in result.anomalies.items():
        for item in found:
            p = by_tau.get(item["tau"])
            if p is None:
                s = flight.state(item["tau"] - delay)
                if s is None:
                    continue
                x, y = at(s[0], s[1])
            else:
                x, y = at(p.lat, p.lon)
            c.marker(x, y, BLACK, "cross", 5)
            c.text(int(x) + 7, int(y) - 10, ANOMALY_MARK[kind], BLACK, 2)

    # Legend.
    lx, ly = right - 250, top + 8
    for i, (color, text, width) in enumerate(
        ((REC_GROUND, "reported, on the ground", 5), (REC_AIR, "reported, airborne", 5), (REP_GROUND, "replayed, on the ground", 2), (REP_AIR, "replayed, airborne", 2))
    ):
        c.rect(lx - 4, ly - 3 + i * 14, lx + 244, ly + 11 + i * 14, (255, 255, 255))
        c.line(lx, ly + 3 + i * 14, lx + 30, ly + 3 + i * 14, color, width)
        c.text(lx + 38, ly + i * 14, text, BLACK)
    c.text(left + 4, top + 4, "blue square: first report; red ring / dark square: first / last replayed position; green: stands", GREY)

    # Altitude over replay time; the reports are drawn at tau + delay.
    left, top, right, bottom = ALT
    c.frame(left, top, right, bottom, GREY)
    c.text(left, top - 24, "altitude (ft) over replay time (s); reports shifted by the delay", BLACK)
    rec = [(r[0] + delay, r[3]) for r in flight.reports if r[3] is not None]
    rep = [(p.tau, p.alt) for p in points]
    values = [v for _, v in rec + rep]
    times = [t for t, _ in rec + rep]
    if values and times:
        v0, v1 = _value_range(values)
        t0, t1 = min(times), max(times)
        t1 = t0 + 1 if t1 <= t0 else t1

        def tv(t, v):
            v = min(max(v, v0), v1)
            return left + (t - t0) / (t1 - t0) * (right - left), bottom - (v - v0) / (v1 - v0) * (bottom - top)

        for (ta, va), (tb, vb), r in zip(rec, rec[1:], [r for r in flight.reports if r[3] is not None]):
            c.line(*tv(ta, va), *tv(tb, vb), REC_GROUND if r[4] is True else REC_AIR, 4)
        for run in analysis._segments(points):
            for a, b in zip(run, run[1:]):
                c.line(*tv(a.tau, a.alt), *tv(b.tau, b.alt), REP_GROUND if a.on_ground else REP_AIR, 2)
        c.text(left - 55, top, f"{v1:.0f}", BLACK)
        c.text(left - 55, bottom - 7, f"{v0:.0f}", BLACK)
        c.text(left, bottom + 6, f"{t0:.0f}", BLACK)
        c.text(right - 30, bottom + 6, f"{t1:.0f}", BLACK)
    c.save(path)

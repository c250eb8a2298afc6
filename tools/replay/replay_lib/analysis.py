"""Replay against recording: the fitted delay, the position errors and the anomalies of each flight.

Times are replay seconds (tau): 0 is the moment the scenario was loaded into the service emulator,
and a recorded report of a flight is served at its tau. The replay of a flight at tau shows the
recording at tau - delay; the delay is fitted per flight.

Inputs: a list of flights, each {"name", "reports": [[tau, lat, lon, alt_ft|null, on_ground|null,
gs|null], ...] sorted by tau}, and the world samples [(tau, {name: [(lat, lon, alt_ft, on_ground,
height_above_ground_ft), ...]})] in time order. A report's on_ground of null means the recording
does not say; such reports count as airborne.
"""

import bisect
from dataclasses import dataclass, field
from typing import Dict, List, Optional

from . import geo

# Limits of the anomaly rules; the names say what they bound.
LIFTOFF_REPORT_WINDOW_S = 30.0  # an airborne report this near a lift-off explains it
LIFTOFF_CONFIRM_S = 3.0  # off the ground at least this long counts as a lift-off
GROUNDED_LIMIT_S = 20.0
STILL_LIMIT_S = 10.0
STILL_RADIUS_M = 3.0
STILL_REPORT_MOVE_M = 50.0
ABSENT_LIMIT_S = 10.0
JUMP_LIMIT_M = 100.0
SAMPLE_GAP_S = 2.0  # samples farther apart than this are not compared as neighbours
DELAY_RANGE_S = (0.0, 120.0)
DELAY_NOMINAL_S = 30.0  # the program's own play-out delay; the tie-break among equal fits
DELAY_TOLERANCE_S = 3.0  # a flight fitted farther than this from the play-out delay is replayed late or early
ERROR_CLIP_M = 300.0  # errors above this weigh no more in the delay fit
MOVING_MPS = 2.0  # a replayed aircraft faster than this moves
MIN_MOVING_POINTS = 20


GLITCH_WINDOW_S = 60.0  # a report's altitude is judged against the reports this near it
GLITCH_FT = 8000.0  # an altitude this far from its neighbours' median is a glitch (more than any climb in a minute)
JUMP_WINDOW_S = 15.0  # a ground report's position is judged against the reports this near it
JUMP_GLITCH_M = 400.0  # a ground report this far from its neighbours' median position is a glitch
# An aircraft standing still moves at most this far in t seconds: the position noise plus what
# an acceleration of STANDING_START_MPS2 covers. A repeated position followed by a report farther
# away was stale: the aircraft did not stand, the recording had no newer position.
STANDING_NOISE_M = 10.0
STANDING_START_MPS2 = 2.0
# A stale run longer than this leaves the reference unknown: the aircraft may have rolled on all
# along or waited at a holding point, and a replay 30 s behind the reports has seen the repeats for
# as long as it can wait before it must show one or the other.
STALE_UNKNOWN_S = 30.0
HOP_NEIGHBOURS = 3  # a ground position is the median of itself and this many reports on each side
HOP_REACH_S = 10.0  # ... that lie at most this far from it in time
HOP_COUNT_M = 20.0  # a ground position the median moves farther than this counts as a hop
# Ground positions whose speed changes by more than ERRATIC_KT_PER_S from one step to the next (steps
# of at most ERRATIC_STEP_S) at ERRATIC_SHARE of their steps or more are no aircraft's track.
ERRATIC_KT_PER_S = 20.0
ERRATIC_STEP_S = 3.0
ERRATIC_SHARE = 0.4
ERRATIC_MIN_STEPS = 20
# Such a flight's ground position is the median position of its ground reports this near in time (the
# reports as recorded, a second each, so a hop weighs as long as the recording kept it).
ROBUST_WINDOW_S = 15.0


def _median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def _without_stale_repeats(reports):
    """The reports less the repeats of a ground position that the next report shows were stale, how
    many, and the spans (from, to) of runs longer than STALE_UNKNOWN_S.

    Recordings sampled once a second repeat the last position until a new one comes in: a taxiing
    aircraft seems to stand for half a minute and then to jump 200 m in a second. Such repeats are
    left out, so the reference moves on between the two real positions; a repeat after which the
    aircraft starts off as a standing one can is kept (it really stood)."""
    kept, stale, unknown, i = [], 0, [], 0
    while i < len(reports):
        r = reports[i]
        kept.append(r)
        j = i + 1
        while j < len(reports) and r[4] is True and reports[j][4] is True and reports[j][1:3] == r[1:3]:
            j += 1
        if j > i + 1:
            last, after = reports[j - 1], reports[j] if j < len(reports) else None
            dt = after[0] - last[0] if after else 0.0
            if after and after[4] is True and geo.distance_m(last[1], last[2], after[1], after[2]) > STANDING_NOISE_M + 0.5 * STANDING_START_MPS2 * dt * dt:
                stale += j - i - 1
                if after[0] - r[0] > STALE_UNKNOWN_S:
                    unknown.append((r[0], after[0]))
            else:
                kept.extend(reports[i + 1 : j])
        i = j
    return kept, stale, unknown


def _near_ground(reports, tau):
    """The leading ground reports of a run that lie within HOP_REACH_S of tau."""
    out = []
    for q in reports:
        if q[4] is not True or abs(q[0] - tau) > HOP_REACH_S:
            break
        out.append(q)
    return out


def _without_hops(reports):
    """Ground positions replaced by the median of their neighbours, and how many moved far.

    On the apron reported positions hop 50-200 m from one second to the next and back (reflections):
    no aircraft moves so. The median of a few reports on each side keeps every position of a
    straight track at any steady or changing speed (there it is the report itself) and sets the hops
    aside."""
    out, hops = [], 0
    for i, r in enumerate(reports):
        if r[4] is not True:
            out.append(r)
            continue
        # As many neighbours on each side, so a straight track keeps its positions where reports are
        # missing and at its ends.
        before = _near_ground(reversed(reports[max(0, i - HOP_NEIGHBOURS) : i]), r[0])
        after = _near_ground(reports[i + 1 : i + HOP_NEIGHBOURS + 1], r[0])
        k = min(len(before), len(after))
        near = before[:k] + [r] + after[:k]
        lat, lon = _median([q[1] for q in near]), _median([q[2] for q in near])
        if geo.distance_m(r[1], r[2], lat, lon) > HOP_COUNT_M:
            hops += 1
        out.append([r[0], lat, lon] + list(r[3:]))
    return out, hops


def erratic_share(reports):
    """The share of the steps between new ground positions at which the speed changes by more than
    ERRATIC_KT_PER_S; None with too few steps to tell.

    Taxiing, rolling and braking change speed by a few knots a second; positions that hop about an
    apron (ground-only flights seen through reflections) change it by a hundred."""
    ground = [r for r in reports if r[4] is True]
    fresh = ground[:1] + [b for a, b in zip(ground, ground[1:]) if a[1:3] != b[1:3]]
    steps = []
    for a, b in zip(fresh, fresh[1:]):
        dt = b[0] - a[0]
        if 0.0 < dt <= ERRATIC_STEP_S:
            steps.append((dt, geo.distance_m(a[1], a[2], b[1], b[2]) / dt / geo.METRES_PER_NM * 3600.0))
        else:
            steps.append(None)
    changes = [
        abs(b[1] - a[1]) / b[0] > ERRATIC_KT_PER_S for a, b in zip(steps, steps[1:]) if a is not None and b is not None
    ]
    if len(changes) < ERRATIC_MIN_STEPS:
        return None
    return sum(changes) / len(changes)


def without_glitches(reports, ground_cleaning=True):
    """The reports with glitches made harmless: (reports, glitches, stale repeats, hops, spans in
    which the reference is unknown).

    Recordings hold single reports at a cruise level in the middle of a taxi (36000 ft, even flagged
    airborne) and, on the ground, runs of positions kilometres off the track. An altitude glitch
    keeps its position, loses its altitude and takes the ground state of the reports around it; a
    position glitch on the ground is left out. With ground_cleaning the stale repeats and the hops
    of ground positions are set aside as well. None of them counts in the comparison (the program
    is still served every report as recorded)."""
    times = [r[0] for r in reports]
    cleaned, count = [], 0
    for r in reports:
        low = bisect.bisect_left(times, r[0] - JUMP_WINDOW_S)
        high = bisect.bisect_right(times, r[0] + JUMP_WINDOW_S)
        if r[4] is True:
            near = reports[low:high]
            lat, lon = _median([q[1] for q in near]), _median([q[2] for q in near])
            if geo.distance_m(r[1], r[2], lat, lon) > JUMP_GLITCH_M:
                count += 1
                continue
        if r[3] is None:
            cleaned.append(r)
            continue
        low = bisect.bisect_left(times, r[0] - GLITCH_WINDOW_S)
        high = bisect.bisect_right(times, r[0] + GLITCH_WINDOW_S)
        altitudes = [q[3] for q in reports[low:high] if q[3] is not None]
        if abs(r[3] - _median(altitudes)) <= GLITCH_FT:
            cleaned.append(r)
            continue
        count += 1
        ground = sum(1 for q in reports[low:high] if q[4] is True) * 2 > high - low
        cleaned.append([r[0], r[1], r[2], None, True if ground else r[4]] + list(r[5:]))
    if not ground_cleaning:
        return cleaned, count, 0, 0, []
    cleaned, stale, unknown = _without_stale_repeats(cleaned)
    cleaned, hops = _without_hops(cleaned)
    return cleaned, count, stale, hops, unknown


def robust_positions(reports):
    """Ground positions replaced by the median position of the ground reports within ROBUST_WINDOW_S,
    and how many moved farther than HOP_COUNT_M.

    The reference of a flight whose ground positions are no track (they hop about an apron): no
    replay can follow the hops, and none should; an aircraft standing there, or moving where most of
    its reports go, is near this median."""
    ground = [r for r in reports if r[4] is True]
    times = [r[0] for r in ground]
    out, moved = [], 0
    for r in reports:
        if r[4] is not True:
            out.append(r)
            continue
        near = ground[bisect.bisect_left(times, r[0] - ROBUST_WINDOW_S) : bisect.bisect_right(times, r[0] + ROBUST_WINDOW_S)]
        lat, lon = _median([q[1] for q in near]), _median([q[2] for q in near])
        if geo.distance_m(r[1], r[2], lat, lon) > HOP_COUNT_M:
            moved += 1
        out.append([r[0], lat, lon] + list(r[3:]))
    return out, moved


class RecordedFlight:
    """A flight's reports with the service emulator's interpolation between them."""

    def __init__(self, name, reports, user=None, range_nm=None, ground_centre=None, ground_reach_nm=5.0, ground_cleaning=True):
        self.name = name
        self.erratic = erratic_share(reports) if ground_cleaning else None
        if self.noisy:
            cleaned, self.glitches, self.stale, _, self.unknown = without_glitches(reports, ground_cleaning=False)
            self.reports, self.hops = robust_positions(cleaned)
        else:
            self.reports, self.glitches, self.stale, self.hops, self.unknown = without_glitches(reports, ground_cleaning)
        self.times = [r[0] for r in self.reports]
        self.user = user
        self.range_nm = range_nm
        self.ground_centre = ground_centre
        self.ground_reach_nm = ground_reach_nm

    @property
    def noisy(self):
        """Whether the recorded ground positions are no aircraft's track (they hop about): the flight is
        compared with their robust median (robust_positions) and held to limits of its own."""
        return self.erratic is not None and self.erratic >= ERRATIC_SHARE

    @property
    def first(self):
        return self.times[0]

    @property
    def last(self):
        return self.times[-1]

    def state(self, tau):
        """(lat, lon, alt, airborne) at tau, or None outside the reported time and where it is unknown."""
        if not self.reports or tau < self.times[0] or tau > self.times[-1]:
            return None
        if any(low < tau < high for low, high in self.unknown):
            return None
        i = bisect.bisect_right(self.times, tau)
        if i >= len(self.reports):
            r = self.reports[-1]
            return (r[1], r[2], r[3], r[4] is not True)
        a, b = self.reports[i - 1], self.reports[i]
        span = b[0] - a[0]
        f = (tau - a[0]) / span if span > 0 else 0.0
        lat = a[1] + (b[1] - a[1]) * f
        lon = a[2] + (b[2] - a[2]) * f
        if a[3] is not None and b[3] is not None:
            alt = a[3] + (b[3] - a[3]) * f
        else:
            alt = a[3] if f < 0.5 else b[3]
        ground = a[4] if f < 0.5 else b[4]
        return (lat, lon, alt, ground is not True)

    def unknown_span(self, tau):
        """The span (low, high) of a long stale run that holds tau, or None."""
        for low, high in self.unknown:
            if low < tau < high:
                return low, high
        return None

    def in_range(self, state):
        lat, lon, _, airborne = state
        if self.user and self.range_nm and geo.distance_nm(self.user[0], self.user[1], lat, lon) > self.range_nm:
            return False
        if not airborne and self.ground_centre:
            return geo.distance_nm(self.ground_centre[0], self.ground_centre[1], lat, lon) <= self.ground_reach_nm
        return True

    def airborne_between(self, low, high):
        """Whether any report in [low, high] says airborne."""
        i = bisect.bisect_left(self.times, low)
        while i < len(self.reports) and self.times[i] <= high:
            if self.reports[i][4] is not True:
                return True
            i += 1
        return False

    def largest_move(self, low, high):
        """The largest distance in metres of a report in [low, high] from the position at low."""
        start = self.state(max(low, self.first))
        if start is None:
            return 0.0
        best = 0.0
        i = bisect.bisect_left(self.times, low)
        while i < len(self.reports) and self.times[i] <= high:
            r = self.reports[i]
            best = max(best, geo.distance_m(start[0], start[1], r[1], r[2]))
            i += 1
        end = self.state(min(high, self.last))
        if end is not None:
            best = max(best, geo.distance_m(start[0], start[1], end[0], end[1]))
        return best


@dataclass
class ReplayPoint:
    tau: float
    lat: float
    lon: float
    alt: float
    on_ground: bool
    height: float


@dataclass
class FlightResult:
    name: str
    window: str = ""
    reported_s: float = 0.0
    shown_share: Optional[float] = None  # 0..1 of the reported time in range
    unsampled_share: float = 0.0  # share of that time the sampling did not reach
    delay: Optional[float] = None  # fitted; None when the replay moved too little
    delay_used: float = DELAY_NOMINAL_S  # the delay the flight was compared at
    ground: List[float] = field(default_factory=list)
    air: List[float] = field(default_factory=list)
    air_alt: List[float] = field(default_factory=list)
    anomalies: Dict[str, List[dict]] = field(default_factory=dict)
    duplicates: int = 0  # samples with more than one object of this name
    glitches: int = 0  # recorded glitches set aside
    stale: int = 0  # stale repeats of a ground position set aside
    hops: int = 0  # ground positions the median moved more than HOP_COUNT_M
    unknown_s: float = 0.0  # seconds of long stale runs, not compared
    erratic: Optional[float] = None  # share of erratic steps of the recorded ground positions
    noisy: bool = False  # its ground positions are no track: compared with their robust median

    @property
    def delay_off(self):
        """Whether the fitted delay lies farther than DELAY_TOLERANCE_S from the play-out delay."""
        return self.delay is not None and abs(self.delay - DELAY_NOMINAL_S) > DELAY_TOLERANCE_S

    def anomaly_count(self, kind=None):
        if kind:
            return len(self.anomalies.get(kind, []))
        return sum(len(v) for v in self.anomalies.values())


ANOMALY_KINDS = [
    ("liftoff", "lifts off with no airborne report within 30 s"),
    ("grounded", "on the ground > 20 s while reported airborne"),
    ("still", "stands still > 10 s while the reports move > 50 m"),
    ("absent", "absent > 10 s while reported and in range"),
    ("jump", "jumps > 100 m between two samples"),
]


def replay_tracks(samples):
    """name -> list of ReplayPoint, one per sample in which an object of that name exists.

    Several objects of one name in one sample: the first is taken; the count is kept apart."""
    tracks, duplicates = {}, {}
    for tau, objects in samples:
        for name, found in objects.items():
            if len(found) > 1:
                duplicates[name] = duplicates.get(name, 0) + 1
            lat, lon, alt, on_ground, height = found[0]
            tracks.setdefault(name, []).append(ReplayPoint(tau, lat, lon, alt, bool(on_ground), height))
    return tracks, duplicates


def _errors(points, flight, delay):
    out = []
    for p in points:
        s = flight.state(p.tau - delay)
        if s is not None:
            out.append((p, s, geo.distance_m(p.lat, p.lon, s[0], s[1])))
    return out


def _moving(points):
    """The points at which the replayed aircraft moves: only they tell the replay's timing, a
    standing aircraft matches the recording at any time the recording stood there."""
    out = []
    for a, b in zip(points, points[1:]):
        if 0.0 < b.tau - a.tau <= SAMPLE_GAP_S and geo.distance_m(a.lat, a.lon, b.lat, b.lon) / (b.tau - a.tau) > MOVING_MPS:
            out.append(b)
    return out


def fit_delay(points, flight):
    """The delay (s) at which the replay lies nearest the recording; None when too little of the
    replay moves to tell (a standing object matches any time the recording stood there), or when
    the recording's ground positions are no track (positions that hop about tell no time).

    Fitted on the moving part of the replay: the mean error, each error clipped, plus a tiny pull
    towards the nominal delay that settles ties."""
    if flight.noisy:
        return None
    basis = _moving(points)
    if len(basis) < MIN_MOVING_POINTS:
        return None
    coarse = basis[:: max(1, len(basis) // 400)]

    def cost(delay, subset):
        errors = _errors(subset, flight, delay)
        if len(errors) < max(3, len(subset) // 2):
            return None
        return sum(min(e, ERROR_CLIP_M) for _, _, e in errors) / len(errors) + 0.001 * abs(delay - DELAY_NOMINAL_S)

    def best_of(candidates, subset):
        best = None
        for d in candidates:
            c = cost(d, subset)
            if c is not None and (best is None or c < best[0]):
                best = (c, d)
        return best

    low, high = DELAY_RANGE_S
    best = best_of([low + i for i in range(int(high - low) + 1)], coarse)
    if best is None:
        return None
    fine = best_of([best[1] + 0.1 * i for i in range(-10, 11)], basis)
    return round((fine or best)[1], 1)


def _segments(points):
    """Runs of points with no gap longer than SAMPLE_GAP_S."""
    runs, current = [], []
    for p in points:
        if current and p.tau - current[-1].tau > SAMPLE_GAP_S:
            runs.append(current)
            current = []
        current.append(p)
    if current:
        runs.append(current)
    return runs


def _liftoffs(points, flight, delay):
    found = []
    for run in _segments(points):
        for i in range(1, len(run)):
            if not (run[i - 1].on_ground and not run[i].on_ground):
                continue
            j = i
            while j < len(run) and not run[j].on_ground:
                j += 1
            if run[j - 1].tau - run[i].tau < LIFTOFF_CONFIRM_S and j < len(run):
                continue
            t = run[i].tau - delay
            if not flight.airborne_between(t - LIFTOFF_REPORT_WINDOW_S, t + LIFTOFF_REPORT_WINDOW_S):
                found.append({"tau": round(run[i].tau, 1)})
    return found


def _grounded(points, flight, delay):
    found, start, last = [], None, None
    for run in _segments(points):
        for p in run + [None]:
            s = flight.state(p.tau - delay) if p else None
            bad = p is not None and p.on_ground and s is not None and s[3]
            if bad:
                start = p.tau if start is None else start
                last = p.tau
            elif start is not None:
                if last - start > GROUNDED_LIMIT_S:
                    found.append({"tau": round(start, 1), "seconds": round(last - start, 1)})
                start = None
    return found


def _still(points, flight, delay):
    found = []
    for run in _segments(points):
        i = 0
        while i < len(run):
            j = i
            while j + 1 < len(run) and geo.distance_m(run[i].lat, run[i].lon, run[j + 1].lat, run[j + 1].lon) <= STILL_RADIUS_M:
                j += 1
            seconds = run[j].tau - run[i].tau
            if seconds > STILL_LIMIT_S:
                moved = flight.largest_move(run[i].tau - delay, run[j].tau - delay)
                if moved > STILL_REPORT_MOVE_M:
                    found.append({"tau": round(run[i].tau, 1), "seconds": round(seconds, 1), "reports_moved_m": round(moved)})
            i = j + 1
    return found


def _expected_move(flight, low, high):
    """How far the reports move from low to high; inside a long stale run (where the position is
    unknown) the run's own average pace; None outside the reports."""
    sa, sb = flight.state(low), flight.state(high)
    if sa and sb:
        return geo.distance_m(sa[0], sa[1], sb[0], sb[1])
    span = flight.unknown_span(low) or flight.unknown_span(high)
    if span is None:
        return None
    start, end = flight.state(span[0]), flight.state(span[1])
    if not (start and end):
        return None
    return geo.distance_m(start[0], start[1], end[0], end[1]) * (high - low) / (span[1] - span[0])


def _jumps(points, flight, delay):
    found = []
    for run in _segments(points):
        for a, b in zip(run, run[1:]):
            expected = _expected_move(flight, a.tau - delay, b.tau - delay)
            if expected is None:
                continue  # outside the reports there is nothing to say how far it should move
            moved = geo.distance_m(a.lat, a.lon, b.lat, b.lon)
            if moved - expected > JUMP_LIMIT_M:
                found.append({"tau": round(b.tau, 1), "metres": round(moved), "reports_moved_m": round(expected)})
    return found


def _presence(sample_times, points, flight, delay):
    """Shown share of the reported time in range, the unsampled share, and the absences."""
    present = {p.tau for p in points}
    grid, t = [], flight.first
    while t <= flight.last + 1e-9:
        grid.append(t)
        t += 0.5
    considered = shown = unsampled = 0
    for r in grid:
        s = flight.state(r)
        if s is None or not flight.in_range(s):
            continue
        considered += 1
        g = r + delay
        i = bisect.bisect_left(sample_times, g)
        near = [sample_times[k] for k in (i - 1, i) if 0 <= k < len(sample_times) and abs(sample_times[k] - g) <= 1.0]
        if not near:
            unsampled += 1
        elif any(n in present for n in near):
            shown += 1
    absences, start, last = [], None, None
    for tau in sample_times:
        s = flight.state(tau - delay)
        considered_here = s is not None and flight.in_range(s)
        if considered_here and tau not in present:
            start = tau if start is None else start
            last = tau
        elif start is not None:
            if last - start > ABSENT_LIMIT_S:
                absences.append({"tau": round(start, 1), "seconds": round(last - start, 1)})
            start = None
    if start is not None and last - start > ABSENT_LIMIT_S:
        absences.append({"tau": round(start, 1), "seconds": round(last - start, 1)})
    share = shown / considered if considered else None
    return share, (unsampled / considered if considered else 0.0), considered * 0.5, absences


def analyse_flight(flight, points, sample_times, duplicates=0, window="", fallback_delay=DELAY_NOMINAL_S):
    """The comparison of one flight; without a delay of its own it is compared at fallback_delay."""
    result = FlightResult(
        name=flight.name,
        window=window,
        duplicates=duplicates,
        glitches=flight.glitches,
        stale=flight.stale,
        hops=flight.hops,
        erratic=flight.erratic,
        noisy=flight.noisy,
        unknown_s=sum(high - low for low, high in flight.unknown),
    )
    delay = fit_delay(points, flight)
    result.delay = delay
    used = delay if delay is not None else fallback_delay
    result.delay_used = used
    share, unsampled, reported, absences = _presence(sample_times, points, flight, used)
    result.shown_share = share if points else (0.0 if share is not None else None)
    result.unsampled_share = unsampled
    result.reported_s = reported
    for p, s, error in _errors(points, flight, used):
        if s[3]:
            result.air.append(error)
            if s[2] is not None:
                result.air_alt.append(abs(p.alt - s[2]))
        else:
            result.ground.append(error)
    result.anomalies = {
        "liftoff": _liftoffs(points, flight, used),
        "grounded": _grounded(points, flight, used),
        "still": _still(points, flight, used),
        "absent": absences,
        "jump": _jumps(points, flight, used),
    }
    return result


def analyse(flights, samples, windows=None):
    """FlightResults for every flight, in the order given.

    Every flight passes the same pipeline, so a flight whose replay moves too little to fit a delay
    of its own is compared at the median of the others' delays (the nominal delay when none has one)."""
    tracks, duplicates = replay_tracks(samples)
    sample_times = [tau for tau, _ in samples]
    windows = windows or {}
    fitted = [d for d in (fit_delay(tracks.get(f.name, []), f) for f in flights) if d is not None]
    fallback = geo.percentile(fitted, 50) if fitted else DELAY_NOMINAL_S
    return [
        analyse_flight(f, tracks.get(f.name, []), sample_times, duplicates.get(f.name, 0), windows.get(f.name, ""), fallback)
        for f in flights
    ]


# ---- Tables and checks ----


def _stats(values):
    if not values:
        return (0, None, None, None)
    return (len(values), geo.percentile(values, 50), geo.percentile(values, 95), max(values))


def _num(value, digits=0):
    if value is None:
        return "-"
    return f"{value:.{digits}f}"


def summary(results):
    """Pooled figures of every flight (those whose ground positions are no track against their robust
    reference), and the ground figures of the flights whose positions are a track apart."""
    air = [e for r in results for e in r.air]
    shares = [r.shown_share for r in results if r.shown_share is not None]
    return {
        "flights": len(results),
        "min_shown_share": min(shares) if shares else None,
        "ground": _stats([e for r in results for e in r.ground]),
        "ground_tracks": _stats([e for r in results if not r.noisy for e in r.ground]),
        "not_tracks": [r.name for r in results if r.noisy],
        "air": _stats(air),
        "anomalies": {kind: sum(r.anomaly_count(kind) for r in results) for kind, _ in ANOMALY_KINDS},
    }


def format_table(results, title=""):
    head = (
        f"{'flight':<9} {'window':<12} {'rep s':>5} {'shown':>6} {'delay':>6} | "
        f"{'gnd n':>5} {'med':>5} {'p95':>6} {'max':>6} | {'air n':>5} {'med':>5} {'p95':>6} {'max':>6} {'altmed':>6} | "
        f"{'lift':>4} {'gnd20':>5} {'still':>5} {'abs10':>5} {'jump':>4}"
    )
    lines = []
    if title:
        lines.append(title)
    lines.append(head)
    lines.append("-" * len(head))

    def row(name, window, reported, share, delay, ground, air, alt, counts, borrowed=False, off=False):
        g, a = _stats(ground), _stats(air)
        delay_text = _num(delay, 1) + ("*" if borrowed else "") + ("!" if off else "")
        return (
            f"{name:<9} {window:<12} {_num(reported):>5} {(_num(share * 100, 1) + '%') if share is not None else '-':>6} {delay_text:>6} | "
            f"{g[0]:>5} {_num(g[1]):>5} {_num(g[2]):>6} {_num(g[3]):>6} | "
            f"{a[0]:>5} {_num(a[1]):>5} {_num(a[2]):>6} {_num(a[3]):>6} {_num(geo.percentile(alt, 50)):>6} | "
            + " ".join(f"{counts[k]:>{w}}" for k, w in zip([k for k, _ in ANOMALY_KINDS], (4, 5, 5, 5, 4)))
        )

    for r in results:
        counts = {kind: r.anomaly_count(kind) for kind, _ in ANOMALY_KINDS}
        delay = r.delay if r.delay is not None else r.delay_used
        lines.append(row(r.name, r.window, r.reported_s, r.shown_share, delay, r.ground, r.air, r.air_alt, counts, r.delay is None, r.delay_off))
    lines.append("-" * len(head))
    total = summary(results)
    pooled = [("all", results)]
    if total["not_tracks"]:
        # For comparison: the flights whose ground positions are a track.
        pooled.append(("tracks", [r for r in results if not r.noisy]))  # what the ground limits hold
    for name, chosen in pooled:
        lines.append(
            row(
                name,
                f"{len(chosen)} flights",
                sum(r.reported_s for r in chosen),
                total["min_shown_share"],
                None,
                [e for r in chosen for e in r.ground],
                [e for r in chosen for e in r.air],
                [e for r in chosen for e in r.air_alt],
                total["anomalies"],
            )
        )
    lines.append("")
    lines.append(
        "rep s: reported seconds in range; shown: share of them with the aircraft in the simulator (the 'all' row: the "
        "lowest); delay: fitted, s (*: too little of the replay moved, compared at the others' median; !: more than "
        f"{DELAY_TOLERANCE_S:.0f} s from the play-out delay of {DELAY_NOMINAL_S:.0f} s); errors in metres (altmed: median altitude error in the air, ft), ground/air as the "
        "reports say; anomaly counts: " + "; ".join(f"{k}: {text}" for k, text in ANOMALY_KINDS)
    )
    notes = []
    for r in results:
        if r.unsampled_share > 0.01:
            notes.append(f"{r.name}: {r.unsampled_share * 100:.0f}% of the reported time was not sampled (run too short?)")
        if r.glitches or r.stale or r.hops:
            notes.append(
                f"{r.name}: set aside from the comparison (the program is served every report as recorded): "
                f"{r.glitches} recorded glitches, {r.stale} stale repeats of a ground position, {r.hops} ground positions hopping"
                + (f", {r.unknown_s:.0f} s of stale runs longer than {STALE_UNKNOWN_S:.0f} s" if r.unknown_s else "")
            )
        if r.noisy:
            notes.append(
                f"{r.name}: its recorded ground positions are no aircraft's track ({r.erratic * 100:.0f}% of their steps change speed by "
                f"more than {ERRATIC_KT_PER_S:.0f} kt in a second): compared on the ground with the median position of the reports "
                f"{2 * ROBUST_WINDOW_S:.0f} s around, held to limits of its own, and left out of the 'tracks' row"
            )
        if r.delay_off:
            notes.append(
                f"{r.name}: fitted delay {r.delay:.1f} s, more than {DELAY_TOLERANCE_S:.0f} s from the play-out delay of "
                f"{DELAY_NOMINAL_S:.0f} s"
            )
        if r.duplicates:
            notes.append(f"{r.name}: {r.duplicates} samples held more than one object of this name")
    lines.extend(notes)
    return "\n".join(lines)


@dataclass
class Limits:
    min_shown: Optional[float] = None  # percent
    ground_median: Optional[float] = None
    ground_p95: Optional[float] = None
    air_median: Optional[float] = None
    air_p95: Optional[float] = None
    anomalies: Optional[int] = None  # most anomalies allowed (all kinds together)
    delay: Optional[float] = None  # most seconds a flight's fitted delay may lie from the play-out delay
    noisy_ground_median: Optional[float] = None  # each flight whose ground positions are no track, against
    noisy_ground_p95: Optional[float] = None  # ... their robust median
    # The most 'still' anomalies of each such flight: its robust reference moves with the bulk of its
    # scattered reports while an aircraft that does not dance after them stands. With it set, those
    # stills count against this limit instead of the anomalies limit.
    noisy_still: Optional[int] = None


def check(results, limits):
    """Failures as texts; empty when every limit holds."""
    failures = []
    total = summary(results)
    if limits.min_shown is not None:
        for r in results:
            if r.shown_share is None or r.shown_share * 100 < limits.min_shown:
                failures.append(f"{r.name} shown {_num((r.shown_share or 0) * 100, 1)}% < {limits.min_shown}%")
    if limits.delay is not None:
        for r in results:
            if r.delay is not None and abs(r.delay - DELAY_NOMINAL_S) > limits.delay:
                failures.append(f"{r.name} delay {r.delay:.1f} s, more than {limits.delay} s from {DELAY_NOMINAL_S:.0f} s")
    for r in results:
        stats = _stats(r.ground)
        if not r.noisy or stats[0] == 0:
            continue
        if limits.noisy_ground_median is not None and stats[1] > limits.noisy_ground_median:
            failures.append(f"{r.name} (no track) ground median error {stats[1]:.0f} m > {limits.noisy_ground_median} m")
        if limits.noisy_ground_p95 is not None and stats[2] > limits.noisy_ground_p95:
            failures.append(f"{r.name} (no track) ground 95th percentile error {stats[2]:.0f} m > {limits.noisy_ground_p95} m")
    # The ground limits hold the flights whose ground positions are a track; the others have
    # limits of their own (below).
    for name, stats, med, p95 in (
        ("ground", total["ground_tracks"], limits.ground_median, limits.ground_p95),
        ("air", total["air"], limits.air_median, limits.air_p95),
    ):
        if med is not None and stats[1] is not None and stats[1] > med:
            failures.append(f"{name} median error {stats[1]:.0f} m > {med} m")
        if p95 is not None and stats[2] is not None and stats[2] > p95:
            failures.append(f"{name} 95th percentile error {stats[2]:.0f} m > {p95} m")
    counts = dict(total["anomalies"])
    if limits.noisy_still is not None:
        for r in results:
            if not r.noisy:
                continue
            still = r.anomaly_count("still")
            counts["still"] -= still
            if still > limits.noisy_still:
                failures.append(f"{r.name} (no track) {still} still > {limits.noisy_still}")
    if limits.anomalies is not None:
        count = sum(counts.values())
        if count > limits.anomalies:
            failures.append(
                f"{count} anomalies > {limits.anomalies} ("
                + ", ".join(f"{k} {v}" for k, v in counts.items() if v)
                + ")"
            )
    return failures


def results_json(results):
    out = []
    for r in results:
        g, a = _stats(r.ground), _stats(r.air)
        out.append(
            {
                "flight": r.name,
                "window": r.window,
                "reported_s": r.reported_s,
                "shown_share": r.shown_share,
                "unsampled_share": r.unsampled_share,
                "delay_s": r.delay,
                "delay_used_s": r.delay_used,
                "ground": {"n": g[0], "median_m": g[1], "p95_m": g[2], "max_m": g[3]},
                "air": {"n": a[0], "median_m": a[1], "p95_m": a[2], "max_m": a[3], "alt_median_ft": geo.percentile(r.air_alt, 50)},
                "anomalies": r.anomalies,
                "duplicates": r.duplicates,
                "glitches": r.glitches,
                "stale": r.stale,
                "hops": r.hops,
                "erratic_share": r.erratic,
                "noisy": r.noisy,
                "delay_off": r.delay_off,
                "unknown_s": r.unknown_s,
            }
        )
    return out

// Where an aircraft's reports put it on the ground, report by report: the
// last report taken, the latest position it can have reached (taken or
// not), and positions beyond its reach.
//
// Surface reports are noisy in two ways the samples must not follow. Feeds
// repeat the last ground position until they have a newer one, so a taxiing
// aircraft seems to stand and then to jump ahead: the repeats were stale,
// and the aircraft rolled on all along. And on an apron the positions hop
// 50-200 m from one second to the next and back (reflections), or glitch
// kilometres away: a standing aircraft would dance. Both show as a position
// that the aircraft, standing or taxiing at its last speed, cannot have
// reached since it was last reported where it is, even at the acceleration
// of a take-off. One such position is not flown to: the next reports tell a
// hop from a move. A run of them that moves on together, each farther away
// from where the aircraft stood and one way, is a move, and so is one that
// stays at a new place for half a minute with no report back where the
// aircraft was: the feed's repeats were stale, or it lost the aircraft on
// its way, and the aircraft goes on from the run's first report. An
// aircraft whose runs come to nothing again and again is seen through
// reflections (it hops): its moves need longer runs, and its positions tell
// no speed (no take-off roll starts from them).
#include "core/geodesy.h"
#include "core/numeric.h"
#include "traffic/intake/intake.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/motion.h"
#include "traffic/traffic.h"

#include <algorithm>
#include <cmath>

namespace {

// An aircraft that was reported at a position is at most twice the noise
// (g_positionNoiseNm), its speed and a start at an airliner's take-off
// acceleration away from it t seconds later (nm per second squared;
// 2 m/s2). Once the reports hop, a start is judged so over at most
// kStartSeconds: a farther move shows in the reports that follow it (a run),
// and hops that go on for long would otherwise all come within reach.
// (After a gap in the reports the aircraft may be anywhere it can have got
// to.)
constexpr double kStandingStartNmPerS2 = 2.0 * g_nmPerMetre;
constexpr double kStartSeconds = 5.0;
// A taxiing aircraft keeps below this (knots): a faster one (a roll, flagged
// or not) is left to the speed tests while it goes on straight, turning at
// most kRollTurnDegrees from one step to the next.
constexpr double kTaxiKt = 30.0;
constexpr double kRollTurnDegrees = 30.0;
// From one step to the next an aircraft's pace changes by less than this
// (knots; a take-off gains 8 kt in 2 s, the noise of the positions adds about
// 10): a larger leap from or to a taxi's pace is a hop's.
constexpr double kLeapKt = 25.0;
// Repeats of a position the aircraft came to slower than kMovingKt are a
// real stop. Otherwise they were stale when the report after them lies on
// the aircraft's way (at most kStaleTurnDegrees off it) at about the pace it
// came at (no faster than g_staleSpeedKt more, no slower than kStaleSlowest
// of it: a position much nearer is a feed's between the stop and the next,
// standing for no time); kStopCatchUps reports after the repeats are judged
// so, as the first may be that position between.
constexpr double kMovingKt = 5.0;
constexpr double kStaleTurnDegrees = 90.0;
constexpr double kStaleSlowest = 1.0 / 3.0;
constexpr int kStopCatchUps = 2;
// The positions of a run that moves on keep to this side of the bearing of
// its first from where the aircraft stood (degrees): hops scatter about. A
// run shows a move with kRunSteps steps, each farther on than the last,
// over kRunSeconds (hops that come back rarely stay away that long), or a
// new place with kRunReports reports over kRunStaySeconds (hops about a
// stand stay a few seconds, now and then twenty). An aircraft whose runs of
// hops come to nothing again and again (kHoppingReports of them, none
// kHoppingSeconds after the one before) is seen through reflections: by
// chance its hops line up now and then, and a move needs kHoppingRunSteps
// steps over kHoppingRunSeconds.
constexpr double kRunSpreadDegrees = 45.0;
constexpr int kRunSteps = 2;
constexpr double kRunSeconds = 3.0;
constexpr int kRunReports = 3;
constexpr double kRunStaySeconds = 30.0;
constexpr int kHoppingReports = 3;
constexpr double kHoppingSeconds = 60.0;
constexpr int kHoppingRunSteps = 4;
constexpr double kHoppingRunSeconds = 8.0;
constexpr double kSecondsPerHour = 3600.0;

bool lf_atLastReport(const LiveAircraft& aircraft, double latitude, double longitude) {
    return latitude == aircraft.lastReportLatitude && longitude == aircraft.lastReportLongitude;
}

bool lf_atSeen(const LiveAircraft& aircraft, double latitude, double longitude) {
    return latitude == aircraft.seenLatitude && longitude == aircraft.seenLongitude;
}

double lf_fromSeenNm(const LiveAircraft& aircraft, double latitude, double longitude) {
    return gf_distanceNm(aircraft.seenLatitude, aircraft.seenLongitude, latitude, longitude);
}

// A ground report within the noise of the latest position says the aircraft
// is still there, as a repeat does (jitter, or a feed's position between two
// of its own).
bool lf_stillThere(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    return !record.airborne && !aircraft.lastReportAirborne &&
           lf_fromSeenNm(aircraft, record.lat, record.lon) <= g_positionNoiseNm;
}

// How fast the aircraft moves on the ground as far as its positions tell
// (knots): its pace on the last two steps to its latest position, the
// slower (a single hop taken is no speed) or the faster (a roll whose feed
// stalls keeps its pace); else the last report's speed (a first report's
// own), else 0.
double lf_paceKt(const LiveAircraft& aircraft, bool faster) {
    if (!aircraft.seenSpeedKnown)
        return aircraft.lastReportSpeedKnown ? aircraft.lastReportSpeed : 0.0;
    if (!aircraft.seenSpeedBeforeKnown)
        return aircraft.seenSpeed;
    return faster ? std::max(aircraft.seenSpeed, aircraft.seenSpeedBefore)
                  : std::min(aircraft.seenSpeed, aircraft.seenSpeedBefore);
}

// Faster than a taxi over the last steps, and straight on: a roll (its feed
// may stall for a step). Hops that went fast leap about.
bool lf_rolling(const LiveAircraft& aircraft) {
    if (!(lf_paceKt(aircraft, true) > kTaxiKt))
        return false;
    if (!aircraft.seenSpeedKnown || !aircraft.seenSpeedBeforeKnown)
        return true;
    return std::fabs(gf_angleDifference(aircraft.seenBearing, aircraft.seenBearingBefore)) *
               g_degreesPerRadian <=
           kRollTurnDegrees;
}

bool lf_hopping(const LiveAircraft& aircraft, double time) {
    return aircraft.hops >= kHoppingReports && time - aircraft.lastHopTime <= kHoppingSeconds;
}

bool lf_atStand(const LiveAircraft& aircraft) {
    return aircraft.phase == PHASE_PARKED || aircraft.phase == PHASE_TAXI_TO_STAND ||
           aircraft.phase == PHASE_PUSH_BACK || aircraft.phase == PHASE_PUSH_BACK_DONE;
}

// The positions of an aircraft that stands or taxis are judged, parked at a
// stand or on its way, and before it is shown while all its reports were on
// the ground, and those of one whose hops come to nothing again and again,
// however fast its hops took it. A rolling one's are left to the rolls' own
// tests (its positions stall and catch up), a faster or flying one's (or
// one just landed) to the speed tests, and a helicopter's to nothing.
bool lf_judgesHops(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (record.airborne || aircraft.lastReportAirborne || aircraft.samples.empty() ||
        (aircraft.state == AI_IN_SIM && !aircraft.onGround) || aircraft.takeOffRoll || aircraft.landingRoll ||
        aircraft.category == CATEGORY_ROTORCRAFT)
        return false;
    if (aircraft.phase == PHASE_NEW &&
        std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                    [](const TrafficSample& sample) { return sample.airborne; }))
        return false;
    return !lf_rolling(aircraft) || lf_hopping(aircraft, record.time);
}

// Going on at its pace to its latest position, or starting off at a
// take-off's acceleration, since it was last reported there.
bool lf_canReach(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    const double since = std::max(record.time - aircraft.repeatedUntil, 0.0);
    const double start = aircraft.runOpen ? std::min(since, kStartSeconds) : since;
    const double speedKt = lf_paceKt(aircraft, false);
    const double reach = 2.0 * g_positionNoiseNm + speedKt / kSecondsPerHour * since +
                         0.5 * kStandingStartNmPerS2 * start * start;
    return lf_fromSeenNm(aircraft, record.lat, record.lon) <= reach;
}

// A report beyond reach that carries on a run of them: no nearer to where
// the aircraft stood than the farthest of the run (the positions do not
// come back), on the side of the run's first (they do not scatter), no
// glitch (no aircraft on the ground gets there from where it stood so
// fast), and from a stand on at a taxi's pace at most.
// A report farther on than the farthest is a step. The run moved on
// together with enough steps over enough time, or stayed long enough.
enum class RunStep { Breaks, Holds, MovesOn };

RunStep lf_runStep(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (!aircraft.runOpen)
        return RunStep::Breaks;
    const LatLon seen{aircraft.seenLatitude, aircraft.seenLongitude};
    const LatLon here{record.lat, record.lon};
    const LatLon first{aircraft.runLatitude, aircraft.runLongitude};
    const LatLon farthest{aircraft.runLastLatitude, aircraft.runLastLongitude};
    const double spread =
        std::fabs(gf_angleDifference(gf_initialBearing(seen, first), gf_initialBearing(seen, here)));
    const double glitchReach =
        g_positionNoiseNm + g_fastestOnGroundKt / kSecondsPerHour * (record.time - aircraft.repeatedUntil);
    const double away = gf_distanceNm(seen, here);
    const double reached = gf_distanceNm(seen, farthest);
    if (away < reached - g_positionNoiseNm || spread * g_degreesPerRadian > kRunSpreadDegrees ||
        away > glitchReach)
        return RunStep::Breaks;
    if (lf_atStand(aircraft) && away > reached) {
        const double seconds = record.time - aircraft.runLastSince;
        if (!(seconds > 0.0) ||
            gf_distanceNm(farthest, here) > 2.0 * g_positionNoiseNm + kTaxiKt / kSecondsPerHour * seconds)
            return RunStep::Breaks;
    }
    const int steps = aircraft.runSteps + (away > reached ? 1 : 0);
    const double lasted = record.time - aircraft.runSince;
    const bool hopping = lf_hopping(aircraft, record.time);
    const bool movedOn = hopping ? steps >= kHoppingRunSteps && lasted >= kHoppingRunSeconds
                                 : steps >= kRunSteps && lasted >= kRunSeconds;
    const bool stayed = aircraft.runReports + 1 >= kRunReports && lasted >= kRunStaySeconds;
    return movedOn || stayed ? RunStep::MovesOn : RunStep::Holds;
}

// Runs of hops that came to nothing and paces that leapt, again and again,
// make the aircraft one that hops (kHoppingReports of them, none
// kHoppingSeconds after the one before).
void lf_countHop(LiveAircraft& aircraft, double time) {
    aircraft.hops = time - aircraft.lastHopTime > kHoppingSeconds ? 1 : aircraft.hops + 1;
    aircraft.lastHopTime = time;
}

// A run of hops ends, moved on or not.
void lf_closeRun(LiveAircraft& aircraft, const LiveTrafficRecord& record, bool movedOn) {
    if (aircraft.runOpen && !movedOn)
        lf_countHop(aircraft, record.time);
    aircraft.runOpen = false;
}

void lf_runFrom(LiveAircraft& aircraft, const LiveTrafficRecord& record, bool first) {
    const LatLon seen{aircraft.seenLatitude, aircraft.seenLongitude};
    const LatLon farthest{aircraft.runLastLatitude, aircraft.runLastLongitude};
    if (first) {
        aircraft.runLatitude = record.lat;
        aircraft.runLongitude = record.lon;
        aircraft.runSince = record.time;
        aircraft.runDueTick = record.dueTick;
        aircraft.runReports = 0;
        aircraft.runSteps = 0;
    } else if (gf_distanceNm(seen, LatLon{record.lat, record.lon}) > gf_distanceNm(seen, farthest)) {
        ++aircraft.runSteps;
    } else {
        ++aircraft.runReports;
        return;
    }
    aircraft.runLastLatitude = record.lat;
    aircraft.runLastLongitude = record.lon;
    aircraft.runLastSince = record.time;
    ++aircraft.runReports;
    aircraft.runOpen = true;
}

} // namespace

bool lf_leavesStaleRepeats(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    // Only a taxi's repeats can be stale: an aircraft that came to the
    // repeated position standing, or at an unknown speed, stood there.
    const double paceBefore = aircraft.stopSpeedKnown ? aircraft.stopSpeed : 0.0;
    if (record.airborne || aircraft.lastReportAirborne || !aircraft.stopCurrent || paceBefore < kMovingKt ||
        lf_atSeen(aircraft, record.lat, record.lon) || lf_stillThere(aircraft, record))
        return false;
    const double since = record.time - aircraft.stopUntil;
    const double distance =
        gf_distanceNm(aircraft.stopLatitude, aircraft.stopLongitude, record.lat, record.lon);
    if (distance <= 2.0 * g_positionNoiseNm + 0.5 * kStandingStartNmPerS2 * since * since)
        return false;
    // Rolled on all along, about as fast as it went before the repeats and
    // on its way (at most a right-angled turn): a position farther still, or
    // back, is a glitch or a hop, however long the stop was; one much nearer
    // is a feed's position between the stop and the next (it stands for no
    // time).
    const double progressKt = distance / (record.time - aircraft.stopSince) * kSecondsPerHour;
    const double turn = gf_angleDifference(
        aircraft.stopBearing, gf_initialBearing(LatLon{aircraft.stopLatitude, aircraft.stopLongitude},
                                                LatLon{record.lat, record.lon}));
    return progressKt <= paceBefore + g_staleSpeedKt && progressKt >= kStaleSlowest * paceBefore &&
           std::fabs(turn) * g_degreesPerRadian <= kStaleTurnDegrees;
}

GroundMove lf_judgeGroundMove(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (lf_leavesStaleRepeats(aircraft, record)) {
        lf_closeRun(aircraft, record, false);
        return GroundMove::Stale;
    }
    if (!lf_judgesHops(aircraft, record) || lf_stillThere(aircraft, record) ||
        lf_canReach(aircraft, record)) {
        lf_closeRun(aircraft, record, false);
        return GroundMove::Reached;
    }
    switch (lf_runStep(aircraft, record)) {
    case RunStep::MovesOn:
        lf_closeRun(aircraft, record, true);
        aircraft.runTaken = true;
        aircraft.runTakenDueTick = record.dueTick;
        return GroundMove::RunMovedOn;
    case RunStep::Holds:
        lf_runFrom(aircraft, record, false);
        return GroundMove::Hop;
    case RunStep::Breaks:
        break;
    }
    lf_closeRun(aircraft, record, false);
    lf_runFrom(aircraft, record, true);
    return GroundMove::Hop;
}

namespace {

// The record as if reported at a remembered position: its time, due tick
// and speed, the speed one taken from positions, with no track.
LiveTrafficRecord lf_recordAt(LiveTrafficRecord record, double lat, double lon, double time,
                              std::int64_t dueTick, double groundSpeed, bool groundSpeedKnown) {
    record.lat = lat;
    record.lon = lon;
    record.time = time;
    record.dueTick = static_cast<std::uint32_t>(dueTick);
    record.groundSpeed = groundSpeed;
    record.groundSpeedKnown = groundSpeedKnown;
    record.speedFromPositions = true;
    record.trackKnown = false;
    record.stationary = false;
    return record;
}

} // namespace

LiveTrafficRecord gf_stopRecord(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (aircraft.stopCurrent)
        return lf_recordAt(record, aircraft.stopLatitude, aircraft.stopLongitude, aircraft.stopSince,
                           aircraft.stopDueTick, aircraft.stopSpeed, aircraft.stopSpeedKnown);
    return lf_recordAt(record, aircraft.lastReportLatitude, aircraft.lastReportLongitude,
                       aircraft.positionSince, aircraft.positionDueTick, aircraft.speedBeforeRepeats, true);
}

LiveTrafficRecord gf_seenRecord(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    return lf_recordAt(record, aircraft.seenLatitude, aircraft.seenLongitude, aircraft.seenSince,
                       aircraft.seenDueTick, aircraft.seenSpeed, aircraft.seenSpeedKnown);
}

void gf_backToStop(LiveAircraft& aircraft) {
    if (!aircraft.stopCurrent)
        return;
    aircraft.seenLatitude = aircraft.stopLatitude;
    aircraft.seenLongitude = aircraft.stopLongitude;
    aircraft.seenSince = aircraft.stopSince;
    aircraft.seenDueTick = aircraft.stopDueTick;
    aircraft.repeatedUntil = aircraft.stopUntil;
    aircraft.seenSpeed = aircraft.stopSpeed;
    aircraft.seenSpeedKnown = aircraft.stopSpeedKnown;
    // It went on from there. The report after the repeats may itself have
    // been the feed's position between the stop and the next: the report
    // after it is judged from the stop once more, and no more.
    aircraft.stopCurrent = ++aircraft.stopCatchUps < kStopCatchUps;
}

bool gf_hopsAgainAndAgain(const LiveAircraft& aircraft) {
    return lf_hopping(aircraft, aircraft.lastTime);
}

LiveTrafficRecord gf_runFirstRecord(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    LiveTrafficRecord first = record;
    first.lat = aircraft.runLatitude;
    first.lon = aircraft.runLongitude;
    first.time = aircraft.runSince;
    first.dueTick = aircraft.runDueTick;
    return first;
}

void gf_noteReportedPosition(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (lf_atSeen(aircraft, record.lat, record.lon) || lf_stillThere(aircraft, record)) {
        if (record.airborne)
            return;
        // The feed repeats it: the latest stop, stale or not.
        aircraft.repeatedUntil = std::max(aircraft.repeatedUntil, record.time);
        aircraft.stopCurrent = true;
        aircraft.stopCatchUps = 0;
        aircraft.stopLatitude = aircraft.seenLatitude;
        aircraft.stopLongitude = aircraft.seenLongitude;
        aircraft.stopSince = aircraft.seenSince;
        aircraft.stopUntil = aircraft.repeatedUntil;
        aircraft.stopDueTick = aircraft.seenDueTick;
        aircraft.stopSpeed = aircraft.seenSpeed;
        aircraft.stopSpeedKnown = aircraft.seenSpeedKnown;
        aircraft.stopBearing = aircraft.seenBearing;
        return;
    }
    // One position after the stop may be the feed's between it and the
    // next; a second one is no more.
    aircraft.stopCurrent = aircraft.stopCurrent && aircraft.seenLatitude == aircraft.stopLatitude &&
                           aircraft.seenLongitude == aircraft.stopLongitude && !record.airborne;
    // The pace on the way there from the position before, since that was
    // first reported: after stale repeats of it, that of the whole run;
    // after a stop there, slow (a start is judged by its acceleration). A
    // speed from one step of noisy positions says little. Unknown after one
    // in the air: the speed tests there judge.
    const double seconds = record.time - aircraft.seenSince;
    const double paceKt = lf_fromSeenNm(aircraft, record.lat, record.lon) / seconds * kSecondsPerHour;
    aircraft.seenSpeedBefore = aircraft.seenSpeed;
    aircraft.seenSpeedBeforeKnown = aircraft.seenSpeedKnown;
    aircraft.seenBearingBefore = aircraft.seenBearing;
    aircraft.seenBearing = gf_initialBearing(LatLon{aircraft.seenLatitude, aircraft.seenLongitude},
                                             LatLon{record.lat, record.lon});
    aircraft.seenSpeedKnown =
        !record.airborne && !aircraft.lastReportAirborne && seconds > 0.0 && paceKt < g_fastestOnGroundKt;
    aircraft.seenSpeed = aircraft.seenSpeedKnown ? paceKt : 0.0;
    // A pace that leaps from a taxi's, or to one, is a hop's, taken or not
    // (a roll's pace changes fast too, when its feed stalls, but stays a
    // roll's).
    if (aircraft.seenSpeedKnown && aircraft.seenSpeedBeforeKnown &&
        std::fabs(aircraft.seenSpeed - aircraft.seenSpeedBefore) > kLeapKt &&
        std::min(aircraft.seenSpeed, aircraft.seenSpeedBefore) <= kTaxiKt)
        lf_countHop(aircraft, record.time);
    aircraft.seenLatitude = record.lat;
    aircraft.seenLongitude = record.lon;
    aircraft.seenSince = record.time;
    aircraft.seenDueTick = static_cast<std::int32_t>(record.dueTick);
    aircraft.repeatedUntil = record.time;
}

void gf_noteReport(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    // The first report of an aircraft may have had no speed or track; the
    // second tells them.
    if (aircraft.samples.size() == 1 && aircraft.phase == PHASE_NEW) {
        TrafficSample& first = aircraft.samples.front();
        // A first report read as airborne for want of a speed, followed by
        // one on the ground reached at a taxi's pace, was on the ground.
        if (first.airborne && !first.groundSpeedKnown && !record.airborne &&
            record.groundSpeed < g_flyingKt) {
            first.altitude = 0.0;
            first.airborne = false;
            first.rollValid = false;
        }
        if (!first.groundSpeedKnown && record.groundSpeedKnown) {
            first.groundSpeed = record.groundSpeed;
            first.groundSpeedKnown = true;
        }
        if (!first.trackKnown && record.trackKnown) {
            first.track = record.track;
            first.trackKnown = true;
        }
    }
    if (!lf_atLastReport(aircraft, record.lat, record.lon)) {
        // A position accepted only on a later repeat was there since it was
        // first reported, and reached at the speed of the way there (the
        // record's own, over the repeats too, is too slow).
        const bool seen = lf_atSeen(aircraft, record.lat, record.lon) || lf_stillThere(aircraft, record);
        aircraft.positionSince = seen ? std::min(aircraft.seenSince, record.time) : record.time;
        aircraft.positionDueTick =
            seen ? std::min(aircraft.seenDueTick, static_cast<std::int32_t>(record.dueTick))
                 : static_cast<std::int32_t>(record.dueTick);
        aircraft.speedBeforeRepeats =
            seen && aircraft.seenSpeedKnown ? aircraft.seenSpeed : record.groundSpeed;
    }
    aircraft.lastTime = record.time;
    aircraft.lastReportLatitude = record.lat;
    aircraft.lastReportLongitude = record.lon;
    aircraft.lastReportSpeed = record.groundSpeed;
    aircraft.lastReportSpeedKnown = record.groundSpeedKnown;
    aircraft.lastReportTrack = record.track;
    aircraft.lastReportTrackKnown = record.trackKnown;
    aircraft.lastReportAirborne = record.airborne;
}

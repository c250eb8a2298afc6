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
// hop from a move. A run of them that moves on together, away from where
// the aircraft stood, is a move: the feed's repeats were stale, and the
// aircraft goes on from the run's first report as it does after stale
// repeats.
#include "core/geodesy.h"
#include "core/numeric.h"
#include "traffic/flight_phases.h"
#include "traffic/intake.h"
#include "traffic/motion.h"
#include "traffic/traffic.h"

#include <algorithm>
#include <cmath>

namespace {

// The noise of a reported position (nm; 10 m): a report this near the
// latest position says the aircraft is still there. An aircraft that was
// reported there is at most twice the noise, its speed and a start at an
// airliner's take-off acceleration away from it t seconds later (nm per
// second squared; 2 m/s2).
constexpr double kStandingNoiseNm = 0.005399568034557235;
constexpr double kStandingStartNmPerS2 = 0.0010799136069114472;
// A taxiing aircraft keeps below this (knots): a faster speed the positions
// gave on the ground, out of a roll, is a hop's.
constexpr double kTaxiKt = 30.0;
// The positions of a run that moves on keep to this side of the bearing of
// its first from where the aircraft stood (degrees): hops scatter about. A
// run shows a move with this many reports over this many seconds (hops
// that come back rarely stay away that long).
constexpr double kRunSpreadDegrees = 45.0;
// A taxi slower than this stood (knots).
constexpr double kMovingKt = 5.0;
constexpr int kRunReports = 3;
constexpr double kRunSeconds = 3.0;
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
           lf_fromSeenNm(aircraft, record.lat, record.lon) <= kStandingNoiseNm;
}

// The taxi speed the aircraft reached its latest position with; a faster
// step is a hop's, and says nothing of a speed (knots).
double lf_seenTaxiKt(const LiveAircraft& aircraft) {
    return aircraft.seenSpeedKnown && aircraft.seenSpeed <= kTaxiKt ? aircraft.seenSpeed : 0.0;
}

// The positions of an aircraft that stands are judged: parked at a stand,
// waiting after its push-back, or its last sample standing. A taxiing one's
// are left to the speed tests, a rolling one's to the rolls' own tests (its
// positions stall and catch up), and a helicopter's to nothing.
bool lf_judgesHops(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (record.airborne || aircraft.lastReportAirborne || aircraft.samples.empty() || aircraft.takeOffRoll ||
        aircraft.landingRoll || aircraft.category == CATEGORY_ROTORCRAFT)
        return false;
    return aircraft.phase == PHASE_PARKED || aircraft.phase == PHASE_PUSH_BACK_DONE ||
           aircraft.samples.back().stationary;
}

// Going on at the taxi speed it reached its latest position with, or
// starting off at a take-off's acceleration, since it was last reported
// there.
bool lf_canReach(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    const double since = std::max(record.time - aircraft.repeatedUntil, 0.0);
    const double reach = 2.0 * kStandingNoiseNm + lf_seenTaxiKt(aircraft) / kSecondsPerHour * since +
                         0.5 * kStandingStartNmPerS2 * since * since;
    return lf_fromSeenNm(aircraft, record.lat, record.lon) <= reach;
}

// A report beyond reach that carries on a run of them: no nearer to where
// the aircraft stood than the latest of the run (the positions do not come
// back), on the side of the run's first (they do not scatter), and no
// glitch: no aircraft on the ground gets there from the latest of the run,
// or from where it stood, so fast. The run moved on together with enough
// reports over enough time, clear of its first.
enum class RunStep { Breaks, Holds, MovesOn };

RunStep lf_runStep(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (!aircraft.runOpen)
        return RunStep::Breaks;
    const LatLon seen{aircraft.seenLatitude, aircraft.seenLongitude};
    const LatLon here{record.lat, record.lon};
    const LatLon first{aircraft.runLatitude, aircraft.runLongitude};
    const LatLon latest{aircraft.runLastLatitude, aircraft.runLastLongitude};
    const double spread =
        std::fabs(gf_angleDifference(gf_initialBearing(seen, first), gf_initialBearing(seen, here)));
    const double stepReach =
        kStandingNoiseNm + g_fastestOnGroundKt / kSecondsPerHour * (record.time - aircraft.runUntil);
    if (gf_distanceNm(seen, here) < gf_distanceNm(seen, latest) - kStandingNoiseNm ||
        spread * g_degreesPerRadian > kRunSpreadDegrees || gf_distanceNm(latest, here) > stepReach)
        return RunStep::Breaks;
    const double glitchReach =
        kStandingNoiseNm + g_fastestOnGroundKt / kSecondsPerHour * (record.time - aircraft.repeatedUntil);
    if (gf_distanceNm(seen, here) > glitchReach)
        return RunStep::Breaks;
    const bool movedOn = aircraft.runReports >= kRunReports - 1 &&
                         record.time - aircraft.runSince >= kRunSeconds &&
                         gf_distanceNm(first, here) > kStandingNoiseNm;
    return movedOn ? RunStep::MovesOn : RunStep::Holds;
}

void lf_runFrom(LiveAircraft& aircraft, const LiveTrafficRecord& record, bool first) {
    if (first) {
        aircraft.runLatitude = record.lat;
        aircraft.runLongitude = record.lon;
        aircraft.runSince = record.time;
        aircraft.runDueTick = record.dueTick;
    }
    aircraft.runLastLatitude = record.lat;
    aircraft.runLastLongitude = record.lon;
    aircraft.runUntil = record.time;
    aircraft.runReports = first ? 1 : aircraft.runReports + 1;
    aircraft.runOpen = true;
}

} // namespace

bool lf_leavesStaleRepeats(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    // Only a taxi's repeats can be stale: an aircraft that came to its last
    // report standing, or at an unknown speed, stood there.
    const double speedBefore = aircraft.speedBeforeRepeatsKnown ? aircraft.speedBeforeRepeats : 0.0;
    if (record.airborne || aircraft.lastReportAirborne || !(aircraft.repeatedUntil > aircraft.seenSince) ||
        lf_atSeen(aircraft, record.lat, record.lon) || speedBefore < kMovingKt)
        return false;
    const double since = record.time - aircraft.repeatedUntil;
    const double distance = lf_fromSeenNm(aircraft, record.lat, record.lon);
    if (distance <= 2.0 * kStandingNoiseNm + 0.5 * kStandingStartNmPerS2 * since * since)
        return false;
    // Rolled on all along, no faster than it went before the repeats: a
    // position farther still is a glitch, however long the stop was.
    const double progressKt = distance / (record.time - aircraft.seenSince) * kSecondsPerHour;
    return progressKt <= speedBefore + g_staleSpeedKt;
}

GroundMove lf_judgeGroundMove(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (lf_leavesStaleRepeats(aircraft, record)) {
        aircraft.runOpen = false;
        return GroundMove::Stale;
    }
    if (!lf_judgesHops(aircraft, record) || lf_stillThere(aircraft, record) ||
        lf_canReach(aircraft, record)) {
        aircraft.runOpen = false;
        return GroundMove::Reached;
    }
    switch (lf_runStep(aircraft, record)) {
    case RunStep::MovesOn:
        aircraft.runOpen = false;
        return GroundMove::RunMovedOn;
    case RunStep::Holds:
        lf_runFrom(aircraft, record, false);
        return GroundMove::Hop;
    case RunStep::Breaks:
        break;
    }
    lf_runFrom(aircraft, record, true);
    return GroundMove::Hop;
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
        if (!record.airborne)
            aircraft.repeatedUntil = std::max(aircraft.repeatedUntil, record.time);
        return;
    }
    // The speed on the way there, from the position before (unknown after
    // one in the air: the speed tests there judge).
    const double seconds = record.time - aircraft.repeatedUntil;
    const double stepKt = lf_fromSeenNm(aircraft, record.lat, record.lon) / seconds * kSecondsPerHour;
    aircraft.seenSpeedKnown =
        !record.airborne && !aircraft.lastReportAirborne && seconds > 0.0 && stepKt < g_fastestOnGroundKt;
    aircraft.seenSpeed = aircraft.seenSpeedKnown ? stepKt : 0.0;
    aircraft.seenLatitude = record.lat;
    aircraft.seenLongitude = record.lon;
    aircraft.seenSince = record.time;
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
        // first reported.
        aircraft.positionSince =
            lf_atSeen(aircraft, record.lat, record.lon) || lf_stillThere(aircraft, record)
                ? std::min(aircraft.seenSince, record.time)
                : record.time;
        aircraft.speedBeforeRepeats = record.groundSpeed;
        aircraft.speedBeforeRepeatsKnown = record.speedFromPositions;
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

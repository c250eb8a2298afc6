// The gates a reported position passes before it becomes the next sample of
// a live aircraft: the time and motion filters, and per flight phase the
// stationary, turn, push-back and stand-arrival tests; then the clean-up of
// stationary runs on the ground, the due-tick order, and the start of a
// take-off roll or a go-around.
#include "airport_data/stands.h"
#include "core/geodesy.h"
#include "core/numeric.h"
#include "sim_link/sim_link.h"
#include "traffic/intake/intake.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"

#include <algorithm>
#include <cmath>

namespace {

// The most samples an aircraft may have queued; one more means it is not
// flown any more.
constexpr std::size_t kMaxQueuedSamples = 200;
// Distances in nautical miles.
constexpr double kAirborneRepeatNm = 450.0 * g_nmPerMetre;
constexpr double kGroundRepeatNm = 20.0 * g_nmPerMetre;
constexpr double kStationaryRunNm = 22.0 * g_nmPerMetre;
constexpr double kStandNearNm = 85.0 * g_nmPerMetre;
constexpr double kStandFarNm = 2.0 * kStandNearNm;        // (170)
constexpr double kStandLeftNm = 200.0 * g_nmPerMetre;
constexpr double kStandStepNm = 3.0 * g_nmPerMetre;
// Positions this close in both latitude and longitude are the same stand
// position (degrees).
constexpr double kSamePlaceDegrees = 0.00015;
// How much faster than the last report the positions may show an aircraft
// on the ground: a factor and a margin for position noise, which grows
// with its speed, and the speed it can gain in the time between the two
// reports (knots, knots per second).
constexpr double kJumpFactor = 2.5;
constexpr double kJumpMarginKt = 40.0;
constexpr double kSpeedChangeKtPerSecond = 4.0;
// A track is taken from two positions at least this far apart (nm; 10 m).
constexpr double kTrackBaseNm = 0.005399568034557235;
// The positions tell whether an aircraft last reported on the ground flies
// (g_flyingKt) over at most this many seconds; over a longer gap it may have
// taken off in between.
constexpr double kSpeedSpanS = 10.0;
constexpr std::uint32_t kFullSpoilers = 16383;

// Whether the sample lies within kSamePlaceDegrees of the position in both
// latitude and longitude.
bool lf_nearPlace(const TrafficSample& sample, double latitude, double longitude) {
    return std::fabs(sample.latitude - latitude) <= kSamePlaceDegrees &&
           std::fabs(sample.longitude - longitude) <= kSamePlaceDegrees;
}

double lf_distanceNm(const TrafficSample& a, const TrafficSample& b) {
    return gf_distanceNm(a.latitude, a.longitude, b.latitude, b.longitude);
}

// Degrees between two headings given in radians, 0..180.
double lf_headingGap(double a, double b) {
    return std::fabs(gf_angleDifference(a, b)) * g_degreesPerRadian;
}

// Degrees between two tracks given in degrees, 0..180.
double lf_trackGap(double a, double b) {
    const double gap = std::fmod(std::fabs(a - b), 360.0);
    return gap > 180.0 ? 360.0 - gap : gap;
}

double lf_bearing(const TrafficSample& from, const TrafficSample& to) {
    return gf_initialBearing(LatLon{from.latitude, from.longitude}, LatLon{to.latitude, to.longitude});
}

// Whether a stop after a movement is believed: false when the aircraft is
// flying, or was too fast a moment ago to stand now.
bool lf_mayStandStill(const LiveAircraft& aircraft, const TrafficSample& sample, const TrafficSample& last,
                      double fastKt) {
    if (sample.airborne || (aircraft.state == AI_IN_SIM && !aircraft.onGround))
        return false;
    return !(aircraft.takeOffRoll && sample.groundSpeed > 0.0 && last.groundSpeed >= fastKt);
}

bool lf_stationaryTest(const LiveAircraft& aircraft, TrafficSample& sample) {
    const TrafficSample& last = aircraft.samples.back();
    sample.stationary = gf_samePosition(sample, last);
    if (aircraft.category == CATEGORY_ROTORCRAFT)
        return true;
    if (sample.stationary) {
        if (!lf_mayStandStill(aircraft, sample, last, 30.0))
            return false;
        sample.groundSpeed = 0.0;
        return true;
    }
    if (lf_nearPlace(sample, last.latitude, last.longitude)) {
        if (!lf_mayStandStill(aircraft, sample, last, 50.0))
            return false;
        // A jitter of the reported position: the aircraft stands where it
        // stood, in time with the new report.
        const std::int32_t due = sample.dueTick;
        sample = last;
        sample.dueTick = due;
        sample.groundSpeed = 0.0;
        sample.stationary = true;
        return true;
    }
    if (sample.groundSpeed != 0.0 || (!aircraft.takeOffRoll && !sample.airborne))
        return true;
    return last.groundSpeed < 50.0;
}

// On approach and in the landing roll a report behind the aircraft is not
// flown to.
bool lf_turnTest(LiveAircraft& aircraft, TrafficSample& sample) {
    if (gf_samePosition(sample, aircraft.samples.back()))
        return false;
    if (aircraft.samples.size() < 2) {
        const double gap =
            lf_headingGap(aircraft.position.heading, lf_bearing(aircraft.samples.front(), sample));
        if (aircraft.approach) {
            if (gap >= 90.0)
                return false;
        } else if (gap >= 150.0) {
            if (aircraft.extrapolation > 0)
                return false;
            TrafficSample here = aircraft.samples.front();
            here.latitude = aircraft.position.latitude;
            here.longitude = aircraft.position.longitude;
            here.dueTick = gf_tickNow() + 1;
            aircraft.samples.assign(1, here);
        }
    } else {
        const auto behind = [&] {
            return lf_headingGap(aircraft.position.heading, lf_bearing(aircraft.samples.back(), sample)) >=
                   90.0;
        };
        if (behind()) {
            aircraft.samples.pop_back();
            if (aircraft.samples.size() >= 2 && behind())
                aircraft.samples.pop_back();
        }
    }
    if (aircraft.extrapolation > 0)
        gf_endExtrapolation(aircraft);
    const TrafficSample& last = aircraft.samples.back();
    // A reported speed that rises in the roll-out is noise; one the
    // positions gave is how fast the aircraft really went.
    if (gf_samePosition(sample, last))
        sample.stationary = true;
    else if (sample.groundSpeed > last.groundSpeed && sample.groundSpeed > 40.0 && !sample.speedFromPositions)
        sample.groundSpeed = last.groundSpeed;
    return true;
}

// Phase 0: only the side of the coming turn is learned from the report.
void lf_learnPushBackSide(LiveAircraft& aircraft, const TrafficSample& sample) {
    if (aircraft.pushBackCountdown != 2)
        return;
    double heading = sample.heading;
    if (!sample.headingValid) {
        if (sample.track == 0.0)
            return;
        heading = sample.track / g_degreesPerRadian;
    }
    aircraft.pushBackRight = gf_angleDifference(aircraft.position.heading, heading) > 0.0;
    aircraft.pushBackSideKnown = true;
}

// Phase 1: reports near the end of the push-back are waited out; the first
// one clearly away ends it.
bool lf_pushBackEnded(LiveAircraft& aircraft, TrafficSample& sample) {
    const double d = gf_distanceNm(aircraft.position.latitude, aircraft.position.longitude, sample.latitude,
                                   sample.longitude);
    const double span = aircraft.halfWingspanNm;
    if ((d <= 2.75 * span || d <= aircraft.pushBackDistance) && d <= 6.0 * span) {
        aircraft.pushBackDistance = d;
        return false;
    }
    sample.stationary = false;
    if (aircraft.extrapolation > 0) {
        aircraft.samples.front().dueTick = gf_tickNow() + 1;
        gf_endExtrapolation(aircraft);
    }
    aircraft.pushBackCountdown = 0;
    aircraft.pushBackSideKnown = false;
    aircraft.previousPhase = aircraft.phase;
    aircraft.phase = PHASE_TAXI;
    return true;
}

// Phases 2 to 4 away from the approach and the landing roll.
bool lf_movingTest(LiveAircraft& aircraft, TrafficSample& sample) {
    if (!lf_stationaryTest(aircraft, sample))
        return false;
    if (aircraft.extrapolation > 0) {
        // A report behind an aircraft flown on by invented samples is stale;
        // a report on the ground is a landing, wherever it lies.
        if (!aircraft.onGround && sample.airborne &&
            lf_headingGap(aircraft.position.heading, lf_bearing(aircraft.samples.back(), sample)) >= 100.0)
            return false;
        gf_endExtrapolation(aircraft);
    }
    return true;
}

// A report moving away from the stand: the aircraft leaves it.
void lf_movedAtStand(LiveAircraft& aircraft, TrafficSample& sample) {
    sample.stationary = false;
    aircraft.movedWhileParked = true;
    if (aircraft.previousPhase == PHASE_PARKED)
        return;
    lf_leaveStand(aircraft);
    if (aircraft.phase != PHASE_PARKED) {
        aircraft.previousPhase = aircraft.phase;
        aircraft.phase = PHASE_PARKED;
    }
}

// Phases 5 and 6: reports at the stand are only believed once the aircraft
// clearly moves away from it.
bool lf_standArrivalTest(LiveAircraft& aircraft, TrafficSample& sample) {
    aircraft.standApproach = true;
    const double d =
        gf_distanceNm(aircraft.parkedLatitude, aircraft.parkedLongitude, sample.latitude, sample.longitude);
    const double limit = aircraft.previousPhase == PHASE_TAXI_TO_STAND ? kStandFarNm : kStandNearNm;
    if (d <= limit) {
        aircraft.standArrivalTime = gf_clockTicks();
        if (aircraft.firstStandDistance < 0.0) {
            aircraft.firstStandDistance = d;
            aircraft.lastStandDistance = d;
            aircraft.standArrivalCount = 0;
            return false;
        }
        if (d >= aircraft.lastStandDistance + kStandStepNm) {
            ++aircraft.standArrivalCount;
            aircraft.lastStandDistance = d;
            const double wingspan = 2.0 * aircraft.halfWingspanNm;
            const double away = d - aircraft.firstStandDistance;
            if (!((aircraft.standArrivalCount >= 3 && away >= 0.25 * wingspan) || away > 0.5 * wingspan))
                return false;
        } else {
            if (d <= aircraft.lastStandDistance - kStandStepNm)
                aircraft.standArrivalCount = 0;
            return false;
        }
    } else if (aircraft.phase == PHASE_TAXI_TO_STAND) {
        aircraft.previousPhase = PHASE_TAXI_TO_STAND;
        aircraft.phase = PHASE_TAXI;
        sample.stationary = false;
        return true;
    } else if (d > kStandLeftNm) {
        if (aircraft.state == AI_IN_SIM) {
            gf_removeAiAircraft(aircraft);
            return false;
        }
        return true;
    }
    lf_movedAtStand(aircraft, sample);
    return true;
}

// Step 7: a stop on the ground after a movement is kept short.
void lf_trimStationaryRun(LiveAircraft& aircraft, const TrafficSample& sample) {
    auto& samples = aircraft.samples;
    if (sample.airborne || !samples.back().stationary)
        return;
    if (sample.stationary) {
        if (std::all_of(samples.begin(), samples.end(), [](const TrafficSample& s) { return s.stationary; }))
            samples.resize(1);
        return;
    }
    const std::size_t n = samples.size();
    for (std::size_t back = 2; back <= 6 && back <= n; ++back) {
        const TrafficSample& moving = samples[n - back];
        if (moving.stationary)
            continue;
        if (samples.back().dueTick - moving.dueTick < 1500 ||
            lf_distanceNm(sample, moving) <= kStationaryRunNm)
            samples.resize(n - back + 1);
        return;
    }
}

void lf_goAround(LiveAircraft& aircraft) {
    aircraft.phase = PHASE_TAXI;
    aircraft.takeOffRoll = true;
    // The landing roll is over as well; the take-off roll replaces it.
    aircraft.landingRoll = false;
    gf_setThrottle(aircraft, 3);
    if (aircraft.category != CATEGORY_ROTORCRAFT)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_SPOILERS_SET, kFullSpoilers);
    gf_setFlaps(aircraft, 1);
    aircraft.approach = false;
    aircraft.landed = false;
    aircraft.goAroundDone = false;
    gf_queueLights(aircraft.objectId, 1, 1, 1, 1, 1, 1, 0);
    aircraft.maxAdvance = 3000;
    aircraft.maxDelay = 5000;
}

// Step 9.
void lf_takeOffOrGoAround(LiveAircraft& aircraft, const TrafficSample& sample) {
    if (aircraft.state != AI_IN_SIM || !aircraft.onGround || aircraft.takeOffRoll)
        return;
    const TrafficSample& last = aircraft.samples.back();
    if (!aircraft.landingRoll) {
        const std::size_t n = aircraft.samples.size();
        const TrafficSample* before = n >= 2 ? &aircraft.samples[n - 2] : nullptr;
        // Positions that hop again and again tell no speed, nor does a run
        // of them that moved on.
        if (aircraft.phase == PHASE_TAXI && !gf_hopsAgainAndAgain(aircraft) &&
            gf_speedsTellARoll(aircraft, before ? *before : last) &&
            gf_beginsTakeOffRoll(before, last, sample, aircraft.position.heading))
            lf_startTakeOffRoll(aircraft);
    } else if (sample.airborne && last.airborne) {
        lf_goAround(aircraft);
    }
}

// Steps 7 to 10, for every phase but 7.
void lf_appendAfterGate(LiveAircraft& aircraft, TrafficSample& sample) {
    auto& samples = aircraft.samples;
    if (!samples.empty()) {
        lf_trimStationaryRun(aircraft, sample);
        sample.dueTick = std::max(sample.dueTick, samples.back().dueTick + 1);
        lf_takeOffOrGoAround(aircraft, sample);
    }
    samples.push_back(sample);
    if (samples.size() == 2 && samples[0].stationary && samples[1].stationary) {
        samples[0].dueTick = gf_tickNow() + 1;
        samples[0].groundSpeed = samples[1].groundSpeed;
    }
}

// The towed flag: a parked aircraft that landed and leaves again after a
// short turnaround was towed, not flown.
std::int32_t lf_towLimitTicks(std::uint32_t category) {
    switch (category) {
    case CATEGORY_HEAVY:
        return 360000; // 1 hour
    case CATEGORY_LARGE:
        return 150000; // 25 minutes
    case CATEGORY_BUZJET:
        return 90000; // 15 minutes
    default:
        return 0;
    }
}

} // namespace

void lf_dropQueuedAfter(LiveAircraft& aircraft, std::int32_t dueTick) {
    // At a stand and in a push-back the phase's own tests judge the reports.
    if (aircraft.phase != PHASE_TAXI && aircraft.phase != PHASE_NEW)
        return;
    auto& samples = aircraft.samples;
    while (samples.size() > 1 && samples.back().dueTick > dueTick)
        samples.pop_back();
    // Already on its way there, or standing there: the aircraft was there
    // then and leaves then, from where it is, not when the stop would have
    // ended.
    TrafficSample& last = samples.back();
    if (samples.size() == 1 && aircraft.state == AI_IN_SIM && last.dueTick > dueTick)
        last.dueTick = std::max(dueTick, gf_tickNow() + 1);
}

// An airborne report just after one on the ground, whose positions moved
// at a taxi's pace since the aircraft was last reported on the ground (taken
// or not: a stale or stopped aircraft's last report taken may be long ago):
// a glitch of the altitude or of the flag. A helicopter lifts off at any
// speed; a report's own speed that agrees with the positions and is a
// flying one is believed.
static bool lf_cannotBeFlying(const LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    const double elapsed = record.time - aircraft.repeatedUntil;
    const double progressKt =
        gf_distanceNm(aircraft.seenLatitude, aircraft.seenLongitude, record.lat, record.lon) / elapsed *
        3600.0;
    if (aircraft.category == CATEGORY_ROTORCRAFT || elapsed > kSpeedSpanS || progressKt >= g_flyingKt)
        return false;
    return !(record.groundSpeedKnown && record.groundSpeed >= g_flyingKt &&
             record.groundSpeed - progressKt <= g_staleSpeedKt);
}

void lf_groundAltitudeGlitch(const LiveAircraft& aircraft, LiveTrafficRecord& record) {
    // A cruise altitude in the middle of a taxi: an aircraft on the ground
    // takes off only at a take-off's speed.
    if (record.airborne && !aircraft.lastReportAirborne && !aircraft.samples.empty() &&
        lf_cannotBeFlying(aircraft, record)) {
        record.altitude = 0.0;
        record.airborne = false;
        record.roll = 0.0;
        record.rollValid = false;
    }
}

bool lf_judgeMotion(const LiveAircraft& aircraft, LiveTrafficRecord& record, double since,
                    double& progressKt) {
    const double elapsed = record.time - since;
    const double distance =
        gf_distanceNm(aircraft.lastReportLatitude, aircraft.lastReportLongitude, record.lat, record.lon);
    progressKt = distance / elapsed * 3600.0;
    // On the ground velocities are often missing or forward-filled (a
    // landing's speed kept to the stand), and a reported speed near the
    // right one mixed with the positions' ones makes legs too slow or too
    // fast: on the ground the positions give the speed. A reported speed
    // far from theirs also makes the track and the climb rate stale.
    const bool stale = !record.airborne && record.groundSpeedKnown &&
                       std::fabs(record.groundSpeed - progressKt) > g_staleSpeedKt;
    const bool derived = !record.groundSpeedKnown || !record.airborne;
    if (derived) {
        record.groundSpeed = progressKt;
        record.groundSpeedKnown = true;
        record.speedFromPositions = true;
    }
    if (stale)
        record.verticalRate = 0.0;
    if (!record.trackKnown || stale) {
        record.trackKnown = false;
        if (distance >= kTrackBaseNm) {
            record.track =
                gf_initialBearing(LatLon{aircraft.lastReportLatitude, aircraft.lastReportLongitude},
                                  LatLon{record.lat, record.lon}) *
                g_degreesPerRadian;
            record.trackKnown = true;
        } else if (aircraft.lastReportTrackKnown) {
            record.track = aircraft.lastReportTrack;
            record.trackKnown = true;
        }
    }
    return derived;
}

// On the ground a speed jump is believed only as far as the positions show
// it: a position far off the last report (a glitch, or a run of them) is not
// taken, and a stop the program made never locks a moving aircraft out. A
// position that falls behind is taken: positions that stall and then catch
// up are common, and the next report sets the speed right again. A run of
// positions that moved on together showed the pace itself (a take-off roll
// whose feed stalls, seen as hops from a taxi's pace). In the air the two
// reported speeds are compared.
static bool lf_speedJumps(const LiveAircraft& aircraft, const LiveTrafficRecord& record, double progressKt,
                          double elapsed, double lastSpeed, bool shownByRun) {
    if (!aircraft.lastReportSpeedKnown)
        return false;
    if (!record.airborne && !aircraft.lastReportAirborne) {
        if (progressKt > g_fastestOnGroundKt)
            return true;
        // In a take-off or landing roll the speed changes fast and the
        // positions stall and catch up; only a position no aircraft on the
        // ground can reach is refused there.
        if (aircraft.takeOffRoll || aircraft.landingRoll || shownByRun)
            return false;
        return progressKt > kJumpFactor * lastSpeed + kJumpMarginKt + kSpeedChangeKtPerSecond * elapsed;
    }
    const double speed = record.groundSpeed;
    return (lastSpeed > 5.0 && speed >= 10.0 * lastSpeed) || (speed > 5.0 && lastSpeed >= 10.0 * speed) ||
           (std::min(speed, lastSpeed) <= 5.0 && std::max(speed, lastSpeed) >= 80.0);
}

ReportNews lf_reportNews(const LiveAircraft& aircraft, LiveTrafficRecord& record, bool afterStaleRepeats,
                         bool shownByRun) {
    const TrafficSample& last = aircraft.samples.back();
    const double elapsed = record.time - aircraft.lastTime;
    // After stale repeats of a position the progress spans them.
    const double since = afterStaleRepeats ? aircraft.positionSince : aircraft.lastTime;
    const double span = record.time - since;
    if (!(span > 1.0))
        return ReportNews::Known;
    double progress = 0.0;
    const bool derived = lf_judgeMotion(aircraft, record, since, progress);
    const double speed = record.groundSpeed;
    const double lastSpeed = afterStaleRepeats ? aircraft.speedBeforeRepeats : aircraft.lastReportSpeed;
    if (lf_speedJumps(aircraft, record, progress, span, lastSpeed, shownByRun))
        return ReportNews::Jump;
    if (aircraft.extrapolation > 0)
        return ReportNews::New;
    const double trackGap = lf_trackGap(record.track, last.track);
    if (record.airborne && speed > 120.0 && trackGap <= 1.0 && elapsed <= kAirborneRepeatNm / speed * 3600.0)
        return ReportNews::Known;
    // A speed taken from the positions already says how far the aircraft
    // moved; its track, from a few metres, says little.
    if (!record.airborne && speed <= 30.0 && (derived || trackGap <= 2.0)) {
        const double limit = speed == 0.0 ? 15.0 : std::min(kGroundRepeatNm / speed * 3600.0, 15.0);
        if (span <= limit)
            return ReportNews::Known;
    }
    return ReportNews::New;
}

void gf_endExtrapolation(LiveAircraft& aircraft) {
    aircraft.extrapolation = 0;
    aircraft.maxAdvance = 3000;
    aircraft.maxDelay = aircraft.takeOffRoll ? 5000 : 3000;
}

void lf_appendSample(LiveAircraft& aircraft, TrafficSample sample) {
    if (aircraft.samples.size() >= kMaxQueuedSamples) {
        gf_removeAiAircraft(aircraft);
        return;
    }
    if (aircraft.samples.empty()) {
        aircraft.samples.push_back(sample);
        return;
    }
    switch (aircraft.phase) {
    case PHASE_NEW:
        if (!lf_stationaryTest(aircraft, sample))
            return;
        sample.dueTick = std::max(sample.dueTick, aircraft.samples.back().dueTick + 1);
        aircraft.samples.push_back(sample);
        return;
    case PHASE_TAXI_TO_STAND:
    case PHASE_PARKED:
        if (aircraft.state < AI_IN_SIM || !lf_standArrivalTest(aircraft, sample))
            return;
        break;
    case PHASE_PUSH_BACK:
        lf_learnPushBackSide(aircraft, sample);
        return;
    case PHASE_PUSH_BACK_DONE:
        if (!lf_pushBackEnded(aircraft, sample))
            return;
        break;
    default:
        if (aircraft.approach || aircraft.landingRoll ? !lf_turnTest(aircraft, sample)
                                                      : !lf_movingTest(aircraft, sample))
            return;
        break;
    }
    lf_appendAfterGate(aircraft, sample);
}

void lf_leaveStand(LiveAircraft& aircraft) {
    if (aircraft.extrapolation > 0) {
        if (aircraft.phase == PHASE_PARKED) {
            if (aircraft.landed) {
                // The invented sample of a parked aircraft is due seven days
                // after the one before it, so this is the time since then.
                const std::int64_t sinceLast =
                    std::int64_t{gf_tickNow()} - aircraft.samples.front().dueTick + 60480000;
                if (sinceLast < lf_towLimitTicks(aircraft.category))
                    aircraft.towed = true;
                aircraft.landed = false;
            }
            aircraft.samples.front().dueTick = gf_tickNow() + 1;
        }
        gf_endExtrapolation(aircraft);
    }
    if (!aircraft.airline.empty() && aircraft.standCargo == aircraft.cargo) {
        const HalfHourSlot now = gf_loadNowSlot();
        if (gf_learnRealOption(aircraft.standId, aircraft, 1, now, 1))
            gf_setLearnSlot(aircraft.hexId, static_cast<std::uint32_t>(now.hh));
    }
    for (Stand& stand : g_stands)
        if (stand.number == aircraft.standId && aircraft.standId != 0)
            stand.occupied = 0;
}

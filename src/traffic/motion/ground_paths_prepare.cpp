// The preparation of each ground leg: corners, speed changes, the end of a
// push-back, the stand search of a taxiing aircraft that stops, and the
// timing of the leg.
#include "airport_data/park_airport_load.h"
#include "core/numeric.h"
#include "sim_link/ai_queues.h"
#include "sim_link/sim_ids.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/traffic.h"

#include <algorithm>
#include <cmath>

namespace {

// A sharp corner between two slow legs this long gets a midpoint instead of
// a curve.
constexpr double kSharpCornerDegrees = 45.0;
// The distances here are metres converted to nautical miles, the unit of gf_distanceNm.
constexpr double kLongLegNm = 50.0 * g_nmPerMetre;
constexpr double kSlowTaxiKt = 43.0;
// At 10 ms a tick this is 6 seconds.
constexpr std::int32_t kLongLegTicks = 600;
// Turns flown as curves, degrees: above the first, at most the second.
constexpr double kCurveFromDegrees = 3.0;
// Beyond this the track nearly doubles back on itself and is flown without a curve.
constexpr double kCurveToDegrees = 160.0;
constexpr double kGroundTurnDegrees = 3.0;
// A taxiing aircraft stopping this near its last sample looks for a stand.
constexpr double kStopNearNm = 35.0 * g_nmPerMetre;
constexpr double kStopSpeedKt = 5.0;
// A push-back's end: the aircraft waits to taxi; a new report must lie
// farther than this (nm) before it moves.
constexpr double kPushedBackDistance = 900.0;

// Countdown 2 -> 1: the push-back turns into its side, or goes straight back
// when no report told the side; below 1 it is done.
bool lf_pushBackStep(LiveAircraft& aircraft) {
    // On entry at countdown 2 the queue holds the midpoint, P1 and P3, as lf_pushBack left them.
    // True means that the push-back is over and the leg already timed.
    auto& samples = aircraft.samples;
    if (aircraft.pushBackCountdown > 0)
        --aircraft.pushBackCountdown;
    if (aircraft.pushBackCountdown == 1) {
        if (!aircraft.pushBackSideKnown) {
            // Without P3 the leg simply ends at P1.
            samples.pop_back();
            return false;
        }
        // P3 is queued by default, with P2 waiting in spareSample. The exchange must come before
        // lf_buildCurve, which takes the last of the three samples as the curve's end.
        if (aircraft.pushBackRight) {
            samples.pop_back();
            samples.push_back(aircraft.spareSample);
        }
        lf_buildCurve(aircraft);
        // This is still the rate left by the previous leg; lf_groundTiming resets it only
        // afterwards.
        const double rate = aircraft.currentGroundTurnRate;
        // A rate of 0.01 gives 90 / 0.01 / 100 = 90 ticks and so a parameter step of 1/90. A zero
        // rate falls back to one tick.
        const double ticks = rate > 0.0 ? std::round(90.0 / rate / 100.0) : 1.0;
        aircraft.curveParameterStep = 1.0 / std::max(ticks, 1.0);
        aircraft.curveTurnAngle = 90.0;
        return false;
    }
    // Replaces the bearing to the next sample that lf_stepToNextSample has just set, so the
    // standing aircraft has nothing to turn towards.
    aircraft.targetHeading = aircraft.position.heading;
    gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_ENGINE_AUTO_START, 0);
    gf_setThrottle(aircraft, 0);
    gf_setFlaps(aircraft, 1);
    gf_setPhase(aircraft, PHASE_PUSH_BACK_DONE);
    aircraft.pushBackCountdown = 1;
    aircraft.pushBackDistance = kPushedBackDistance;
    aircraft.extrapolation = 0;
    aircraft.movedWhileParked = false;
    lf_groundTiming(aircraft);
    return true;
}

// Chooses between a midpoint, a curve and a mere smoothing of the speed. It may insert or remove
// samples, so callers must read the queue afresh afterwards.
void lf_shapeCorner(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    if (samples.size() < 3) {
        if (aircraft.extrapolation <= 0)
            lf_smoothSpeedChange(aircraft);
        return;
    }
    const TrafficSample& current = samples[0];
    const TrafficSample& next = samples[1];
    const TrafficSample& afterNext = samples[2];
    // If the aircraft stops after the next sample, there is no leg to curve into.
    if (afterNext.stationary) {
        lf_smoothSpeedChange(aircraft);
        return;
    }
    // Measured from the aircraft's present heading, not from the bearing of the current leg.
    const double angle = std::fabs(lf_turnToNextLeg(aircraft)) / g_radiansPerDegree;
    const double leg = gf_distanceNm(gf_positionOf(current), gf_positionOf(next));
    // The corner is put off, not dropped. An 80 m leg of 800 ticks is halved; at the midpoint the
    // remaining 40 m no longer pass this test, and the corner can be flown as a curve from there.
    if (angle > kSharpCornerDegrees && leg > kLongLegNm && current.groundSpeed <= kSlowTaxiKt &&
        next.dueTick - current.dueTick >= kLongLegTicks) {
        lf_insertMidSample(aircraft);
    } else if (angle > kCurveFromDegrees && angle <= kCurveToDegrees) {
        // A track that returns to its starting point would give a curve ending where it began.
        if (!gf_samePosition(current, afterNext)) {
            lf_buildCurve(aircraft);
            aircraft.curveTurnAngle = angle;
        } else {
            lf_smoothSpeedChange(aircraft);
        }
    } else {
        lf_smoothSpeedChange(aircraft);
    }
}

void lf_searchStandWhenStopping(LiveAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const TrafficSample& last = samples.back();
    if (!last.stationary || aircraft.phase != PHASE_TAXI || !g_parkAirportLoaded.load())
        return;
    // An aircraft that has just left a stand does not take one again.
    const std::uint32_t before = aircraft.previousPhase;
    // A towed aircraft is exempt and may be given a stand even right after leaving one.
    if (!aircraft.towed &&
        (before == PHASE_PARKED || before == PHASE_PUSH_BACK || before == PHASE_PUSH_BACK_DONE))
        return;
    // On invented samples the speed and distance tests below are skipped.
    if (aircraft.extrapolation > 0) {
        lf_findStandForTaxiing(aircraft, aircraft.landed);
        return;
    }
    const TrafficSample& next = samples[1];
    if (next.groundSpeed <= kStopSpeedKt &&
        gf_distanceNm(gf_positionOf(aircraft), gf_positionOf(last)) <= kStopNearNm)
        lf_findStandForTaxiing(aircraft, false);
}

void lf_taxiPrepare(LiveAircraft& aircraft) {
    if (!aircraft.samples[1].stationary) {
        lf_shapeCorner(aircraft);
        // A curve and a ground turn exclude each other. lf_groundTiming prefers groundTurnAngle
        // while groundTurn is set, so a stale flag would hide the curve's angle.
        if (lf_curveActive(aircraft)) {
            aircraft.groundTurn = false;
        } else {
            // The angle between the two headings, 0..180 degrees.
            const double difference = gf_wrapPi(aircraft.targetHeading - aircraft.position.heading);
            // A target of 10 degrees with a heading of 350 gives 20, which counts as a turn.
            aircraft.groundTurnAngle = std::fabs(difference) / g_radiansPerDegree;
            aircraft.groundTurn = aircraft.groundTurnAngle > kGroundTurnDegrees;
        }
    }
    // Runs after the shaping and so judges the queue as it will be flown.
    lf_searchStandWhenStopping(aircraft);
}

// Until the aircraft has moved, only the margins are widened. After that, the direction of the
// newest sample from the stand decides how it leaves.
void lf_parkedPrepare(LiveAircraft& aircraft) {
    lf_widenMargins(aircraft);
    if (!aircraft.movedWhileParked)
        return;
    const TrafficSample& last = aircraft.samples.back();
    const double bearing =
        gf_initialBearing(LatLon{aircraft.parkedLatitude, aircraft.parkedLongitude}, gf_positionOf(last));
    // Rounded to whole degrees before the comparison: 89.4 pulls out ahead, 89.6 becomes 90 and is
    // pushed back.
    const double off = std::round(gf_wrapPi(bearing - aircraft.parkedHeading) / g_radiansPerDegree);
    if (std::fabs(off) < 90.0)
        lf_pullOut(aircraft);
    else
        lf_pushBack(aircraft);
}

} // namespace

// Called by lf_stepToNextSample with at least two samples queued and the target heading set. The
// caller goes by onGround, not by phase, which is why airborne phases are handled here too.
void lf_groundPrepare(LiveAircraft& aircraft) {
    switch (aircraft.phase) {
    case PHASE_PUSH_BACK:
        if (lf_pushBackStep(aircraft))
            return;
        break;
    case PHASE_TAXI:
    case PHASE_LIFT_OFF:
    case PHASE_AIRBORNE:
    case PHASE_TAXI_TO_STAND:
        lf_taxiPrepare(aircraft);
        break;
    case PHASE_PARKED:
        lf_parkedPrepare(aircraft);
        break;
    default:
        break;
    }
    // Timing comes last because the steps above may replace samples[1] and set the turn angles it
    // reads.
    lf_groundTiming(aircraft);
}

void lf_groundTiming(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    TrafficSample& next = aircraft.samples[1];
    const std::int32_t now = gf_tickNow();
    if (next.stationary) {
        // Keeps the reported gap between the samples, but at least the minimum. With C due at
        // 1000, N at 1020 and now 1000, the span becomes 25 and N is proposed for 1025.
        const std::int32_t span = std::max(next.dueTick - current.dueTick, g_minLegTicks);
        const std::int32_t proposed = now + std::max(current.dueTick + span - now, g_minLegTicks);
        // An invented sample has no reported time to stay close to, so the margins do not apply.
        if (aircraft.extrapolation > 0)
            next.dueTick = std::max(proposed, now);
        else if (proposed <= next.dueTick + aircraft.maxDelay)
            next.dueTick = std::max({proposed, next.dueTick - aircraft.maxAdvance, now});
        else
            next.dueTick = std::max(next.dueTick + aircraft.maxDelay, now);
        return;
    }
    // Starts from the base rate on each moving leg; otherwise the scaling below would build up
    // from leg to leg.
    aircraft.currentGroundTurnRate = aircraft.baseGroundTurnRate;
    const double distance = gf_distanceNm(gf_positionOf(current), gf_positionOf(next));
    const std::int32_t k = lf_legTicks(
        aircraft, distance, std::max(lf_travelTicks(distance, lf_legSpeed(aircraft)), g_minLegTicks));
    if (lf_curveActive(aircraft) || aircraft.groundTurn) {
        // The turn rate that flies the turn within the leg's time.
        const double angle = aircraft.groundTurn ? aircraft.groundTurnAngle : aircraft.curveTurnAngle;
        double& rate = aircraft.currentGroundTurnRate;
        const double turnTicks = rate > 0.0 ? std::round(angle / rate / 100.0) : 0.0;
        // Both values are divisors below.
        if (angle != 0.0 && distance != 0.0) {
            // How many times over the turn fits into the leg at the base rate.
            const double ratio = k / std::max(turnTicks, 1.0);
            if (angle <= 45.0) {
                if (ratio >= 1.2) {
                    // Ends the turn early on larger angles or longer legs. For 30 degrees over 60
                    // m, a leg of 120 ticks and a turn of 60 give a ratio of 2 and factors 0.67, 1
                    // and 2; the smallest raises the rate by half, and the turn takes 40 ticks.
                    const double factor =
                        std::min({ratio * 10.0 / angle, ratio * 30.0 * g_nmPerMetre / distance, ratio});
                    if (factor != 0.0)
                        rate /= factor;
                } else if (ratio != 0.0) {
                    // Here the turn is fitted to the whole leg: a ratio of 0.5 doubles the rate.
                    rate /= ratio;
                }
            } else {
                // The multiplier is capped by the angle: at most 2 for 60 degrees, 3 from 90
                // degrees on.
                rate *= std::min(ratio, std::min(angle, 90.0) / 30.0);
                if (angle >= 90.0) {
                    // Raised before lf_setNextDue so that they already hold for this leg; margins
                    // that are wider stay as they are.
                    aircraft.maxAdvance = std::max(aircraft.maxAdvance, 2000);
                    aircraft.maxDelay = std::max(aircraft.maxDelay, 2000);
                }
            }
        }
    }
    lf_setNextDue(aircraft, k);
}

// Needs two samples. Fields not set below are inherited from the current sample.
void lf_insertMidSample(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    const TrafficSample& current = samples[0];
    const TrafficSample& next = samples[1];
    TrafficSample middle = current;
    middle.latitude = (current.latitude + next.latitude) / 2.0;
    middle.longitude = (current.longitude + next.longitude) / 2.0;
    middle.groundSpeed = (current.groundSpeed + next.groundSpeed) / 2.0;
    middle.altitude = (current.altitude + next.altitude) / 2.0;
    // Follows the averaged altitude, not the flags of the neighbours: between 0 and 100 the
    // midpoint is at 50 and airborne.
    middle.airborne = middle.altitude > 0.0;
    if (!middle.airborne)
        middle.altitude = 0.0;
    middle.stationary = false;
    // The midpoint lies on the next sample's leg and is timed like it.
    middle.speedFromPositions = next.speedFromPositions;
    middle.dueTick = (current.dueTick + next.dueTick) / 2;
    // Invalidates references into the queue, so callers must not use theirs afterwards.
    samples.insert(samples.begin() + 1, middle);
}

// Spreads a speed change over two legs: 20 to 10 knots becomes 20, 15, 10. The remaining
// difference of 5 is not above the limit, so the second half is not split again.
void lf_smoothSpeedChange(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const TrafficSample& next = aircraft.samples[1];
    if ((current.groundSpeed > 0.0 || next.groundSpeed > 0.0) &&
        std::fabs(current.groundSpeed - next.groundSpeed) > 5.0 &&
        gf_distanceNm(gf_positionOf(current), gf_positionOf(next)) >= 100.0 * g_nmPerMetre)
        lf_insertMidSample(aircraft);
}

// The result is signed, positive for a right turn. Zero also stands for a queue with no leg after
// the next sample.
double lf_turnToNextLeg(const LiveAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (samples.size() < 3)
        return 0.0;
    const double bearing = gf_initialBearing(gf_positionOf(samples[1]), gf_positionOf(samples[2]));
    return gf_wrapPi(bearing - aircraft.position.heading);
}

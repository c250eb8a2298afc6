// The ground step at each sample of an aircraft on the ground, the take-off
// roll, lift-off and climb-out, and the landing roll.
#include "traffic/motion/flight_phases.h"

#include "core/log.h"
#include "core/numeric.h"
#include "core/time_utils.h"
#include "sim_link/ai_queues.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Later samples climbing at most this fast are still rolling.
constexpr double kRollingClimbFtMin = 256.0;
// The landing roll is over once the heading differs this much from the one
// at touchdown (degrees); the tiny tolerance keeps exactly 15 degrees from
// reading as 14.999999.
constexpr double kTurnOffDegrees = 15.0 - 1e-9;
// The climb-out stops at this height above ground at the earliest.
constexpr double kClimbOutDoneFt = 800.0;
// The share of the lift-off speed at which airborne reports lift off.
constexpr double kLiftOffShare = 0.8;
// A take-off roll runs straight along the runway: each report lies within
// this of the way the aircraft went (radians; 30 degrees).
constexpr double kRollStraightRadians = 30.0 * g_pi / 180.0;

void lf_controlsToZero(LiveAircraft& aircraft) {
    if (aircraft.category != CATEGORY_LIGHT)
        gf_setAiControls(aircraft.objectId, AiControls{});
}

// " to EDDF" when the aircraft leaves the park airport for a known
// destination.
std::string lf_departureText(const LiveAircraft& aircraft) {
    if (aircraft.origin.empty() || aircraft.destination.empty())
        return {};
    if (aircraft.origin != gf_parkAirportPlace().iata)
        return {};
    return " to " + aircraft.destination;
}

// The share of the climb step applied in the first three seconds after the
// rotation, by the take-off countdown (0 at the end of the rotation).
double lf_climbShare(std::int32_t countdown) {
    if (countdown == 0)
        return 0.0;
    if (countdown > -100)
        return 0.1;
    if (countdown > -200)
        return 0.2;
    if (countdown > -300)
        return 0.5;
    return 1.0;
}

} // namespace

double gf_liftOffSpeed(std::uint32_t category) {
    static constexpr std::array<double, 6> speeds{90.0, 110.0, 140.0, 150.0, 220.0, 0.0};
    return category < speeds.size() ? speeds[category] : 0.0;
}

bool lf_allNextAirborne(const LiveAircraft& aircraft) {
    return std::all_of(aircraft.samples.begin() + 1, aircraft.samples.end(),
                       [](const TrafficSample& sample) { return sample.airborne; });
}

bool lf_allNextAtLiftOffSpeed(const LiveAircraft& aircraft) {
    // Reports say airborne from the rotation on, a little below the speed
    // of the table (a heavy reported airborne at 140 kt); a margin keeps
    // the table from holding it on the runway while the reports climb.
    const double liftOff = kLiftOffShare * gf_liftOffSpeed(aircraft.category);
    return std::all_of(aircraft.samples.begin() + 1, aircraft.samples.end(),
                       [liftOff](const TrafficSample& sample) { return sample.groundSpeed >= liftOff; });
}

namespace {

void lf_takeOffThrottle(LiveAircraft& aircraft, const TrafficSample& current, const TrafficSample& next) {
    std::uint32_t step = 0;
    if (aircraft.category == CATEGORY_ROTORCRAFT || current.groundSpeed >= 25.0 || next.groundSpeed >= 30.0)
        step = 4;
    else if (current.groundSpeed >= 20.0 || next.groundSpeed >= 25.0)
        step = 2;
    else if (current.groundSpeed >= 15.0 || next.groundSpeed >= 20.0)
        step = 1;
    gf_setThrottle(aircraft, step);
}

// Lifts off when the samples after the current one say the aircraft climbs
// away; keeps rolling while some of them are still on the runway. Reports
// lift off only when one of them says airborne: a climb rate a ground
// report carries was kept from another message. Invented samples (their
// reports stopped) climb as the roll's speed says.
void lf_takeOffTest(LiveAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (aircraft.extrapolation <= 0 &&
        std::none_of(samples.begin() + 1, samples.end(), [](const TrafficSample& s) { return s.airborne; }))
        return;
    const bool slowClimb = std::any_of(samples.begin() + 1, samples.end(), [](const TrafficSample& sample) {
        return sample.verticalRate <= kRollingClimbFtMin;
    });
    if (slowClimb) {
        if (lf_allNextAtLiftOffSpeed(aircraft) && lf_allNextAirborne(aircraft)) {
            aircraft.altitudeStep = aircraft.maxClimbStepFt;
            lf_liftOff(aircraft);
        }
        return;
    }
    if (lf_allNextAirborne(aircraft)) {
        const TrafficSample& next = samples[1];
        const double ticks = std::max(next.dueTick - gf_tickNow(), g_minLegTicks);
        aircraft.altitudeStep = std::max(next.altitude - aircraft.position.altitude, 0.1) / ticks;
    } else {
        aircraft.altitudeStep = aircraft.maxClimbStepFt;
    }
    lf_liftOff(aircraft);
}

} // namespace

bool gf_beginsTakeOffRoll(const TrafficSample* before, const TrafficSample& last, const TrafficSample& sample,
                          double way) {
    if (sample.airborne)
        return true;
    if (!(sample.groundSpeed >= g_rollSpeedKt && last.groundSpeed >= g_rollSpeedKt &&
          sample.groundSpeed > last.groundSpeed))
        return false;
    if (before && !gf_samePosition(*before, last)) {
        if (!(before->groundSpeed < last.groundSpeed))
            return false;
        way = gf_initialBearing(gf_positionOf(*before), gf_positionOf(last));
    }
    const double turn =
        gf_angleDifference(way, gf_initialBearing(gf_positionOf(last), gf_positionOf(sample)));
    return std::fabs(turn) <= kRollStraightRadians;
}

bool gf_speedsTellARoll(const LiveAircraft& aircraft, const TrafficSample& earliest) {
    return !aircraft.runTaken || earliest.dueTick > aircraft.runTakenDueTick;
}

namespace {

// The queued samples roll on: over the next two legs when there are two,
// else the next one along the aircraft's heading.
bool lf_rollsOn(const LiveAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (!gf_speedsTellARoll(aircraft, samples[0]))
        return false;
    if (samples.size() >= 3)
        return gf_beginsTakeOffRoll(&samples[0], samples[1], samples[2], aircraft.position.heading);
    return gf_beginsTakeOffRoll(nullptr, samples[0], samples[1], aircraft.position.heading);
}

} // namespace

void lf_groundStep(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const TrafficSample& next = aircraft.samples[1];
    // Reports queued before the aircraft came into the simulator never met
    // the intake's test for the start of a take-off roll.
    if (aircraft.phase == PHASE_TAXI && !aircraft.takeOffRoll && !aircraft.landingRoll &&
        lf_rollsOn(aircraft))
        lf_startTakeOffRoll(aircraft);
    if (aircraft.phase == PHASE_AIRBORNE || aircraft.phase == PHASE_PARKED)
        gf_setPhase(aircraft, PHASE_TAXI);
    else if (aircraft.takeOffRoll)
        lf_takeOffThrottle(aircraft, current, next);
    else if (aircraft.landingRoll)
        lf_landingRollStep(aircraft);
    else
        gf_setThrottle(aircraft, aircraft.category == CATEGORY_ROTORCRAFT ? 4 : 0);

    if (!aircraft.landingRoll && !aircraft.takeOffRoll)
        lf_decayMargins(aircraft);
    if (aircraft.landingStage == 0 && aircraft.phase != PHASE_LIFT_OFF) {
        aircraft.position.pitch = aircraft.staticPitch;
        aircraft.position.bank = 0.0;
        aircraft.pitchStep = 0.0;
        aircraft.bankStep = 0.0;
    }
    if (lf_curveActive(aircraft))
        aircraft.curveParameterStep = 1.0 / std::max(next.dueTick - gf_tickNow(), g_minLegTicks);
    aircraft.speed = aircraft.phase == PHASE_PUSH_BACK ? -next.groundSpeed : next.groundSpeed;
    // A take-off roll lifts off only from the roll speed of the current sample on.
    if (aircraft.takeOffRoll && aircraft.phase != PHASE_LIFT_OFF && current.groundSpeed >= g_rollSpeedKt)
        lf_takeOffTest(aircraft);
}

void lf_startTakeOffRoll(LiveAircraft& aircraft) {
    if (aircraft.towed)
        gf_logError("towed aircraft takes-off?");
    aircraft.takeOffRoll = true;
    gf_setThrottle(aircraft, 0);
    gf_setSpoilers(aircraft, 0);
    gf_setFlaps(aircraft, 1);
    aircraft.approach = false;
    aircraft.landed = false;
    aircraft.goAroundDone = false;
    gf_queueLights(aircraft.objectId, 1, 1, 1, 1, 1, 1, 0);
    aircraft.maxDelay = 5000;
    aircraft.maxAdvance = 3000;
    // An aircraft leaving the park airport without a known stand may still
    // teach one.
    if (!aircraft.airline.empty())
        lf_learnSoftOnDisappear(aircraft);
}

void lf_liftOff(LiveAircraft& aircraft) {
    const double ticks = std::max<double>(aircraft.rotationTicks, 1.0);
    aircraft.takeOffCountdown = static_cast<std::int32_t>(aircraft.rotationTicks);
    aircraft.pitchStep = (aircraft.rotationPitch - aircraft.position.pitch) / ticks;
    aircraft.position.bank = 0.0;
    aircraft.bankStep = 0.0;
    if (!aircraft.takeOffRoll)
        lf_startTakeOffRoll(aircraft);
    gf_setPhase(aircraft, PHASE_LIFT_OFF);
    gf_logIndentedFormat("{:8} took-off{} {}", aircraft.callsign, lf_departureText(aircraft),
                         gf_logTimeStamp());
    lf_dropCurve(aircraft);
    aircraft.headingStep = 0.0;
    if (aircraft.landingRoll) {
        // A touch-and-go.
        aircraft.landingRoll = false;
        aircraft.approach = false;
        aircraft.landed = false;
        gf_setThrottle(aircraft, 4);
        gf_setSpoilers(aircraft, g_spoilersFull);
        gf_setFlaps(aircraft, 1);
    }
}

void lf_climbOutTick(LiveAircraft& aircraft) {
    AiPosition& position = aircraft.position;
    const double climbTicks = std::max<double>(aircraft.climbPitchTicks, 1.0);
    const double pitchRate = (aircraft.climbPitch - aircraft.rotationPitch) / climbTicks;
    const std::int32_t countdown = --aircraft.takeOffCountdown;
    if (countdown > 0) {
        // Rotating: the nose comes up to the rotation pitch.
        aircraft.onGround = false;
        if (position.pitch > aircraft.rotationPitch)
            position.pitch += aircraft.pitchStep;
        return;
    }
    position.bank += aircraft.bankStep;
    if (position.pitch > aircraft.climbPitch)
        position.pitch += pitchRate;
    if (countdown == -300)
        gf_setGear(aircraft, 0);
    position.altitude += aircraft.altitudeStep * lf_climbShare(countdown);
    if (countdown < -300 && position.pitch <= aircraft.climbPitch) {
        aircraft.pitchStep = 0.0;
        if (aircraft.heightAboveGround >= kClimbOutDoneFt) {
            gf_setThrottle(aircraft, aircraft.category == CATEGORY_ROTORCRAFT ? 4 : 3);
            gf_setPhase(aircraft, PHASE_AIRBORNE);
            aircraft.takeOffCountdown = 1;
        }
    }
}

void lf_landingRollStep(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const double turned =
        std::fabs(gf_wrapPi(aircraft.position.heading - aircraft.touchdownHeading)) / g_radiansPerDegree;
    if (turned >= kTurnOffDegrees) {
        gf_setFlaps(aircraft, 0);
        aircraft.landingRoll = false;
        aircraft.touchdownHeading = 0.0;
        gf_setThrottle(aircraft, aircraft.category == CATEGORY_ROTORCRAFT ? 4 : 0);
        gf_setSpoilers(aircraft, 0);
        lf_controlsToZero(aircraft);
        gf_queueLights(aircraft.objectId, 1, 1, 0, 1, 0, 1, 1);
    } else if (current.groundSpeed <= 90.0) {
        gf_setSpoilers(aircraft, 0);
        lf_controlsToZero(aircraft);
        gf_setFlaps(aircraft, 1);
    }
}

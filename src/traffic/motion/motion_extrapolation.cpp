// Continuing a track whose reports stopped: invented samples, a few seconds
// apart, until real reports come back or the allowance is used up.
//
// An aircraft gets at most one invented sample while it stands after its
// push-back or at its stand (due 300 s and seven days later), ten on the
// ground otherwise and eight in the air; when its queue runs dry after that
// it is removed.
#include "core/settings.h"
#include "sim_link/user_aircraft.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/traffic.h"
#include "traffic_client/traffic_box.h"

#include <algorithm>

namespace {

constexpr std::int32_t kGroundAllowance = 10;
constexpr std::int32_t kAirAllowance = 8;
constexpr std::int32_t kStandingAllowance = 1; // after a push-back and at a stand
// Airborne aircraft this close to the edge of the range are not continued.
constexpr double kRangeEdgeNm = 0.5;

constexpr std::int32_t kPushedBackDueTicks = 30000; // 300 s
constexpr std::int32_t kParkedDueTicks = 60480000;  // seven days
constexpr std::int32_t kGroundSpacingSeconds = 3;
constexpr std::int32_t kAirSpacingSeconds = 8;

// Speeds that a reported take-off roll runs through; from 100 kt on the
// invented samples climb, so a take-off whose reports stop lifts off and
// climbs away instead of rolling on off the end of the runway. (A landing
// roll never starts a take-off roll: that needs speeds that grow.)
void lf_takeOffRollSpeed(TrafficSample& sample, double speed) {
    if (speed <= 30.0) {
        sample.groundSpeed = 40.0;
    } else if (speed <= 60.0) {
        sample.groundSpeed = 80.0;
    } else if (speed <= 100.0) {
        sample.groundSpeed = 110.0;
    } else if (speed <= 140.0) {
        sample.groundSpeed = 150.0;
        sample.verticalRate = 600.0;
    } else if (speed <= 160.0) {
        sample.groundSpeed = 170.0;
        sample.verticalRate = 1200.0;
    } else {
        sample.groundSpeed = 180.0;
        sample.verticalRate = 2400.0;
    }
}

double lf_landingRollSpeed(double speed) {
    if (speed >= 140.0)
        return 100.0;
    if (speed >= 100.0)
        return 80.0;
    if (speed >= 80.0)
        return 60.0;
    if (speed >= 60.0)
        return 30.0;
    return 20.0;
}

// The invented sample moves on from the current one along the heading.
void lf_moveAlongHeading(const LiveAircraft& aircraft, const TrafficSample& current, TrafficSample& sample) {
    const double seconds = aircraft.onGround ? kGroundSpacingSeconds : kAirSpacingSeconds;
    const double feet = seconds * 100.0 * sample.groundSpeed * g_feetPerNm / g_ticksPerHour;
    const LatLon there =
        gf_destinationPoint(current.latitude, current.longitude, aircraft.position.heading, feet);
    sample.latitude = there.lat;
    sample.longitude = there.lon;
    sample.stationary = gf_samePosition(sample, current);
    if (aircraft.approach && aircraft.landingStage == 0) {
        sample.verticalRate = -667.0;
        sample.altitude = std::max(current.altitude - seconds * 10.005, 0.0);
        sample.airborne = sample.altitude > 0.0;
    } else if (aircraft.phase == PHASE_LIFT_OFF) {
        sample.verticalRate = 1500.0;
        sample.altitude = current.altitude + seconds * 25.0;
    }
}

void lf_standStill(TrafficSample& sample) {
    sample.stationary = true;
    sample.groundSpeed = 0.0;
}

} // namespace

bool gf_categoryShown(std::uint32_t category) {
    switch (category) {
    case CATEGORY_LIGHT:
        return LIGHT_AIRCRAFT.get();
    case CATEGORY_HIGH_PERF:
        return HIGH_PERF_AIRCRAFT.get();
    case CATEGORY_ROTORCRAFT:
        return HELICOPTERS.get();
    default:
        return category <= CATEGORY_ROTORCRAFT;
    }
}

bool lf_extrapolate(LiveAircraft& aircraft) {
    if (aircraft.phase == PHASE_TAXI_TO_STAND)
        lf_checkStandArrival(aircraft);
    if (aircraft.extrapolation < 0)
        return false;
    if (aircraft.extrapolation == 1) {
        aircraft.extrapolation = -1;
        return false;
    }
    if (aircraft.extrapolation > 1) {
        lf_addExtrapolatedSample(aircraft, aircraft.extrapolation - 1);
        return true;
    }
    // The reports have just stopped.
    if (!gf_categoryShown(aircraft.category))
        return false;
    std::int32_t allowance = kAirAllowance;
    if (aircraft.onGround) {
        const bool standing = aircraft.phase == PHASE_PARKED || aircraft.phase == PHASE_PUSH_BACK_DONE;
        allowance = standing ? kStandingAllowance : kGroundAllowance;
    } else {
        if (g_autoRangeAtAirport.load())
            return false;
        const UserState user = g_userState.load();
        if (!gf_isAtOrigin(user.latitude, user.longitude) &&
            gf_distanceNm(gf_positionOf(aircraft), LatLon{user.latitude, user.longitude}) >=
                g_rangeNm.load() - kRangeEdgeNm)
            return false;
    }
    lf_addExtrapolatedSample(aircraft, allowance);
    return true;
}

void lf_addExtrapolatedSample(LiveAircraft& aircraft, std::int32_t n) {
    aircraft.extrapolation = n;
    const TrafficSample current = aircraft.samples.front();
    TrafficSample sample = current;
    bool moves = false;
    if (current.stationary || aircraft.phase == PHASE_PARKED) {
        lf_standStill(sample);
    } else if (aircraft.onGround) {
        if (aircraft.landingRoll) {
            sample.groundSpeed = lf_landingRollSpeed(current.groundSpeed);
            sample.verticalRate = 0.0;
            moves = true;
        } else if (aircraft.takeOffRoll && current.groundSpeed >= g_rollSpeedKt) {
            // A roll whose reports fell back to a taxi's pace is taking off
            // no more (a rejected take-off, or speeds that hopping positions
            // gave): it stands like a taxi's.
            lf_takeOffRollSpeed(sample, current.groundSpeed);
            moves = true;
        } else {
            lf_standStill(sample);
        }
    } else {
        // Slowing down a little with each invented sample; an approach keeps
        // its speed for the last few.
        if (!(aircraft.approach && n < 4))
            sample.groundSpeed = std::max(sample.groundSpeed * (aircraft.approach ? 0.90 : 0.95), 1.0);
        moves = sample.groundSpeed > 0.0;
    }
    if (moves)
        lf_moveAlongHeading(aircraft, current, sample);

    std::int32_t spacing = (aircraft.onGround ? kGroundSpacingSeconds : kAirSpacingSeconds) * 100;
    if (aircraft.phase == PHASE_PUSH_BACK_DONE || aircraft.phase == PHASE_PARKED) {
        spacing = aircraft.phase == PHASE_PARKED ? kParkedDueTicks : kPushedBackDueTicks;
        // A standing aircraft no longer reporting does not hold its stand.
        aircraft.standApproach = false;
        if (Stand* stand = gf_standWithId(aircraft.standId))
            stand->occupied = 0;
    }
    sample.dueTick = current.dueTick + spacing;
    aircraft.samples.push_back(sample);
}

// Collision avoidance with the user aircraft: the ground rule, the air rule
// and the path test.
#include "traffic/lifecycle/user_collision.h"

#include "core/geodesy.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/motion/motion.h"
#include "traffic/traffic.h"

#include <cmath>

namespace {

constexpr double kWingMargin = 1.1;

// The user position at which the static parked aircraft were last examined.
// Main-loop thread.
LatLon l_lastUserCheck;

LatLon lf_userPosition(const UserState& user) {
    return LatLon{user.latitude, user.longitude};
}

// Sideways distance in feet of a point at distance d (nm) whose bearing
// differs by the angle from a line.
double lf_sidewaysFeet(double angle, double distanceNm) {
    return std::fabs(std::sin(angle)) * distanceNm * g_feetPerNm;
}

// The line a new aircraft flies along: its target heading once it has been
// in the simulator; before that (the field is still 0) the direction of its
// first two reports, or the track of the first.
double lf_trackHeading(const LiveAircraft& aircraft) {
    if (aircraft.phase != PHASE_NEW)
        return aircraft.targetHeading;
    const auto& samples = aircraft.samples;
    if (samples.size() >= 2 && !gf_samePosition(samples[0], samples[1]))
        return gf_initialBearing(gf_positionOf(samples[0]), gf_positionOf(samples[1]));
    return samples.front().track * g_radiansPerDegree;
}

} // namespace

void gf_removeAiAtUserOnGround() {
    const UserState user = g_userState.load();
    const LatLon here = lf_userPosition(user);
    const double userHalfSpan = g_userHalfSpan.load();
    for (LiveAircraft& live : g_liveAircraft) {
        if (!live.onGround || live.state != AI_IN_SIM)
            continue;
        if (gf_distanceNm(here, gf_positionOf(live)) <= kWingMargin * (userHalfSpan + live.halfWingspanNm)) {
            gf_removeAiAircraft(live);
            return;
        }
    }
    // Parked aircraft do not move: look at them again only when the user did.
    if (here.lat == l_lastUserCheck.lat && here.lon == l_lastUserCheck.lon)
        return;
    l_lastUserCheck = here;
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.state != AI_IN_SIM)
            continue;
        const LatLon stand{parked.parkedLatitude, parked.parkedLongitude};
        if (gf_distanceNm(here, stand) <= kWingMargin * (userHalfSpan + parked.halfWingspanNm)) {
            gf_removeAiAircraft(parked);
            return;
        }
    }
}

bool gf_removeLiveNearUserPath(LiveAircraft& aircraft) {
    if (aircraft.state != AI_IN_SIM)
        return false;
    const UserState user = g_userState.load();
    const LatLon here = lf_userPosition(user);
    const LatLon there = gf_positionOf(aircraft);
    const double distance = gf_distanceNm(here, there);
    bool inTheWay = false;
    if (aircraft.onGround) {
        // Lined up ahead of (or behind) a user aircraft low on final.
        if (user.altitudeAboveGround < 500.0 && distance <= 1.0) {
            const double off = gf_wrapPi(gf_initialBearing(here, there) - user.heading);
            inTheWay = lf_sidewaysFeet(off, distance) <= 50.0;
        }
    } else if (distance <= 4.0 && std::fabs(aircraft.position.altitude - user.altitude) < 1000.0) {
        // The user is close to the line the aircraft flies along.
        const double off = gf_wrapPi(aircraft.position.heading - gf_initialBearing(here, there));
        inTheWay = lf_sidewaysFeet(off, distance) <= 700.0;
    }
    if (inTheWay)
        gf_removeAiAircraft(aircraft);
    return inTheWay;
}

bool gf_userNearAiTrack(const LiveAircraft& aircraft) {
    if (aircraft.samples.empty())
        return false;
    const UserState user = g_userState.load();
    const LatLon here = lf_userPosition(user);
    const TrafficSample& first = aircraft.samples.front();
    const double distance = gf_distanceNm(here, gf_positionOf(first));
    if (distance > 6.0 || std::fabs(first.altitude - user.altitude) >= 3000.0)
        return false;
    const double off = gf_wrapPi(lf_trackHeading(aircraft) - gf_initialBearing(here, gf_positionOf(first)));
    return lf_sidewaysFeet(off, distance) <= 4000.0;
}

void gf_avoidUserAircraft() {
    if (g_userOnGround.load() != 0) {
        if (COLLISION_USER_GND.get())
            gf_removeAiAtUserOnGround();
        return;
    }
    if (!COLLISION_USER_AIR.get())
        return;
    for (LiveAircraft& live : g_liveAircraft)
        if (gf_removeLiveNearUserPath(live))
            return;
}

void gf_resetUserCollisionCheck() {
    l_lastUserCheck = LatLon{};
}

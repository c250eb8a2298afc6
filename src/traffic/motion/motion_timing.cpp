// Sample timing: when the next sample falls due, within the margins around
// its reported due tick, and at what speed a leg is flown.
#include "core/numeric.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/traffic.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kNarrowMargin = 1000; // ticks; margins decay to this
constexpr std::int32_t kMarginDecay = 100;   // ticks per step
constexpr std::int32_t kWideMargin = 3000;
constexpr std::int32_t kTakeOffDelay = 5000;
// On approach towards a ground sample without a speed of its own.
constexpr double kApproachSpeedKt = 100.0;
// The share of a leg's time by which it may be shortened or lengthened to
// bring the aircraft back to the reported time.
constexpr double kCatchUpShare = 0.25;
// A leg timed by its reported time is flown at no more than this factor of
// its speed plus this margin (knots).
constexpr double kCatchUpFactor = 2.0;
constexpr double kCatchUpKt = 30.0;

} // namespace

double gf_initialBearing(const LatLon& from, const LatLon& to) {
    const double lat1 = from.lat * g_radiansPerDegree;
    const double lat2 = to.lat * g_radiansPerDegree;
    const double dLon = (to.lon - from.lon) * g_radiansPerDegree;
    const double bearing =
        std::atan2(std::sin(dLon) * std::cos(lat2),
                   std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon));
    return bearing < 0.0 ? bearing + g_twoPi : bearing;
}

void lf_airTiming(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const TrafficSample& next = aircraft.samples[1];
    if (next.stationary) {
        if (aircraft.category == CATEGORY_ROTORCRAFT)
            lf_groundTiming(aircraft);
        return;
    }
    double speed = 0.0;
    if (aircraft.approach && !next.airborne)
        speed = current.groundSpeed > 0.0 ? current.groundSpeed : kApproachSpeedKt;
    else
        speed = lf_legSpeed(aircraft);
    const double distance = gf_distanceNm(gf_positionOf(current), gf_positionOf(next));
    lf_setNextDue(aircraft,
                  lf_legTicks(aircraft, distance, std::max(lf_travelTicks(distance, speed), g_minLegTicks)));
}

std::int32_t lf_legTicks(const LiveAircraft& aircraft, double distanceNm, std::int32_t speedTicks) {
    const TrafficSample& next = aircraft.samples[1];
    if (!next.speedFromPositions || aircraft.extrapolation > 0)
        return speedTicks;
    // The speed came from the reported positions and times: the reported
    // time is the better measure of the leg. Late, the aircraft makes up at
    // no more than twice that speed and 30 kt (a mean over a stop and a
    // start is low).
    const std::int32_t fastest = lf_travelTicks(distanceNm, kCatchUpFactor * next.groundSpeed + kCatchUpKt);
    return std::max({next.dueTick - gf_tickNow(), fastest, g_minLegTicks});
}

void lf_setNextDue(LiveAircraft& aircraft, std::int32_t k) {
    TrafficSample& next = aircraft.samples[1];
    const std::int32_t now = gf_tickNow();
    std::int32_t proposed = now + k;
    // Invented samples have no reported time to keep to.
    if (aircraft.extrapolation <= 0) {
        if (proposed > next.dueTick + aircraft.maxDelay)
            proposed = next.dueTick + aircraft.maxDelay;
        else
            proposed = std::max(proposed, next.dueTick - aircraft.maxAdvance);
        // An aircraft early or late by a few seconds (a slow start, a late
        // creation) would stay so for good: each leg makes up part of it.
        const std::int32_t catchUp = static_cast<std::int32_t>(kCatchUpShare * k);
        proposed -= std::clamp(proposed - next.dueTick, -catchUp, catchUp);
    }
    next.dueTick = std::max(proposed, now);
}

double lf_legSpeed(const LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const TrafficSample& next = aircraft.samples[1];
    if (current.groundSpeed == 0.0 && next.groundSpeed == 0.0) {
        // Neither reports a speed: the one their distance and times imply.
        const double distance = gf_distanceNm(gf_positionOf(current), gf_positionOf(next));
        const double ticks = std::max(next.dueTick - current.dueTick, g_minLegTicks);
        return std::max(distance * g_ticksPerHour / ticks, 1.0);
    }
    return (current.groundSpeed + next.groundSpeed) / 2.0;
}

std::int32_t lf_travelTicks(double distanceNm, double speedKt) {
    if (!(speedKt > 0.0))
        return g_minLegTicks;
    // Due ticks are 32-bit: a leg longer than about 100 days is cut there.
    const double ticks = std::min(distanceNm * g_ticksPerHour / speedKt, 1.0e9);
    return static_cast<std::int32_t>(std::lround(ticks));
}

void lf_decayMargins(LiveAircraft& aircraft) {
    if (aircraft.maxAdvance > kNarrowMargin)
        aircraft.maxAdvance = std::max(aircraft.maxAdvance - kMarginDecay, kNarrowMargin);
    if (aircraft.maxDelay > kNarrowMargin)
        aircraft.maxDelay = std::max(aircraft.maxDelay - kMarginDecay, kNarrowMargin);
}

void lf_widenMargins(LiveAircraft& aircraft) {
    aircraft.maxAdvance = kWideMargin;
    aircraft.maxDelay = aircraft.takeOffRoll ? kTakeOffDelay : kWideMargin;
}

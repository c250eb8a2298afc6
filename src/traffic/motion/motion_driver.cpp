// The motion pass over the live aircraft, the hand-off of their positions,
// and the step from one sample to the next.
#include "core/log.h"
#include "core/numeric.h"
#include "core/time_utils.h"
#include "sim_link/sim_link.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Above this frame rate the simulator link flushes so often that waiting for
// its lock costs less than dropping a tick's positions.
constexpr float kWaitAboveFrameRate = 50.0f;

// One tick of an aircraft in the simulator.
void lf_moveInSimulator(LiveAircraft& aircraft) {
    if (aircraft.samples.empty()) {
        // Nothing to fly to; the position stays where it is.
        g_fillPositions->push_back(PositionUpdate{aircraft.position, aircraft.objectId});
        return;
    }
    if (gf_tickNow() >= aircraft.samples.front().dueTick) {
        lf_advanceSample(aircraft);
        aircraft.position.verticalSpeed = aircraft.verticalRate / 60.0;
        const bool standing = aircraft.samples.empty() || aircraft.samples.front().stationary;
        aircraft.position.airspeed = standing ? 0.0 : aircraft.speed;
    }
    if (aircraft.state != AI_IN_SIM)
        return;
    if (!aircraft.samples.empty() && !aircraft.samples.front().stationary)
        lf_integrateTick(aircraft);
    g_fillPositions->push_back(PositionUpdate{aircraft.position, aircraft.objectId});
}

// The filled buffer goes to the simulator link by a swap of the two
// pointers under its lock; the link sends the other one on its Frame event.
void lf_handOverPositions() {
    std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (g_frameRate.load() <= kWaitAboveFrameRate) {
            // The link is sending; fresh positions follow next tick.
            g_fillPositions->clear();
            return;
        }
        lock.lock(); // a failed lock throws std::system_error to the main loop
    }
    std::swap(g_fillPositions, g_sendPositions);
    g_fillPositions->clear();
}

} // namespace

void gf_moveLiveAircraft() {
    bool marked = false;
    // By index: the creation decision may append to other containers, never
    // to this one, but references are taken afresh each time anyway.
    for (std::size_t i = 0; i < g_liveAircraft.size(); ++i) {
        LiveAircraft& aircraft = g_liveAircraft[i];
        if (aircraft.state == AI_IN_SIM)
            lf_moveInSimulator(aircraft);
        else if (aircraft.state == AI_NOT_CREATED)
            gf_decideCreation(aircraft);
        marked = marked || g_liveAircraft[i].eraseMark != 0;
    }
    if (marked)
        std::erase_if(g_liveAircraft, [](const LiveAircraft& aircraft) { return aircraft.eraseMark != 0; });
    lf_handOverPositions();
}

void lf_advanceSample(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    for (;;) {
        // In the air a run of stationary samples is a stale report: skip to
        // its last one.
        while (samples.size() >= 2 && !aircraft.onGround && samples[1].stationary &&
               aircraft.category != CATEGORY_ROTORCRAFT)
            samples.pop_front();
        if (samples.size() >= 2)
            break;
        if (lf_extrapolate(aircraft))
            continue;
        if (aircraft.phase != PHASE_PARKED)
            lf_learnSoftOnDisappear(aircraft);
        gf_removeAiAircraft(aircraft);
        return;
    }
    lf_stepToNextSample(aircraft);
}

void lf_stepToNextSample(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    lf_dropCurve(aircraft);
    aircraft.curveParameter = 0.0;
    {
        const TrafficSample& current = samples[0];
        TrafficSample& next = samples[1];
        if (!next.stationary && gf_samePosition(next, current))
            next.stationary = true;
        if (!next.stationary)
            aircraft.targetHeading = gf_initialBearing(gf_positionOf(current), gf_positionOf(next));
    }
    if (aircraft.onGround)
        lf_groundPrepare(aircraft);
    else
        lf_airTiming(aircraft);
    // The preparation may have replaced the queue; it always leaves a next
    // sample, but a queue cut short must not be stepped past its end.
    if (samples.size() < 2) {
        aircraft.latitudeStep = 0.0;
        aircraft.longitudeStep = 0.0;
        return;
    }
    const TrafficSample& next = samples[1];
    if (next.stationary) {
        aircraft.latitudeStep = 0.0;
        aircraft.longitudeStep = 0.0;
        if (!aircraft.landingRoll && !aircraft.takeOffRoll)
            lf_decayMargins(aircraft);
    } else {
        const double ticks = std::max(next.dueTick - gf_tickNow(), g_minLegTicks);
        aircraft.latitudeStep = (next.latitude - aircraft.position.latitude) / ticks;
        // Across the antimeridian the short way round, not 360 degrees back.
        aircraft.longitudeStep = gf_wrap180(next.longitude - aircraft.position.longitude) / ticks;
        if (aircraft.onGround)
            lf_groundStep(aircraft);
        else
            lf_airStep(aircraft);
    }
    samples.pop_front();
}

void gf_holdPositionForLiveryChange(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    TrafficSample hold;
    if (!samples.empty())
        hold = samples.front();
    if (aircraft.phase != PHASE_PARKED) {
        const bool there =
            hold.latitude == aircraft.position.latitude && hold.longitude == aircraft.position.longitude;
        hold.latitude = aircraft.position.latitude;
        hold.longitude = aircraft.position.longitude;
        hold.altitude = aircraft.position.altitude;
        hold.roll = aircraft.position.bank;
        hold.rollValid = true;
        hold.stationary = there;
    } else {
        if (samples.size() >= 2) {
            gf_log(fmt::format("{:8}: {} {} livery change stream.size: {} !", gf_standText(aircraft.standId),
                               aircraft.callsign, gf_utcClockText(), samples.size()));
            samples.resize(1);
        }
        hold.stationary = true;
        hold.track = aircraft.position.heading * 180.0 / g_pi;
    }
    hold.dueTick = gf_tickNow() + 1;
    samples.push_front(hold);
    aircraft.state = AI_LIVERY_CHANGE;
}

void gf_setPhase(LiveAircraft& aircraft, std::uint32_t phase) {
    if (aircraft.phase == phase)
        return;
    aircraft.previousPhase = aircraft.phase;
    aircraft.phase = phase;
}

double gf_wrapTwoPi(double radians) {
    // Every aircraft's heading passes here every tick and is nearly always
    // within a turn of the range: there fmod's result is the plain
    // difference, exact by Sterbenz's lemma, so the shortcut gives the
    // same bits without fmod's cost.
    if (radians >= 0.0 && radians < g_twoPi)
        return radians;
    if (radians >= g_twoPi && radians < 2.0 * g_twoPi) {
        const double wrapped = radians - g_twoPi;
        return wrapped >= g_twoPi ? 0.0 : wrapped;
    }
    double wrapped = std::fmod(radians, g_twoPi);
    if (wrapped < 0.0)
        wrapped += g_twoPi;
    return wrapped >= g_twoPi ? 0.0 : wrapped;
}

double gf_wrapPi(double radians) {
    double wrapped = gf_wrapTwoPi(radians);
    return wrapped > g_pi ? wrapped - g_twoPi : wrapped;
}

double gf_wrap180(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped > 180.0)
        wrapped -= 360.0;
    else if (wrapped < -180.0)
        wrapped += 360.0;
    return wrapped;
}

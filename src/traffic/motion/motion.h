// The motion of the live aircraft: the replay of their queued samples.
//
// This room (traffic/motion/) offers the motion pass (below) and, for the
// intake and the parking, the rules it applies at the samples: the flight
// phases (flight_phases.h), the ground paths (ground_paths.h) and the
// vertical profile and control events (vertical_profile.h).
//
// Every sample of a live aircraft carries the tick at which the aircraft is
// to stand at its position. Once per 10 ms tick the motion pass moves every
// aircraft in the simulator by one tick and, when the front sample falls
// due, steps on to the next one: stale airborne samples are skipped, the
// track is continued with invented samples when the reports stop (and the
// aircraft removed when it may not be continued), the per-tick steps towards
// the next sample are worked out and that sample's due tick is kept within
// margins of the reported one. The positions then go to the simulator link
// through its double buffer. What happens at a sample on the ground, in the
// air and at a stand is left to the flight phases (flight_phases.h), the
// ground paths (ground_paths.h), the vertical profile (vertical_profile.h)
// and the stand arrival (stand_arrival.h), which the pass calls at fixed
// points.
//
// Terms used by all of these units: the front sample is the one being flown
// to; when it falls due it is the current sample C and the one after it the
// next sample N. Margins: how far the due tick of N may be moved earlier
// (maximum advance) or later (maximum delay) than reported.
//
// Threads: main-loop thread only; it owns every LiveAircraft. The only data
// shared with another thread are the position buffers, swapped under
// g_simConnectMutex (sim_link/ai_queues.h).
#pragma once

#include "core/geodesy.h"
#include "core/numeric.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>

// Traffic ticks in one hour: a distance in nm x this / a speed in knots is a
// travel time in ticks.
inline constexpr double g_ticksPerHour = 360000.0;
// The shortest time a leg is given, in ticks.
inline constexpr std::int32_t g_minLegTicks = 25;

// The motion pass: moves the aircraft in the simulator, runs the creation
// decision of those waiting for it, drops the records marked for erasure
// and hands the positions to the simulator link. Once per traffic tick.
void gf_moveLiveAircraft();
// Initial great-circle bearing from one position to another, radians in
// 0..2 pi.
double gf_initialBearing(const LatLon& from, const LatLon& to);
// Keeps the aircraft where it is while its object is removed and created
// again with another livery: a sample at the present position is put in
// front, due at the next tick, and the state becomes 3.
void gf_holdPositionForLiveryChange(LiveAircraft& aircraft);

// The category may be shown at all: light, high-performance and rotary
// aircraft each have their setting; a category outside 0..5 never is.
bool gf_categoryShown(std::uint32_t category);

// Angles: radians into 0..2 pi and into -pi..pi; degrees into -180..180.
double gf_wrapTwoPi(double radians);
double gf_wrapPi(double radians);
double gf_wrap180(double degrees);
// The payload position and a sample's position as LatLon.
inline LatLon gf_positionOf(const LiveAircraft& aircraft) {
    return LatLon{aircraft.position.latitude, aircraft.position.longitude};
}
inline LatLon gf_positionOf(const TrafficSample& sample) {
    return LatLon{sample.latitude, sample.longitude};
}
inline bool gf_samePosition(const TrafficSample& a, const TrafficSample& b) {
    return a.latitude == b.latitude && a.longitude == b.longitude;
}
// A phase change keeps the old phase as the previous one; a change to the
// phase already held changes nothing.
void gf_setPhase(LiveAircraft& aircraft, std::uint32_t phase);

// The steps of the pass, named for the units that call them.
// At a due front sample: skips stale samples, extrapolates or removes, and
// steps on.
void lf_advanceSample(LiveAircraft& aircraft);
// With one sample left: true when an invented sample was added.
bool lf_extrapolate(LiveAircraft& aircraft);
// Adds one invented sample after the current one, n more being allowed.
void lf_addExtrapolatedSample(LiveAircraft& aircraft, std::int32_t n);
// Works out the steps from the current to the next sample, then drops the
// current one.
void lf_stepToNextSample(LiveAircraft& aircraft);
// Due tick of the next sample of an aircraft in the air.
void lf_airTiming(LiveAircraft& aircraft);
// The next sample falls due k ticks from now, within the margins.
void lf_setNextDue(LiveAircraft& aircraft, std::int32_t k);
// Speed between the current and the next sample, knots.
double lf_legSpeed(const LiveAircraft& aircraft);
// The ticks a leg to the next sample takes, given its length (the caller
// has just measured it) and the ticks its speed gives: to a sample whose
// speed came from the positions, the ticks to its due tick.
std::int32_t lf_legTicks(const LiveAircraft& aircraft, double distanceNm, std::int32_t speedTicks);
// Travel ticks over a distance at a speed, rounded to the nearest whole
// tick.
std::int32_t lf_travelTicks(double distanceNm, double speedKt);
// Margin decay of a normal step: each margin above 1000 ticks loses 100.
void lf_decayMargins(LiveAircraft& aircraft);
// Margins of 3000 ticks (the delay 5000 during the take-off roll).
void lf_widenMargins(LiveAircraft& aircraft);

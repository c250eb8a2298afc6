// Flight phases of a live aircraft and the rules at the samples of an
// aircraft on the ground: take-off roll, lift-off and climb-out, landing
// roll.
//
// Phases (LiveAircraft::phase, FlightPhase in ai_aircraft.h): 7 new -> 4
// airborne, 6 parked or 2 taxiing at creation; 6 -> 0 push-back -> 1 waiting
// to taxi -> 2, or 6 -> 2 pull-out; 2 -> 5 taxiing onto a chosen stand -> 6
// parked, or back to 2; 2 -> 3 lift-off -> 4 once the climb-out is done; any
// phase but 3 -> 4 at a step in the air; 4 or 6 -> 2 at a step on the
// ground. The take-off roll lasts from its start until lift-off, the landing
// roll from touchdown until the aircraft turns off the runway or takes off
// again.
//
// Threads: main-loop thread only. Control events go to the simulator link's
// queues (vertical_profile.h).
#pragma once

#include "traffic/ai_aircraft.h"

#include <cstdint>

// The speed from which a category lifts off, knots (0 for rotorcraft).
double gf_liftOffSpeed(std::uint32_t category);

// A ground report at least this fast is a take-off or landing roll (knots).
inline constexpr double g_rollSpeedKt = 43.0;

// At a sample of an aircraft on the ground whose next sample moves.
void lf_groundStep(LiveAircraft& aircraft);
// A taxiing aircraft whose sample after `last` is airborne, or who is at
// 43 kt in both and getting faster (since `before` as well, when it is
// known), straight on (within 30 degrees of the way it went from `before`
// to `last`, or else of `way`, radians), begins its take-off roll: a landing
// roll slows down, a speed kept from it stays the same, positions that hop
// about an apron go every way.
bool gf_beginsTakeOffRoll(const TrafficSample* before, const TrafficSample& last, const TrafficSample& sample,
                          double way);
// Whether samples from `earliest` on may start a take-off roll: none of
// them was taken from a run of reports beyond the aircraft's reach. Such a
// run shows where the aircraft went, not how fast: its pace counts from
// where it stood, and a hop of 400 m read as a move makes 60-90 kt.
bool gf_speedsTellARoll(const LiveAircraft& aircraft, const TrafficSample& earliest);
// The take-off roll begins (from the ground step, and from the sample
// intake when a taxiing aircraft reaches 43 kt).
void lf_startTakeOffRoll(LiveAircraft& aircraft);
void lf_liftOff(LiveAircraft& aircraft);
void lf_landingRollStep(LiveAircraft& aircraft);
// Every sample after the current one is airborne (true when there is none);
// every one is at least as fast as 80 % of the category's lift-off speed.
bool lf_allNextAirborne(const LiveAircraft& aircraft);
bool lf_allNextAtLiftOffSpeed(const LiveAircraft& aircraft);
// One tick of the rotation and the initial climb in phase 3 (from the
// per-tick integration).
void lf_climbOutTick(LiveAircraft& aircraft);

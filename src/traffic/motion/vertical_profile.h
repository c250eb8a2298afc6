// The vertical profile, attitude and configuration of a replayed aircraft,
// and the control events that configure it.
//
// The traffic service reports position, altitude, vertical rate, ground
// speed and sometimes roll and heading, but neither attitude nor
// configuration. At each sample in the air the air step sets the altitude,
// pitch, heading and bank steps towards the next sample, corrects descents
// for the local QNH, sets lights, gear, flaps and throttle by height, and
// starts an approach (or a go-around) near the park airport. Every tick the
// vertical integration flares an approaching aircraft in four stages before
// touchdown and lowers the nose after it.
//
// Pitch and bank are radians as the simulator counts them: negative pitch is
// nose up.
//
// Threads: main-loop thread. Each control event is one append to the
// simulator link's event queue under g_simConnectMutex (sim_link/ai_queues.h).
#pragma once

#include "traffic/ai_aircraft.h"

#include <cstdint>

// SPOILERS_SET data of fully extended spoilers.
inline constexpr std::uint32_t g_spoilersFull = 16383;

// Control events. Throttle step 0..5 (5 sends nothing) and flaps step 0..4
// are sent only when they change; a flaps step outside 0..4 (or a throttle
// step above 5) throws std::out_of_range. Gear (0 up, 1 down) and spoilers
// are sent every time. Rotorcraft get neither flaps, gear nor spoilers.
void gf_setThrottle(AiAircraft& aircraft, std::uint32_t step);
void gf_setFlaps(AiAircraft& aircraft, std::int32_t step);
void gf_setGear(AiAircraft& aircraft, std::uint8_t down);
void gf_setSpoilers(AiAircraft& aircraft, std::uint32_t data);
// Engines off and the lights of a parked aircraft (the cabin lit in nine of
// ten aircraft, never at a cargo stand).
void gf_shutDownAtStand(AiAircraft& aircraft);

// At a sample of an aircraft in the air whose next sample moves.
void lf_airStep(LiveAircraft& aircraft);
// One tick of flare, derotation, attitude and altitude (every phase but 3).
void lf_verticalTick(LiveAircraft& aircraft);

// The steps of the air step.
// Descent rate in ft/min, corrected for the QNH above 100 ft above ground.
double lf_descentRate(const LiveAircraft& aircraft);
// Jumps to the k-th queued sample (the current one being the first) when it
// is airborne: true when it did.
bool lf_skipToAirborneSample(LiveAircraft& aircraft, std::size_t k);
// The aircraft is in the air but the current and next samples are on the
// ground (a take-off reported late, or a landing).
void lf_groundSamplesInAir(LiveAircraft& aircraft);
// Bank towards a turn of the given angle (radians) over n ticks.
void lf_setBankRate(LiveAircraft& aircraft, double turn, double ticks);
void lf_climbConfiguration(LiveAircraft& aircraft);
void lf_approachConfiguration(LiveAircraft& aircraft);

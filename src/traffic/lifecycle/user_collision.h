// Collision avoidance with the user aircraft.
//
// The replayed traffic knows nothing of the user's aircraft, which may stand
// on a stand a real aircraft used, taxi where real aircraft taxi, or land on
// a runway where a real aircraft lines up. Once a second this removes the AI
// aircraft in the user's way: on the ground those that overlap the user
// aircraft, in the air those close to the user's path. The path test also
// holds back new aircraft that would appear in front of the user.
//
// Threads: main-loop thread. g_userState is the main loop's own copy;
// g_userOnGround and g_userHalfSpan are atomics written by the simulator
// link.
#pragma once

#include "traffic/ai_aircraft.h"

// The ground rule (user aircraft on the ground): the first live aircraft on
// the ground overlapping the user aircraft is removed; otherwise, once the
// user has moved, the first static parked aircraft overlapping it.
void gf_removeAiAtUserOnGround();
// The air rule (user aircraft airborne): removes the live aircraft when it
// lies on the user's path; true when removed.
bool gf_removeLiveNearUserPath(LiveAircraft& aircraft);
// The path test of the creation decision: the user aircraft lies near the
// line the aircraft's first sample flies along.
bool gf_userNearAiTrack(const LiveAircraft& aircraft);
// The per-second collision avoidance: the ground rule with
// COLLISION_USER_GND, the air rule over the live aircraft (until one is
// removed) with COLLISION_USER_AIR.
void gf_avoidUserAircraft();
// A new traffic run examines the static parked aircraft afresh.
void gf_resetUserCollisionCheck();

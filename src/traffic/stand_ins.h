// TEMPORARY: the functions of the traffic manager's other units (motion,
// flight phases, control events, stand learning, conflicts, stand search,
// static parking, flight plans) that the intake, the tick and the lifecycle
// call. Each is declared here with a minimal body in stand_ins.cpp until its
// own unit exists; whoever writes that unit moves the declaration into the
// unit's header, includes that header where this one is included, and
// deletes the body here. The bodies do only what keeps a traffic run going
// (creation decisions, positions handed to the link, the control events'
// steps); none of them is the real rule.
#pragma once

#include "airport_data/stands.h"
#include "core/geodesy.h"
#include "core/time_utils.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Motion: the per-tick pass over the live aircraft (creation decisions of
// state 0, positions of state 2, the erase sweep, the buffer swap); the
// initial great-circle bearing in radians 0..2 pi; holding an aircraft's
// position while it is created again with another livery (state 3).
void gf_moveLiveAircraft();
double gf_initialBearing(const LatLon& from, const LatLon& to);
void gf_holdPositionForLiveryChange(LiveAircraft& aircraft);

// Flight phases: the take-off roll begins.
void lf_startTakeOffRoll(LiveAircraft& aircraft);

// Control events: throttle step 0..5, flaps step 0..4, gear 0 up / 1 down,
// engines off with the parked lights.
void gf_setThrottle(AiAircraft& aircraft, std::uint32_t step);
void gf_setFlaps(AiAircraft& aircraft, std::int32_t step);
void gf_setGear(AiAircraft& aircraft, std::uint8_t down);
void gf_shutDownAtStand(AiAircraft& aircraft);

// Conflicts: the AI aircraft at the reserved stand is removed; the
// same-callsign rule; static aircraft make place at a stand a
// live aircraft takes; the stand rules for a new live aircraft placed at a
// stand, which give the newcomer the erase mark when they refuse it.
void gf_freeReservedStand();
void gf_removeGhost(const std::string& callsign);
void gf_makePlaceAtStand(LiveAircraft& aircraft, Stand& stand);
void lf_resolveSameStand(LiveAircraft& newcomer, Stand& stand);
void lf_checkAdjacentLive(LiveAircraft& newcomer, Stand& stand);
// Collision avoidance: the user aircraft's path comes near the aircraft's
// reported track.
bool gf_userNearAiTrack(const LiveAircraft& aircraft);

// Stands: a cargo aircraft marks its stand as a cargo stand.
void lf_learnCargoStand(LiveAircraft& aircraft);

// Flight plans: the folder (data folder / "orig_dest"), a plan's file name
// "{object id}.pln", and the plan of a live AI written (and sent) once its
// object id is known.
extern std::filesystem::path g_planFolder;
std::filesystem::path gf_planFileName(std::uint32_t objectId);
void lf_sendFlightPlan(LiveAircraft& aircraft);

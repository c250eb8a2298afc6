// TEMPORARY: the functions of the parking units (stand learning, stand
// search, static parking) that the intake, the tick, the lifecycle and the
// motion call. Each is declared here until its own unit exists; whoever
// writes that unit moves the declaration into the unit's header, includes
// that header where this one is included, and deletes the body in
// stand_ins.cpp (or, for the last three, the tests' stand-in bodies). The
// bodies do only what keeps a traffic run going; none of them is the real
// rule.
#pragma once

#include "airport_data/stands.h"
#include "core/time_utils.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <string>
#include <vector>

// Stand learning: a real option of the stand for the aircraft at the slot;
// true when it learned.
bool gf_learnRealOption(std::uint32_t standId, LiveAircraft& aircraft, std::uint8_t tracking,
                        HalfHourSlot slot, std::uint8_t erase);

// Stands: the free stand that fits the aircraft within maxNm of the
// position, or null.
Stand* gf_freeStandNear(double latitude, double longitude, const AiAircraft& aircraft, double maxNm,
                        bool optionSearch);

// Static parking: the next planned static aircraft; the maximum of parked
// aircraft when a live aircraft parks (extra 1: one not yet counted).
void gf_prepareNextStatic();
void gf_enforceMaxPark(std::uint8_t extra);

// Not yet defined in the program (nothing the program runs today reaches
// them); the traffic tests give them stand-in bodies.
// Stand learning: the soft rule for an aircraft near the park airport
// without a stand, when its reports ended or its take-off roll began; the
// first stand of g_stands with the name, or end().
void lf_learnSoftOnDisappear(LiveAircraft& aircraft);
std::vector<Stand>::iterator gf_findStandByName(const std::string& name);
// The reserved stand of the park airport (the user's own); empty when there
// is none. Main-loop thread.
extern std::string g_reservedStand;

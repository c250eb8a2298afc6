// Stand occupancy learning: the running program teaches the park airport's
// stands who stands there and when.
//
// A live aircraft that parks at a stand adds a real option (its registration
// on this weekday) or extends the one it has, half-hour by half-hour, until
// it leaves; one that takes off from, or vanishes near, the park airport
// without a known stand adds a soft (assumed) option at a stand chosen for
// it. The stand's two learning maps remember, per hex id, the half-hour last
// recorded and the option that received it, so that the half-hours between
// an arrival and a departure can be filled in. Every change counts as a
// stand update; the updates are saved as the airport's learned file when the
// park airport is left.
//
// It also lists the live aircraft parked at stands with their minutes there
// (for the parking renewal) and removes those parked too long.
//
// Threads: main-loop thread only.
#pragma once

#include "airport_data/stands.h"
#include "core/time_utils.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <string>
#include <vector>

// One live aircraft parked at a stand, with its whole minutes there (0 while
// it still reports from the stand).
struct LiveParkedTime {
    std::string callsign;
    std::uint64_t spare = 0;
    std::uint32_t standId = 0;
    std::uint32_t minutes = 0;
};

// Unit stand_learning. Filled by gf_listLiveParked, read by the parking
// renewal and the option search; main-loop thread.
extern std::vector<LiveParkedTime> g_liveParkedTimes;

// Live aircraft parked longer than this without reports are removed (unless
// INITIAL_LOAD_ONLY), heavy ones after twice as long.
inline constexpr std::uint32_t g_liveParkedLimitMinutes = 90;
inline constexpr std::uint32_t g_heavyParkedLimitMinutes = 180;

// Real learning at the stand for the aircraft at the slot. tracking 0 at an
// arrival or a placement, 1 (with erase 1) when the aircraft begins to leave.
// True when an option was added or extended. Needs a registration and a
// callsign.
bool gf_learnRealOption(std::uint32_t standId, LiveAircraft& aircraft, std::uint8_t tracking,
                        HalfHourSlot slot, std::uint8_t erase);
// Soft learning: the same on soft options and the soft map; nothing is ever
// erased.
bool lf_learnSoftOption(std::uint32_t standId, LiveAircraft& aircraft, std::uint8_t tracking,
                        HalfHourSlot slot);
// The soft rule for an aircraft near the park airport without a stand, when
// its reports ended or its take-off roll began.
void lf_learnSoftOnDisappear(LiveAircraft& aircraft);
// Whether the aircraft may learn at the slot: not within three half-hours of
// its last learning (unless forced). Records the slot when it may.
bool lf_learningDue(HalfHourSlot slot, std::uint32_t hexId, std::uint8_t force);

// One more learned change of the park airport's stands; the window's copy
// follows.
void gf_countStandUpdate();

// The first stand of g_stands with the name (Stand::id), or end().
std::vector<Stand>::iterator gf_findStandByName(const std::string& name);
// The first stand of g_stands with the stand id (Stand::number), or null.
Stand* gf_findStandById(std::uint32_t standId);
// The stand is given to an aircraft: taken, and its neighbours marked.
void gf_markStandAssigned(Stand& stand);

// Fills g_liveParkedTimes (sorted by minutes, fewest first) with the live
// aircraft parked at stands, removing those parked too long.
void gf_listLiveParked();
// Whole minutes since the aircraft arrived at its stand.
std::uint32_t gf_minutesAtStand(const LiveAircraft& aircraft);

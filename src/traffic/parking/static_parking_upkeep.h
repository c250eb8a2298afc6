// Static parked aircraft: their creation from the parking plan and their
// upkeep.
//
// The tick takes the last entry of the plan every 500 ms (when no live
// creation waits) and makes it a static aircraft at its stand: a callsign
// ending in "*", one of the program's own hex ids (1..9999, then 1, 2, ...
// again, skipping those still held),
// a livery from the matcher, and a creation request for the simulator link.
// When a live aircraft parks and the park airport holds more parked aircraft
// than wanted ("max park"), the one at a stand longest gives way.
//
// Threads: main-loop thread; gf_removeAllStaticParked also on FinalExit after
// the main loop stopped its traffic work.
#pragma once

#include "traffic/traffic.h"

#include <cstdint>
#include <string>

// Unit static_parking_upkeep: the last hex id given to a static aircraft.
// Main-loop thread. Never reset in a session: a restart's new statics must
// not take the ids that the simulator may still hold for the old ones.
extern std::uint32_t g_staticIdCounter;

// Creates the static aircraft of the plan's last entry and queues its
// creation, unless a live aircraft stands or is arriving at the stand or next
// to it, the stand is gone or no livery fits (the entry is then dropped).
void gf_prepareNextStatic();
// A live aircraft parked (extra 0) or is made at a stand (extra 1, not yet
// counted): too many parked aircraft make the live one parked longest and
// then the static one parked longest give way.
void gf_enforceMaxPark(std::uint8_t extra);
// Removes up to count live aircraft parked at stands, those parked longest
// first.
void gf_removeSurplusLiveParked(std::int64_t count);
// Removes every static parked aircraft, or cancels its queued creation.
void gf_removeAllStaticParked();

// The static aircraft's callsign for a plan entry: the arrival callsign when
// it stays, the departure callsign when it leaves, without trailing "_" and
// with "*"; airline, counter and "*" without a callsign.
std::string gf_staticCallsign(const StaticParkingEntry& entry, std::uint32_t counter);

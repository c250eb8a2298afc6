// Taxiing to a stand and arriving there.
//
// A live aircraft that lands at the park airport (or taxis there after a
// route change) stops somewhere near the gates when its reports end or stand
// still. When it stops near a free stand that it may take, the stand is
// cleared of conflicting aircraft (conflicts.h), a final leg onto the stand
// position is appended (phase 5), and when the replay runs dry within 2 m of
// the stand the aircraft parks: phase 6, engines off, the stand's occupancy
// learned. A cargo aircraft teaches its stand that it takes cargo.
//
// Threads: main-loop thread only. The stand list is also read by the
// simulator link's thread through the nearest-stand lookup (its own lock);
// the user position comes from the link's cache, copied whole.
#pragma once

#include "airport_data/stands.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>

// The stand of g_stands with the stand id (its number), or null.
Stand* gf_standWithId(std::uint32_t standId);

// A taxiing aircraft that stops looks for a free stand near its last sample
// (55 m with the wide radius, else 20 m); true when it takes one.
bool lf_findStandForTaxiing(LiveAircraft& aircraft, bool wideRadius);
// The final leg from the only queued sample onto the stand.
void lf_appendStandLeg(LiveAircraft& aircraft, double latitude, double longitude, double heading);
// In phase 5 when the queue runs dry: parks within 2 m of the stand, else
// back to taxiing.
void lf_checkStandArrival(LiveAircraft& aircraft);
// A cargo aircraft at a stand not known to take cargo marks it as a cargo
// stand.
void lf_learnCargoStand(LiveAircraft& aircraft);

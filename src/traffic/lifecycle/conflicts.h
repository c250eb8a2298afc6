// Conflicts between AI aircraft.
//
// Live and static parked aircraft come from different sources (live
// reports, parked-traffic reports, the program's own stand choice), so one
// real aircraft can show up twice, two aircraft can claim one stand, and
// wingtips can overlap at neighbouring stands or along a taxi route. The
// traffic service also reports duplicates of an aircraft under its callsign
// followed by "_" (ghosts). Each rule here removes the loser through
// gf_removeAiAircraft (lifecycle.h) or refuses the newcomer (erase mark).
// Collisions with the user aircraft are user_collision.h.
//
// The log lines are written only when LOG is set.
//
// Threads: main-loop thread (the tick and the per-second work).
#pragma once

#include "airport_data/stands.h"
#include "traffic/ai_aircraft.h"

#include <string>

// A line of the conflict rules, logged only with the LOG setting on.
void lf_conflictLog(const std::string& text);

// The same-callsign rule for a live aircraft about to be created or given a
// new callsign: a live "callsign_" ghost is removed and never comes back.
void gf_removeGhost(const std::string& callsign);

// The static parked aircraft stands for the new live aircraft (same reported
// hex id, registration, or a same or coupled callsign); logs the reason. The
// stem is the live callsign less its last character. The caller removes the
// first static aircraft that answers true.
bool gf_isParkedTwinOfNewLive(const LiveAircraft& live, const std::string& stem, bool onGround,
                              const AiAircraft& parked);
// Removes the static parked twin (callsign followed by "*", or the same
// registration) of a live aircraft in the simulator on the ground.
void gf_removeParkedTwinOfLive(const LiveAircraft& live);
// Removes the static parked aircraft when the taxiing live aircraft's wings
// would touch it; true when removed.
bool gf_removeParkedNearTaxiingLive(const LiveAircraft& live, AiAircraft& parked);
// The per-second taxi check: each live aircraft taxiing in the simulator
// that moved since the last check removes at most one static parked
// aircraft in its way. Run while COLLISION_LIVE_PARKED_GND is set.
void gf_removeParkedNearTaxiingTraffic();
// Removes the AI aircraft standing at the reserved stand (a static one
// first).
void gf_freeReservedStand();

// Static parked aircraft make place at a stand a live aircraft takes, and
// at its neighbours where the wings would overlap.
void gf_makePlaceAtStand(LiveAircraft& live, Stand& stand);
// A new live aircraft placed at a stand at its creation against a live
// aircraft parked there / at a neighbour stand: true when the newcomer is
// refused (it then carries the erase mark).
bool lf_resolveSameStand(LiveAircraft& newcomer, Stand& stand);
bool lf_checkAdjacentLive(LiveAircraft& newcomer, Stand& stand);
// A taxiing aircraft takes a stand: the live aircraft parked there, and at
// neighbour stands where the wings would overlap, are removed.
void lf_clearStandLive(LiveAircraft& taxiing, Stand& stand);
void lf_clearAdjacentLive(LiveAircraft& taxiing, Stand& stand);

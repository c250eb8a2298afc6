// Airport stand data: the stands of the park airport.
//
// This subsystem keeps what the program knows about where aircraft park. An
// airport stand file (airport_file.h) lists an airport's stands and, per
// stand, the aircraft seen there on which weekday and in which half-hours
// (stand_option.h). The traffic manager chooses a park airport and has its
// file loaded into g_stands (park_airport_load.h), merged with what was
// learned there in earlier runs (learned_file.h); static and live parking
// then work on that list, and the nearest-stand lookup (nearest_stand.h)
// names the stand under a position.
//
// Threads: g_stands belongs to the main-loop thread, which alone changes it
// and reads options, flags and radii without a lock. The simulator link's
// thread reads ids and positions through the nearest-stand lookup. So every
// change of the list's membership and of a stand's id or position is made
// under g_standsMutex, which the lookup holds while it walks the list. No
// other lock is taken, and no file is read or downloaded, while it is held.
//
// Calls from other subsystems: the traffic manager drives this subsystem
// (choosing, fetching, loading and saving the park airport's file, the stand
// list and its quality factors, the nearest stand); the shell runs the
// add-on airport scan at start-up; the simulator link asks only the
// nearest-stand lookup for the stand under the user aircraft; the Traffic
// Reader reads only whether the park airport's file is loaded; the livery
// matcher takes a Stand for a static aircraft's livery. This subsystem in
// turn reads the traffic manager's park airport (traffic/park_airport.h),
// the traffic client's traffic week (traffic_client/rt_client.h) and the
// user-on-ground flag (sim_link/user_aircraft.h), and the learned-file
// reader calls the automatic range (traffic/auto_range.h).
#pragma once

#include "airport_data/stand_option.h"
#include "core/numeric.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// What the traffic manager last recorded for one live aircraft at a stand:
// the half-hour it recorded and the option it extends.
struct StandLearning {
    HalfHourSlot slot;
    std::uint32_t option = 0;
};
using StandLearningMap = std::unordered_map<std::uint32_t, StandLearning>; // by hex id

// Where a stand lies and where a parked aircraft points.
struct StandPosition {
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double heading = 0.0;   // radians
};

// Files hold metres; in memory radii are nautical miles (1 / 1852).

struct Stand {
    // Files give the radius in metres; it is kept in nautical miles.
    Stand(std::string id, StandOptions options, const StandPosition& position, double radiusMetres,
          bool cargo, bool ramp, bool heli);

    StandOptions options;
    StandLearningMap realLearning;         // live aircraft recorded as real options since the load
    StandLearningMap softLearning;         // the same for soft options
    std::string id;                        // the parkpos id, unique within one file
    std::vector<std::uint32_t> neighbours; // stand numbers of the stands that overlap this one
    double latitude = 0.0;                 // degrees
    double longitude = 0.0;                // degrees
    double heading = 0.0;                  // radians
    double radius = 0.0;                   // nautical miles
    std::uint32_t number = 0;              // position in g_stands from 1; 0 until numbered
    std::uint8_t manual = 0;               // created by hand in a learned file
    std::uint8_t radiusChange = 0;         // radius differs from the airport file's
    std::uint8_t cargoChange = 0;          // cargo flag differs from the airport file's
    std::uint8_t duplicateName = 0;        // the scenery scan met another position of this name
    std::uint8_t taken = 0;                // given to a static aircraft by the parking computation
    std::uint8_t occupied = 0;             // an AI aircraft stands there in the simulator
    std::uint8_t blocked = 0;              // reserved stand or the stand under the user aircraft
    std::uint8_t neighbourTaken = 0;       // a stand of the neighbour list is taken
    std::uint8_t cargo = 0;
    std::uint8_t ramp = 0; // general-aviation ramp position
    std::uint8_t heli = 0; // helipad
};

// The stands of the current park airport, in airport-file order. Owned by the
// main-loop thread; membership, ids and positions change only under
// g_standsMutex; the simulator link's thread reads ids and positions under it.
extern std::vector<Stand> g_stands;
// Guards g_stands' membership and the stands' ids and positions (above). Held
// for short, lock-free stretches only: never across a download, a file read,
// a log write or a call into the window or the simulator.
extern std::mutex g_standsMutex;

// Constructs a stand and appends it to stands (g_stands by default) under
// g_standsMutex. Like every change of the list's membership it also drops
// the nearest-stand lookup's remembered answer.
void lf_appendStand(std::string id, StandOptions options, const StandPosition& position, double radiusMetres,
                    bool cargo, bool ramp, bool heli, std::vector<Stand>& stands = g_stands);

// Empties the list under g_standsMutex. Every emptying goes through here, so
// the nearest-stand lookup never answers a name of an earlier list.
void gf_clearStands(std::vector<Stand>& stands = g_stands);

// Numbers the stands 1, 2, 3 ... in list order. Caller holds g_standsMutex.
void gf_numberStands(std::vector<Stand>& stands);

// Fills every stand's neighbour list with the numbers of the stands whose
// circles overlap its own (sum of radii above 1.1 x the distance). Stands
// are told apart by number, so they must be numbered first. Caller holds
// g_standsMutex.
void lf_computeStandNeighbours(std::vector<Stand>& stands = g_stands);

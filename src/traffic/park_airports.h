// The park airports: where the user wants static parked aircraft, in order
// of preference, with the stand the user's own aircraft uses there (the
// reserved stand, which never receives an AI aircraft). They come from
// airports/my_park_airports.txt; the file is written back when a reserved
// stand is learned.
//
// Threads: the main loop owns the list and holds g_parkAirportsMutex for
// every use of it; the simulator link's thread takes the same lock to
// change the first entry's reserved stand and save it when a flight ends at
// a stand (the link never holds another lock of the traffic manager then).
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct ParkAirport {
    std::string icao;
    std::string reservedStand; // may be empty
    double latitude = 0.0;     // degrees, from the airports list
    double longitude = 0.0;
    double distanceNm = 0.0; // from the user aircraft; 0 until computed
};

// In order of preference. Main loop, and the simulator link for the first
// entry's reserved stand; guarded by g_parkAirportsMutex.
extern std::vector<ParkAirport> g_parkAirports;
extern std::mutex g_parkAirportsMutex;

// Writes the first park airport's line into my_park_airports.txt: replaces
// the first line of its code with "code,stand", or appends "code" (",stand"
// with a stand), and rewrites the file sorted. Callers set the first entry's
// reserved stand first and hold g_parkAirportsMutex. A file that cannot be
// read or written is logged; nothing is thrown.
void gf_saveReservedStand();

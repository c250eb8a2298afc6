// The park airports: where the user wants static parked aircraft, in order
// of preference, with the stand the user's own aircraft uses there (the
// reserved stand, which never receives an AI aircraft). They come from
// airports/my_park_airports.txt; the file is written back when a reserved
// stand is learned.
//
// Threads: the main loop owns the list and holds g_parkAirportsMutex for
// every use of it; the simulator link's thread takes the same lock to
// change the first entry's reserved stand and save it when a flight ends at
// a stand (gf_rememberStandAtFlightEnd, which holds no other lock of the
// traffic manager then).
#pragma once

#include <cstddef>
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

// At most this many park airports before a warning about the time they cost.
inline constexpr std::size_t g_manyParkAirports = 3000;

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

// The simulator link's report that a flight ended (its flight-end handler,
// set by the shell): when the user aircraft stands still (2 knots or less)
// at a stand of the current park airport and that airport is the first park
// airport, the stand becomes its reserved stand and the file is saved. Link
// thread; takes g_standsMutex (the lookup), g_parkAirportMutex and
// g_parkAirportsMutex, one at a time.
void gf_rememberStandAtFlightEnd();

// Reads my_park_airports.txt ("ICAO" or "ICAO,reserved stand" per line) and
// then the airports of the my_thirdparty folder into g_parkAirports. False
// when a line names an airport the airports list does not know (shown to
// the user); a missing file is no failure. Errors of the folder walk are
// thrown (std::filesystem::filesystem_error).
bool gf_readParkAirports();
// The Re-read button: reads the park airports again; with applyReserved, a
// reserved stand of the current park airport changed in the file takes
// effect (the AI standing there is removed). message receives the change or
// "park airports and stands are okay". False when the read failed.
bool gf_reReadParkAirports(bool applyReserved, std::string& message);
// A new DESTINATION: that airport goes first (written into the file when it
// was not listed).
void gf_addParkAirportFirst(const std::string& icao, double latitude, double longitude);
// The airport is one of the park airports.
bool gf_isParkAirport(const std::string& icao);

// The choice of the park airport and its change.
//
// At most one airport at a time is the park airport: its stands are loaded
// into g_stands and filled with static parked aircraft, and live aircraft
// that land there park at its stands. The check runs at the traffic-run start
// and every 16 seconds: it finishes a running parking computation, loads the
// stands of a newly chosen airport, sorts the park airports by distance, and
// keeps or leaves the current park airport or chooses one (on the ground the
// airport the user stands at, in the air the first park airport in sight).
// Leaving saves what was learned there as the airport's learned file.
//
// Threads: main-loop thread. The park airport's code, IATA code and position
// are replaced whole under g_parkAirportMutex (park_airport.h), since the
// Traffic Reader and the flight-end report on the simulator link's thread
// (gf_rememberStandAtFlightEnd) read them.
#pragma once

#include "core/airports.h"
#include "core/geodesy.h"

#include <optional>
#include <string>

// Airports within this distance of the user aircraft on the ground count.
inline constexpr double g_groundAirportRangeNm = 5.0;

// The park-airport check; atStart at the traffic-run start.
void gf_updateParkAirport(bool atStart);
// A park-airport list read anew or emptied has no distances yet: the next
// check computes and sorts them all, even when the user has not moved since
// the last one. The caller holds g_parkAirportsMutex.
void gf_forgetParkAirportDistances();
// Makes the airport the park airport; false when the airports list does not
// know it.
bool gf_setParkAirport(const std::string& icao);
// Gives the park airport up: saves what was learned there, empties the
// stands and the plan, clears the window's airport fields.
void gf_leaveParkAirport();
// The airport within 5 nm of the position that the user stands at: the
// closest, or the one before it in the list when a stand of that one is
// nearer.
std::optional<Airport> gf_closestAirportNear(const LatLon& position);
// The two branches of the check: without a park airport choose one, with
// one keep or leave it (only while airborne).
void gf_chooseParkAirport(const LatLon& position, bool atStart);
void gf_keepOrLeaveParkAirport(const LatLon& position);
// What follows a choice: at the start the stands are loaded at once,
// otherwise on the next pass.
void gf_loadStandsOrDefer(bool atStart);
// Loads the park airport's stand file into g_stands; empty on success, else
// the reason. A user error of the file reader is passed on.
std::string gf_loadParkAirportStands();
// The parking computation begins: its controls disabled, the live traffic's
// ids collected until it runs.
void gf_startParkingComputation(bool showMessage);
// Saves the stands with their learned updates as the airport's learned file.
void gf_saveLearnedUpdates();

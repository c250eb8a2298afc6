// The identity part that starts every traffic record and every AI aircraft
// record, and the small operations on it that all subsystems share, so that
// every key and every log line names an aircraft the same way. Pure functions;
// any thread.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

struct AircraftDescriptor {
    std::string airline;     // airline ICAO code
    std::string type;        // ICAO type designator
    std::string origin;      // origin airport code
    std::string destination; // destination airport code
    std::string callsign;
    // A coupled callsign pair; the traffic manager fills it, the traffic
    // client's conversions leave it empty.
    std::string coupledCallsign1;
    std::string coupledCallsign2;
    std::string registration;
    // An AI aircraft's coupled-search-done flag; 0 from the conversions.
    std::uint64_t coupledSearched = 0;
};

// The placeholder of a callsign the traffic service did not report.
inline constexpr const char* g_noCallsign = "@@@@@@@@";

// "{:3} {:4}" of airline and type: the key of the livery index and many log lines.
std::string gf_airlineTypeKey(const AircraftDescriptor& aircraft);
// The airline/type key, a blank and the registration.
std::string gf_airlineTypeRegKey(const AircraftDescriptor& aircraft);
bool gf_sameAirlineType(const AircraftDescriptor& a, const AircraftDescriptor& b);
// Not empty, not the placeholder, at most 8 characters.
bool gf_hasCallsign(const AircraftDescriptor& aircraft);
// A callsign of three upper-case letters and a digit names the airline: sets
// it and answers true; otherwise nothing changes.
bool gf_airlineFromCallsign(AircraftDescriptor& aircraft);
// "{:8}" of the callsign.
std::string lf_callsignText(const AircraftDescriptor& aircraft);
// "EHA->LIR" ({:3} each), or 8 blanks when origin and destination are empty.
std::string lf_routeText(const AircraftDescriptor& aircraft);
// Callsign text, then " {} {}" with the registration and the airline/type key.
std::string gf_aircraftShortText(const AircraftDescriptor& aircraft);
// Callsign text, registration ({:8}), route text and airline/type key,
// joined by single blanks.
std::string gf_aircraftText(const AircraftDescriptor& aircraft);
// The same text appended to a buffer: for lines composed without the heap.
void gf_appendAircraftText(fmt::memory_buffer& out, const AircraftDescriptor& aircraft);
// "Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft" for 0..5;
// another code throws std::out_of_range.
const std::string& gf_categoryName(int category);

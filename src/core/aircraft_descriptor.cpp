/*
 * Turns the identity fields of an aircraft into padded texts and keys, and answers small questions
 * about them. Two append helpers write the shared pieces into a buffer, and the string functions
 * and gf_appendAircraftText build on them, so changing a piece's format changes keys and log lines
 * together. Only gf_airlineFromCallsign modifies the descriptor.
 */
#include "core/aircraft_descriptor.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

namespace {

// The pieces of the aircraft texts, appended to a buffer: each is written
// here only, for the texts made as strings and for the log lines composed
// without the heap alike.
void lf_appendAirlineTypeKey(fmt::memory_buffer& out, const AircraftDescriptor& aircraft) {
    // The widths are minimums: short codes are padded with blanks on the right, long ones are not
    // cut. Airline "AB" and type "X1" give "AB  X1  ".
    fmt::format_to(fmt::appender(out), "{:3} {:4}", aircraft.airline, aircraft.type);
}

void lf_appendRoute(fmt::memory_buffer& out, const AircraftDescriptor& aircraft) {
    // With one end known the other is padded: origin "EHA" alone gives "EHA->   ", which is 8
    // characters as well, so what follows stays aligned.
    if (aircraft.origin.empty() && aircraft.destination.empty())
        fmt::format_to(fmt::appender(out), "{:8}", "");
    else
        fmt::format_to(fmt::appender(out), "{:3}->{:3}", aircraft.origin, aircraft.destination);
}

} // namespace

std::string gf_airlineTypeKey(const AircraftDescriptor& aircraft) {
    fmt::memory_buffer key;
    lf_appendAirlineTypeKey(key, aircraft);
    return fmt::to_string(key);
}

std::string gf_airlineTypeRegKey(const AircraftDescriptor& aircraft) {
    return fmt::format("{} {}", gf_airlineTypeKey(aircraft), aircraft.registration);
}

bool gf_sameAirlineType(const AircraftDescriptor& a, const AircraftDescriptor& b) {
    return a.airline == b.airline && a.type == b.type;
}

bool gf_hasCallsign(const AircraftDescriptor& aircraft) {
    // The placeholder is itself 8 characters long, so the length limit alone would let it through.
    return !aircraft.callsign.empty() && aircraft.callsign != g_noCallsign && aircraft.callsign.size() <= 8;
}

bool gf_airlineFromCallsign(AircraftDescriptor& aircraft) {
    const std::string& callsign = aircraft.callsign;
    if (callsign.size() < 4)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (callsign[i] < 'A' || callsign[i] > 'Z')
            return false;
    }
    // Nothing after this digit is examined: "ABC12X" sets "ABC", while "ABCD12" and a bare "ABC"
    // change nothing.
    if (callsign[3] < '0' || callsign[3] > '9')
        return false;
    aircraft.airline = callsign.substr(0, 3);
    return true;
}

std::string lf_callsignText(const AircraftDescriptor& aircraft) {
    return fmt::format("{:8}", aircraft.callsign);
}

std::string lf_routeText(const AircraftDescriptor& aircraft) {
    fmt::memory_buffer route;
    lf_appendRoute(route, aircraft);
    return fmt::to_string(route);
}

std::string gf_aircraftShortText(const AircraftDescriptor& aircraft) {
    return fmt::format("{} {} {}", lf_callsignText(aircraft), aircraft.registration,
                       gf_airlineTypeKey(aircraft));
}

std::string gf_aircraftText(const AircraftDescriptor& aircraft) {
    fmt::memory_buffer text;
    gf_appendAircraftText(text, aircraft);
    return fmt::to_string(text);
}

void gf_appendAircraftText(fmt::memory_buffer& out, const AircraftDescriptor& aircraft) {
    // Text goes after whatever the buffer already holds, so a caller can put its own words in
    // front.
    fmt::format_to(fmt::appender(out), "{:8} {:8} ", aircraft.callsign, aircraft.registration);
    lf_appendRoute(out, aircraft);
    out.push_back(' ');
    lf_appendAirlineTypeKey(out, aircraft);
}

const std::string& gf_categoryName(int category) {
    // A constant table: initialised before first use, safe for any thread.
    static const std::array<std::string, 6> names = {"Light", "Buzjets",  "Large",
                                                     "Heavy", "HighPerf", "Rotorcraft"};
    // Checked before the cast, since a negative int would turn into a huge index and the array's
    // operator[] does not throw.
    if (category < 0 || category >= static_cast<int>(names.size()))
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return names[static_cast<std::size_t>(category)];
}

// Stand options: who stood, or is assumed to stand, at a stand and when.
//
// Every stand keeps an ordered list of options. One option is one airline and
// type (with registration and callsigns when known) on one weekday, with the
// set of half-hours of that day in which it was seen. Options come from
// airport stand files (open = 0), from learned files and from live learning
// (open = 1); only open options receive further half-hours and only they are
// written back to a learned file, which keeps what the program learned apart
// from what the airport file already says.
//
// Numbers run 1, 2, 3 ... in list order; 0 marks an option taken out of use,
// which stays in the list until gf_addOption drops trailing ones.
//
// Threads: option lists belong to the stands of g_stands and are read and
// changed on the main-loop thread only; nothing here takes a lock.
#pragma once

#include "core/aircraft_descriptor.h"
#include "core/time_utils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StandOption {
    std::string airline;      // ICAO code of the operating airline, may be empty
    std::string type;         // ICAO type designator
    std::string registration; // may be empty
    std::string callsign;     // first callsign seen, may be empty
    std::string callsign2;    // a second, different callsign, may be empty
    HalfHourSet hours;        // bit i: stood there in half-hour i (UTC) of the weekday
    std::uint32_t number = 0; // 1 upward in list order; 0 = removed
    std::uint32_t day = 0;    // weekday 1..7, Monday 1
    std::uint8_t open = 0;    // made by live learning or read from a learned file
    std::uint8_t soft = 0;    // assumed occupant rather than an observed one

    bool inUse() const { return number != 0; }
};

using StandOptions = std::vector<StandOption>;

// Airline and type of a registration from the data base: the operator when
// the record has one, else its airline, and the record's type. False (and
// nothing changed) when the registration is empty or unknown.
bool gf_airlineTypeOfRegistration(std::string_view registration, std::string& airline, std::string& type);

// Appends a new open option for the slot's half-hour and answers its number.
// Trailing removed options are dropped first. A registration the data base
// knows decides airline and type; otherwise the aircraft's are used. A
// half-hour outside 0..47 throws std::out_of_range and appends nothing.
std::uint32_t gf_addOption(StandOptions& options, const AircraftDescriptor& aircraft, bool soft,
                           HalfHourSlot slot, std::string_view callsign, std::string_view registration);

// Sets the slot's half-hour on the in-use option with that number and records
// the callsign (first, else second). False when no such option exists or the
// half-hour is invalid (logged).
bool gf_updateOption(StandOptions& options, HalfHourSlot slot, std::uint32_t number,
                     std::string_view callsign);

// Whether a bit from start down to start - offset (clipped at 0) is set. When
// none is and the range reaches before midnight, rest tells how many
// half-hours of it (at most 46) lie on the previous day; else rest is -1.
bool testRange(const StandOption& option, std::int32_t start, std::int32_t offset, std::int32_t& rest);

// In use, not soft, and the callsign equals either callsign, or airline and
// type both equal the aircraft's.
bool gf_optionMatchesCallsignOrType(std::string_view callsign, const AircraftDescriptor& aircraft,
                                    const StandOption& option);
// False for an empty callsign; else whether any option matches as above.
bool gf_hasOptionForCallsignOrType(const StandOptions& options, std::string_view callsign,
                                   const AircraftDescriptor& aircraft);

// False when an in-use option (soft ones included) of the slot's weekday has
// the slot's half-hour set.
bool gf_isSlotFree(const StandOptions& options, HalfHourSlot slot);

// The first in-use real option of that weekday and registration with the
// half-hour, the one before or the one after it set (wrapping at midnight);
// end() when none.
StandOptions::const_iterator gf_findOptionNearSlot(const StandOptions& options, std::uint32_t day,
                                                   std::int32_t halfHour, std::string_view registration);
StandOptions::iterator gf_findOptionNearSlot(StandOptions& options, std::uint32_t day, std::int32_t halfHour,
                                             std::string_view registration);

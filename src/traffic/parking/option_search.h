// The stand option search of the static parking, one fit level at a time.
//
// For a fit level f it walks the park airport's stands and, for each free
// stand, picks one of the stand's options (an aircraft observed there, or
// assumed there) that stood there f half-hours before now and that is not
// flying now, not planned already, not parked live and not in the way of a
// static aircraft next door. Each pick marks its stand taken and the stand's
// neighbours; an option turned down for this computation is taken out of use
// (number 0) until the next adjustment numbers the options again.
//
// Threads: main-loop thread only.
#pragma once

#include "airport_data/stands.h"
#include "core/time_utils.h"

#include <cstdint>
#include <string>
#include <vector>

// One option chosen by the search.
struct ParkingPick {
    std::string airline;
    std::string type;
    std::uint32_t standId = 0;
    std::int32_t fit = 0; // half-hours back
    std::string registration;
    std::string callsign;
    std::string secondCallsign;
    // Still at the stand in the next half-hour (or no second callsign).
    std::uint8_t stays = 1;
};

// Appends the picks of this fit level to found; accumulated holds the picks of
// the earlier levels of the same computation and is only read.
void lf_searchStands(HalfHourSlot slot, bool soft, std::int32_t fit, std::vector<ParkingPick>& found,
                     const std::vector<ParkingPick>& accumulated);

// A plan entry already names the option's aircraft (callsign, second callsign
// or registration; empty values never match).
bool lf_planHasAircraft(const StandOption& option);

// Whether the aircraft of the option, picked at the slot, is still at the
// stand in the next half-hour: on the same weekday by the option's own set,
// across midnight by an option of the next weekday with the same airline and
// type that holds half-hour 0.
bool gf_optionStaysNextHalfHour(const Stand& stand, const StandOption& option, HalfHourSlot slot);

// Parking renewal and adjustment: every 20 minutes, and after the parking
// settings changed, the static parking of the park airport is brought up to
// the current half-hour without starting from scratch.
//
// gf_adjustParking compares what stands at the stands now (live aircraft
// parked there, static aircraft) with what should stand there: it keeps what
// still fits, removes what no longer does (a removal entry per aircraft,
// carried out at the end), shows an aircraft that leaves within this
// half-hour under its departure callsign, and plans the missing aircraft.
// gf_clearParking empties the parking when the park airport is left and at
// the exit.
//
// The shell's main loop drives the renewal in two 15-second steps (the first
// collects the live traffic's ids for 15 s, the second runs the adjustment).
//
// Threads: main-loop thread; FinalExit runs gf_clearParking after the main
// loop stopped its traffic work.
#pragma once

#include "airport_data/stands.h"
#include "core/time_utils.h"
#include "traffic/ai_aircraft.h"
#include "traffic/traffic.h"

#include <cstdint>
#include <string>
#include <vector>

// One static aircraft that stays where it is.
struct KeptStatic {
    std::string callsign;
    std::string coupledCallsign1;
    std::string coupledCallsign2;
    std::string registration;
    std::string airline;
    std::string type;
    HalfHourSlot parkedSince;
    std::uint32_t standId = 0;
    // It leaves within the current half-hour and is shown again under its
    // departure callsign.
    std::uint8_t replace = 0;
};

// Unit parking_renewal: the static aircraft kept by the adjustment in
// progress (emptied at the start of each adjustment and computation).
// Main-loop thread.
extern std::vector<KeptStatic> g_keptStatics;

// The adjustment; switchedOn is 1 when RT_PARKTRAFFIC_ONLY has just been
// switched on (every option-based static aircraft then goes).
void gf_adjustParking(std::uint8_t switchedOn);
// Empties the parking: the plan, the static aircraft, the live aircraft on
// the ground at or near stands; leaves the park airport and restores MAX_LIVE.
void gf_clearParking();
// Carries out the removal entries, last first.
void gf_applyParkingRemovals();

// A static aircraft gives way: it is marked as being removed and gets a
// removal entry, which gf_applyParkingRemovals carries out.
void lf_giveWay(AiAircraft& parked);
// A removal entry for the static aircraft (it stays in the simulator until the
// entries are carried out).
void lf_addRemoval(const std::string& callsign, std::uint32_t standId);

// The steps of the adjustment.
void lf_reconcileWithParkTraffic(std::uint8_t switchedOn, AiAircraft& parked);
void lf_reviewStaticParked(std::vector<StaticParkingEntry>& plan, HalfHourSlot slot, AiAircraft& parked);
bool lf_settleNeighbourConflict(AiAircraft& parked, double halfSpan, std::vector<StaticParkingEntry>& plan,
                                std::uint32_t neighbourId);
void lf_flagDepartingKept(HalfHourSlot slot);
// Sets the record's replace flag when the option is the one it is shown for
// and the aircraft leaves within the slot; true when the option was that one.
bool lf_flagDepartingOption(KeptStatic& kept, const Stand& stand, const StandOption& option,
                            HalfHourSlot slot);

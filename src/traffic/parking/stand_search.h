// Stand search and choice: which stand of the park airport one aircraft
// takes.
//
// gf_freeStandNear finds the free stand that fits an aircraft standing at a
// position (a live aircraft first seen at the airport, a taxiing one that
// stopped, a parked aircraft the service reports); a stand a little too small
// is still taken when the aircraft stands right on it, and its radius grows
// to the aircraft's. gf_chooseStand picks a stand for an aircraft that needs
// one at a half-hour without a position (the soft learning of an aircraft
// that vanished near the airport): by kind of stand, size and the stand's
// recorded occupants, at random among equals. The coupled-callsign search
// finds the arrival and departure callsign pair recorded for a new live
// aircraft, so that its parked twin can be recognised later.
//
// Threads: main-loop thread only.
#pragma once

#include "airport_data/stands.h"
#include "core/numeric.h"
#include "core/time_utils.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <string>
#include <vector>

// Distances in nautical miles.
// An aircraft fits a stand when its half wingspan exceeds the radius by at
// most this (1.8 m).
inline constexpr double g_spanToleranceNm = 1.8 * g_nmPerMetre;
// A too-small stand is still taken within 20 m.
inline constexpr double g_exactStandNm = 20.0 * g_nmPerMetre;
// A stand whose options know the aircraft is found within 85 m.
inline constexpr double g_optionSearchNm = 85.0 * g_nmPerMetre;
// A grown stand is 1 m smaller than the aircraft's half wingspan.
inline constexpr double g_radiusMarginNm = 1.0 * g_nmPerMetre;
// Size steps of the ranking: 14 m for aircraft with a half wingspan up to
// 17.8 m, 21 m above.
inline constexpr double g_smallSizeStepNm = 14.0 * g_nmPerMetre;
inline constexpr double g_largeSizeStepNm = 21.0 * g_nmPerMetre;
inline constexpr double g_smallHalfSpanNm = 0.009611230689557531;
// The distances within which a live aircraft counts as at a stand (55 m) and
// a reported parked aircraft (110 m).
inline constexpr double g_liveAtStandNm = 55.0 * g_nmPerMetre;
inline constexpr double g_parkTrafficStandNm = 110.0 * g_nmPerMetre;

// One stand of the choice list of gf_chooseStand.
struct StandCandidate {
    std::string name;
    std::int32_t sizeRank = 0;
    std::int32_t match = 0; // 1: a real option of the stand knows the aircraft
};

// The aircraft fits the stand (its half wingspan exceeds the radius by at
// most the tolerance).
bool gf_fitsStand(const AircraftBase& aircraft, const Stand& stand);

// The free stand (not occupied) that fits the aircraft nearest to the
// position within maxNm, or one within 20 m that is too small (it then grows);
// with optionSearch, failing those, the nearest fitting stand within 85 m
// whose options know the aircraft. Helicopter stands only for rotorcraft and
// rotorcraft only there. Null when none.
Stand* gf_freeStandNear(double latitude, double longitude, const AiAircraft& aircraft, double maxNm,
                        bool optionSearch);

// A free stand for the aircraft at the slot, or null; with retry at an
// airport of at most 10 stands, failing the slot, the next half-hour.
Stand* gf_chooseStand(HalfHourSlot slot, const AiAircraft& aircraft, bool retry);

// Fills the aircraft's coupled callsign pair from the first option of its
// airline on the slot's weekday, within 10 half-hours (14 for a heavy), that
// has a second callsign and holds the aircraft's callsign. Marks the search
// as done.
void lf_searchForCoupledCsAroundThisTime(HalfHourSlot slot, AiAircraft& aircraft);

// The steps of the choice.
void lf_collectStandCandidates(HalfHourSlot slot, bool gate, const AiAircraft& aircraft,
                               std::vector<StandCandidate>& candidates);
void lf_collectCargoStandCandidates(HalfHourSlot slot, const AiAircraft& aircraft,
                                    std::vector<StandCandidate>& candidates);
void lf_collectHeliStandCandidates(HalfHourSlot slot, const AiAircraft& aircraft,
                                   std::vector<StandCandidate>& candidates);
// Copies the option's callsign pair into the aircraft when the option fits
// the search; true when it did.
bool lf_copyCoupledCallsigns(const StandOption& option, HalfHourSlot slot, std::int32_t first,
                             std::int32_t last, const std::string& name, AiAircraft& aircraft);

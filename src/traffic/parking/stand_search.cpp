/*
 * Two stand searches and a callsign lookup work over the shared list g_stands. The search by
 * position makes one sweep by distance and may enlarge the stand it returns. The choice by
 * half-hour runs filtered passes that fill a candidate list, loosening the filter or the rule
 * while that list is still empty, then draws among the best. Both return pointers into g_stands,
 * which hold only until that vector is resized. The lookup scans the options of the same stands
 * and changes only the aircraft.
 */
#include "traffic/parking/stand_search.h"

#include "core/geodesy.h"
#include "core/numeric.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/static_parking_slots.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Every best distance starts here, far beyond any stand of an airport.
constexpr double kFarAway = 900.0;
// Start value and cap in one: a stand ranked 100 is still admitted, one ranked 101 is not.
constexpr std::int32_t kWorstRank = 100;
// Airports this small may look one half-hour ahead for a free stand.
constexpr std::size_t kSmallAirportStands = 10;
// Out of 100: how often an airliner tries gates before ramp stands outside
// the United States.
constexpr std::uint32_t kRampFirstPercent = 10;

using StandFilter = std::function<bool(const Stand&)>;

// How a pass ranks and admits a stand.
enum class PassRule {
    bySize,      // fits, slot free, ranked by size steps, match not worse
    byMatch,     // any size, slot free, match not worse (ranks are all 0)
    anySlotSize, // fits, ranked by size difference, any slot, match not compared
};

double lf_sizeStep(const AircraftBase& aircraft) {
    return aircraft.halfWingspanNm <= g_smallHalfSpanNm ? g_smallSizeStepNm : g_largeSizeStepNm;
}

// The aircraft matches the stand: a real option knows its callsign, or its
// airline and type.
std::int32_t lf_matchOf(const Stand& stand, const AiAircraft& aircraft) {
    const std::string callsign = gf_hasCallsign(aircraft) ? aircraft.callsign : std::string();
    return gf_hasOptionForCallsignOrType(stand.options, callsign, aircraft) ? 1 : 0;
}

// One pass over the stands that pass the filter. Each appended candidate is
// at least as good as the earlier ones, so the list grows from worse to
// better. Answers whether anything was appended.
bool lf_runPass(HalfHourSlot slot, const AiAircraft& aircraft, const StandFilter& filter, PassRule rule,
                std::vector<StandCandidate>& candidates) {
    // Both bounds tighten as stands are accepted, so the result depends on the order of g_stands.
    // With rank/match pairs 2/0, 1/1, 0/0 by size, the first two are appended and the third is
    // dropped for its worse match, leaving bestRank at 1.
    std::int32_t bestRank = kWorstRank;
    std::int32_t bestMatch = 0;
    bool appended = false;
    for (const Stand& stand : g_stands) {
        if (!filter(stand))
            continue;
        std::int32_t rank = 0;
        if (rule == PassRule::bySize) {
            if (!gf_fitsStand(aircraft, stand) || !gf_isSlotFree(stand.options, slot))
                continue;
            // With a half wingspan of 17 m the step is 14 m: a radius of 20 m gives 3/14, rank 0,
            // and 26 m gives 9/14, rank 1. A stand too small by the tolerated 1.8 m rounds to 0 as
            // well, so ranks never go negative.
            rank = static_cast<std::int32_t>(
                std::lround((stand.radius - aircraft.halfWingspanNm) / lf_sizeStep(aircraft)));
        } else {
            // In nautical miles, so 0 for every real stand: these passes rank
            // by the match alone.
            rank = static_cast<std::int32_t>(std::lround(std::fabs(aircraft.halfWingspanNm - stand.radius)));
            if (rule == PassRule::anySlotSize && !gf_fitsStand(aircraft, stand))
                continue;
        }
        if (rank > bestRank)
            continue;
        if (rule == PassRule::byMatch && !gf_isSlotFree(stand.options, slot))
            continue;
        const std::int32_t match = lf_matchOf(stand, aircraft);
        if (rule != PassRule::anySlotSize) {
            if (match < bestMatch)
                continue;
            bestMatch = match;
        }
        // Set only after the match test, so a better-sized stand rejected for its match does not
        // shut out later ones.
        bestRank = rank;
        candidates.push_back(StandCandidate{stand.id, rank, match});
        appended = true;
    }
    return appended;
}

// Cargo and helicopter stands belong to neither kind; the ramp flag splits the rest, so a stand
// outside both groups is either a gate or a ramp stand.
bool lf_isGateKind(const Stand& stand, bool gate) {
    return stand.cargo == 0 && stand.heli == 0 && (gate ? stand.ramp == 0 : stand.ramp != 0);
}

// The stand grows to the aircraft standing on it; the airport file keeps the
// change as a learned update.
void lf_growStand(std::uint32_t standId, const AiAircraft& aircraft) {
    Stand* stand = gf_findStandById(standId);
    if (stand == nullptr)
        return;
    // The 1 m margin lies inside the 1.8 m tolerance, so the aircraft passes gf_fitsStand here
    // next time: a half wingspan of 18 m leaves a radius of 17 m.
    stand->radius = aircraft.halfWingspanNm - g_radiusMarginNm;
    stand->radiusChange = 1;
    gf_countStandUpdate();
}

} // namespace

// Only too small a stand fails; there is no upper limit. A half wingspan of 18 m fits a radius of
// 16.5 m (1.5 m over) but not 16 m (2 m over).
bool gf_fitsStand(const AircraftBase& aircraft, const Stand& stand) {
    return aircraft.halfWingspanNm - stand.radius <= g_spanToleranceNm;
}

Stand* gf_freeStandNear(double latitude, double longitude, const AiAircraft& aircraft, double maxNm,
                        bool optionSearch) {
    double best = kFarAway;
    double bestOption = kFarAway;
    Stand* result = nullptr;
    Stand* exact = nullptr;
    Stand* optionStand = nullptr;
    for (Stand& stand : g_stands) {
        if (stand.occupied != 0)
            continue;
        const double distance = gf_distanceNm(latitude, longitude, stand.latitude, stand.longitude);
        // Strictly nearer, so of two stands at the same distance the earlier in the list stays.
        if (distance <= maxNm && distance < best) {
            if (!gf_fitsStand(aircraft, stand)) {
                if (distance > g_exactStandNm)
                    continue;
                // Remembered apart from result, because a nearer stand that fits may still replace
                // it.
                exact = &stand;
            }
            best = distance;
            result = &stand;
            // A stand within maxNm outranks any option match, so the costlier option test is
            // switched off for the rest of the sweep.
            optionSearch = false;
        } else if (optionSearch && distance <= g_optionSearchNm && distance < bestOption &&
                   gf_fitsStand(aircraft, stand) && lf_matchOf(stand, aircraft) != 0) {
            bestOption = distance;
            optionStand = &stand;
        }
    }
    if (result == nullptr)
        result = optionStand;
    if (result == nullptr)
        return nullptr;
    // Tested before the growth below, so a stand refused for its kind keeps its radius.
    if ((result->heli != 0) != (aircraft.category == CATEGORY_ROTORCRAFT))
        return nullptr;
    // True only when the final choice is the too-small stand. result is not null here, so an unset
    // exact cannot match it.
    if (result == exact)
        lf_growStand(result->number, aircraft);
    return result;
}

void lf_collectStandCandidates(HalfHourSlot slot, bool gate, const AiAircraft& aircraft,
                               std::vector<StandCandidate>& candidates) {
    const StandFilter kind = [gate](const Stand& stand) { return lf_isGateKind(stand, gate); };
    // The second pass drops the size test but still needs a free slot, and runs only when the
    // first appended nothing.
    if (!lf_runPass(slot, aircraft, kind, PassRule::bySize, candidates))
        lf_runPass(slot, aircraft, kind, PassRule::byMatch, candidates);
}

void lf_collectCargoStandCandidates(HalfHourSlot slot, const AiAircraft& aircraft,
                                    std::vector<StandCandidate>& candidates) {
    const StandFilter cargo = [](const Stand& stand) { return stand.cargo != 0 && stand.heli == 0; };
    const StandFilter any = [](const Stand& stand) { return stand.heli == 0; };
    // The || chain stops at the first pass that appends something; cargo stands of any size are
    // thus tried before other stands that fit.
    lf_runPass(slot, aircraft, cargo, PassRule::bySize, candidates) ||
        lf_runPass(slot, aircraft, cargo, PassRule::byMatch, candidates) ||
        lf_runPass(slot, aircraft, any, PassRule::bySize, candidates) ||
        lf_runPass(slot, aircraft, any, PassRule::byMatch, candidates);
}

void lf_collectHeliStandCandidates(HalfHourSlot slot, const AiAircraft& aircraft,
                                   std::vector<StandCandidate>& candidates) {
    const StandFilter heli = [](const Stand& stand) { return stand.heli != 0; };
    const StandFilter ramp = [](const Stand& stand) { return stand.ramp != 0; };
    // The last two passes give up the free slot but not the fit, the reverse of the fallback for
    // other aircraft.
    lf_runPass(slot, aircraft, heli, PassRule::bySize, candidates) ||
        lf_runPass(slot, aircraft, ramp, PassRule::bySize, candidates) ||
        lf_runPass(slot, aircraft, heli, PassRule::anySlotSize, candidates) ||
        lf_runPass(slot, aircraft, ramp, PassRule::anySlotSize, candidates);
}

Stand* gf_chooseStand(HalfHourSlot slot, const AiAircraft& aircraft, bool retry) {
    std::vector<StandCandidate> candidates;
    candidates.reserve(256);
    if (aircraft.category == CATEGORY_ROTORCRAFT) {
        lf_collectHeliStandCandidates(slot, aircraft, candidates);
    } else if (aircraft.cargo != 0) {
        lf_collectCargoStandCandidates(slot, aircraft, candidates);
    } else if (aircraft.category == CATEGORY_LIGHT || aircraft.category == CATEGORY_BUZJET ||
               aircraft.airline == "PVT") {
        lf_collectStandCandidates(slot, false, aircraft, candidates);
    } else {
        const std::string icao = gf_parkAirportPlace().icao;
        // The empty test must come first, as front() needs a character. Elsewhere than at K
        // airports, draws 0 to 9 try ramp stands first and 10 to 99 gates.
        const bool gate =
            (!icao.empty() && icao.front() == 'K') || gf_randomEngine()() % 100 >= kRampFirstPercent;
        lf_collectStandCandidates(slot, gate, aircraft, candidates);
        if (candidates.empty())
            lf_collectStandCandidates(slot, !gate, aircraft, candidates);
    }

    if (candidates.empty()) {
        // The inner call passes retry as false, so the search moves on by one half-hour at most.
        if (retry && g_stands.size() <= kSmallAirportStands)
            return gf_chooseStand(gf_nextSlot(slot), aircraft, false);
        return nullptr;
    }
    if (candidates.size() >= 2) {
        // The stable sort keeps the shuffled order among equal candidates, which makes the front
        // one a random pick of the best; an unstable sort would not promise that.
        std::shuffle(candidates.begin(), candidates.end(), gf_randomEngine());
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const StandCandidate& a, const StandCandidate& b) {
                             return a.match != b.match ? a.match > b.match : a.sizeRank < b.sizeRank;
                         });
    }
    const auto stand = gf_findStandByName(candidates.front().name);
    return stand == g_stands.end() ? nullptr : &*stand;
}

bool lf_copyCoupledCallsigns(const StandOption& option, HalfHourSlot slot, std::int32_t first,
                             std::int32_t last, const std::string& name, AiAircraft& aircraft) {
    if (!option.inUse() || option.day != slot.day || option.airline != aircraft.airline ||
        option.callsign2.empty())
        return false;
    // The aircraft may hold either half of the pair; both are copied in recorded order, so
    // coupledCallsign1 is not necessarily its own.
    if (option.callsign != name && option.callsign2 != name)
        return false;
    bool seen = false;
    for (std::int32_t hh = first; hh <= last && !seen; ++hh)
        seen = option.hours.test(static_cast<std::size_t>(hh));
    if (!seen)
        return false;
    aircraft.coupledCallsign1 = option.callsign;
    aircraft.coupledCallsign2 = option.callsign2;
    return true;
}

void lf_searchForCoupledCsAroundThisTime(HalfHourSlot slot, AiAircraft& aircraft) {
    // Set before the callsign test, so an aircraft without a callsign also counts as searched.
    aircraft.coupledSearched = 1;
    if (!gf_hasCallsign(aircraft))
        return;
    const std::int32_t window = aircraft.category == CATEGORY_HEAVY ? 14 : 10;
    // Clamped to the day instead of wrapping, since an option covers one weekday, and this keeps
    // the hour index in range: a heavy at half-hour 5 searches 0 to 19.
    const std::int32_t first = std::max(slot.hh - window, 0);
    const std::int32_t last = std::min(slot.hh + window, g_halfHoursPerDay - 1);
    std::string name = aircraft.callsign;
    // One trailing underscore is dropped from a copy for the comparison; the aircraft's own
    // callsign stays as it is.
    if (!name.empty() && name.back() == '_')
        name.pop_back();
    for (const Stand& stand : g_stands)
        for (const StandOption& option : stand.options)
            if (lf_copyCoupledCallsigns(option, slot, first, last, name, aircraft))
                return;
}

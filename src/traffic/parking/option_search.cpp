/*
 * Picks at most one parked aircraft for each free stand at one fit level. For a stand it gathers
 * the numbers of the options that match the observed half-hour, puts them in order and tests only
 * the first. That option either becomes a pick and marks the stand, or loses its number and leaves
 * the stand empty for this call. The marks act at once, so the order of g_stands decides which of
 * two neighbouring stands is served.
 */
#include "traffic/parking/option_search.h"

#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/static_parking_slots.h"
#include "traffic/traffic.h"

#include <algorithm>

namespace {

// An empty value means unknown. Without the first test, two aircraft with no registration would
// count as the same one.
bool lf_equalNonEmpty(const std::string& a, const std::string& b) {
    return !a.empty() && a == b;
}

// The callsign, or the callsign with the service's ghost mark "_", is in the
// live traffic collected before the computation.
bool lf_isFlying(const std::string& callsign) {
    return !callsign.empty() &&
           (g_bufferedCallsigns.count(callsign) != 0 || g_bufferedCallsigns.count(callsign + "_") != 0);
}

// A static aircraft in the simulator at a neighbour stand would touch an
// aircraft of the option's type at this stand.
bool lf_neighbourConflict(const Stand& stand, const StandOption& option) {
    const double halfSpan = gf_wingspanOf(option.type);
    for (const std::uint32_t neighbour : stand.neighbours)
        for (const AiAircraft& parked : g_parkedAircraft)
            if (parked.standId == neighbour && parked.state == AI_IN_SIM) {
                // The distance and both aircraft's values are in nautical miles. The comparison is
                // strict, so a distance equal to the sum is still accepted.
                if (gf_distanceNm(parked.parkedLatitude, parked.parkedLongitude, stand.latitude,
                                  stand.longitude) < parked.halfWingspanNm + halfSpan)
                    return true;
                // One aircraft in the simulator settles a neighbour stand; the outer loop goes on
                // with the next neighbour.
                break;
            }
    return false;
}

// The option stood at the stand at the observed slot and may be used here.
bool lf_isCandidate(const Stand& stand, const StandOption& option, bool soft, HalfHourSlot observed) {
    // Without WEEK the option must belong to the observed weekday; with it an option of another
    // weekday serves as well. The hours are one bit per half-hour from midnight, so 14:30 tests
    // bit 29. The neighbour test comes last because it walks the parked aircraft, and runs only
    // for options that passed the rest.
    return option.inUse() && (option.soft != 0) == soft && (WEEK.get() || option.day == observed.day) &&
           option.hours.test(static_cast<std::size_t>(observed.hh)) && !lf_neighbourConflict(stand, option);
}

// The option with the number, or null; const or not as the stand is.
template <typename StandRef>
auto* lf_optionNumbered(StandRef& stand, std::uint32_t number) {
    // The result points into stand.options and holds only while that vector is not resized.
    for (auto& option : stand.options)
        if (option.number == number)
            return &option;
    // The cast gives the null the same pointer type as the return above; with a plain nullptr the
    // return type could not be deduced.
    return static_cast<decltype(&stand.options.front())>(nullptr);
}

// The option-based static aircraft shown under the option's callsign (or its
// second callsign) with a "*".
bool lf_showsOption(const AiAircraft& parked, const StandOption& option) {
    return option.airline == parked.airline && option.type == parked.type &&
           ((!option.callsign.empty() && option.callsign + "*" == parked.callsign) ||
            (!option.callsign2.empty() && option.callsign2 + "*" == parked.callsign));
}

// With several candidates, a stand keeps the option-based static aircraft it
// already shows: that aircraft's option goes first. Otherwise the order is
// random.
void lf_orderCandidates(const Stand& stand, std::vector<std::uint32_t>& candidates) {
    for (const AiAircraft& parked : g_parkedAircraft) {
        // Aircraft parked for park traffic do not come from the stand's options, so they give no
        // option precedence.
        if (parked.standId != stand.number || parked.forParkTraffic != 0)
            continue;
        for (auto number = candidates.begin(); number != candidates.end(); ++number) {
            const StandOption* option = lf_optionNumbered(stand, *number);
            if (option != nullptr && lf_showsOption(parked, *option)) {
                // Moves the match to the front and keeps the others in order: {4, 7, 9} with 9 on
                // show becomes {9, 4, 7}. The search looks at the front only.
                std::rotate(candidates.begin(), number, number + 1);
                return;
            }
        }
    }
    std::shuffle(candidates.begin(), candidates.end(), gf_randomEngine());
}

// The tests that take a chosen option out of this computation.
bool lf_isExcluded(const StandOption& option, const std::vector<ParkingPick>& found,
                   const std::vector<ParkingPick>& accumulated) {
    // Picks are compared by registration alone, so an option without one is never turned down
    // because of another pick.
    const auto sameRegistration = [&](const ParkingPick& pick) {
        return lf_equalNonEmpty(option.registration, pick.registration);
    };
    if (std::any_of(accumulated.begin(), accumulated.end(), sameRegistration) ||
        std::any_of(found.begin(), found.end(), sameRegistration))
        return true;
    if (lf_isFlying(option.callsign) || lf_isFlying(option.callsign2))
        return true;
    if (lf_planHasAircraft(option))
        return true;
    for (const LiveParkedTime& live : g_liveParkedTimes)
        if (lf_equalNonEmpty(option.callsign, live.callsign) ||
            lf_equalNonEmpty(option.callsign2, live.callsign))
            return true;
    for (const AiAircraft& parked : g_parkedAircraft) {
        // Only aircraft parked for park traffic count here. If the option-based ones counted too,
        // the option that lf_orderCandidates puts first to keep its aircraft at the stand would be
        // turned down because of that same aircraft.
        if (parked.forParkTraffic == 0 || parked.state != AI_IN_SIM)
            continue;
        if ((!option.callsign.empty() && parked.callsign == option.callsign + "*") ||
            (!option.callsign2.empty() && parked.callsign == option.callsign2 + "*") ||
            lf_equalNonEmpty(option.registration, parked.registration))
            return true;
    }
    return false;
}

} // namespace

bool lf_planHasAircraft(const StandOption& option) {
    return std::any_of(g_staticParkingPlan.begin(), g_staticParkingPlan.end(),
                       [&](const StaticParkingEntry& entry) {
                           return lf_equalNonEmpty(entry.callsign, option.callsign) ||
                                  lf_equalNonEmpty(entry.callsign, option.callsign2) ||
                                  lf_equalNonEmpty(entry.registration, option.registration);
                       });
}

bool gf_optionStaysNextHalfHour(const Stand& stand, const StandOption& option, HalfHourSlot slot) {
    const HalfHourSlot next = gf_nextSlot(slot);
    // Half-hour 46 is followed by 47 of the same day, so the option's own bit 47 decides. After 47
    // comes half-hour 0 of the next day, which this option's set does not cover; another option
    // has to show the same airline and type there.
    if (next.day == slot.day)
        return option.hours.test(static_cast<std::size_t>(next.hh));
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& other) {
        return other.inUse() && other.day == next.day && other.airline == option.airline &&
               other.type == option.type && other.hours.test(0);
    });
}

void lf_searchStands(HalfHourSlot slot, bool soft, std::int32_t fit, std::vector<ParkingPick>& found,
                     const std::vector<ParkingPick>& accumulated) {
    // Options are matched at the earlier time, for example half-hour 27 for slot 29 and fit 2.
    // Whether the aircraft stays is judged further down from the slot itself, not from this moved
    // one.
    const HalfHourSlot observed = gf_slotMovedBack(slot, fit);
    const bool helicopters = HELICOPTERS.get();
    std::vector<std::uint32_t> candidates;
    candidates.reserve(256);

    for (Stand& stand : g_stands) {
        // The taken and neighbourTaken marks may come from an earlier level or from a pick made a
        // moment ago in this loop.
        if (stand.blocked != 0 || stand.taken != 0 || stand.neighbourTaken != 0 ||
            (stand.heli != 0 && !helicopters))
            continue;
        candidates.clear();
        for (const StandOption& option : stand.options)
            if (lf_isCandidate(stand, option, soft, observed))
                candidates.push_back(option.number);
        if (candidates.empty())
            continue;
        if (candidates.size() >= 2)
            lf_orderCandidates(stand, candidates);
        StandOption* option = lf_optionNumbered(stand, candidates.front());
        if (option == nullptr)
            continue;
        if (lf_isExcluded(*option, found, accumulated)) {
            // Number 0 takes the option out of use, so later levels do not meet it again. The
            // stand's other candidates are not tried now; they get their chance when a later call
            // reaches this stand, which is still free.
            option->number = 0;
            continue;
        }
        // Without a second callsign there is no following flight to switch to, so the aircraft
        // counts as staying and the next half-hour is not examined.
        const std::uint8_t stays =
            option->callsign2.empty() || gf_optionStaysNextHalfHour(stand, *option, slot) ? 1 : 0;
        found.push_back(ParkingPick{option->airline, option->type, stand.number, fit, option->registration,
                                    option->callsign, option->callsign2, stays});
        // Has to follow each pick before the next stand is examined; otherwise a neighbour could
        // be filled in the same pass.
        gf_markStandAssigned(stand);
    }
}

/*
 * Records which aircraft stood at a stand in which half-hours of a weekday, and answers questions
 * about it. gf_addOption and gf_updateOption change a list, while the searches skip options with
 * number 0. Half-hour bits are set and tested through one range check that throws; gf_updateOption
 * and testRange turn that into a log line and false, the other functions let it reach their
 * caller. Callsigns lose one trailing underscore before they are stored, but the matching
 * functions compare the callsign exactly as given.
 */
#include "airport_data/stand_option.h"

#include "core/log.h"
#include "core/regcode_lookup.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Half-hours are checked here rather than by std::bitset so that every
// caller logs the same text for a bad index.
void lf_checkHalfHour(std::int32_t halfHour) {
    if (halfHour < 0 || halfHour > 47)
        throw std::out_of_range("invalid bitset position");
}

bool lf_hasHalfHour(const HalfHourSet& set, std::int32_t halfHour) {
    lf_checkHalfHour(halfHour);
    return set.test(static_cast<std::size_t>(halfHour));
}

void lf_setHalfHour(HalfHourSet& set, std::int32_t halfHour) {
    lf_checkHalfHour(halfHour);
    set.set(static_cast<std::size_t>(halfHour));
}

// Live callsigns of aircraft the program saw leave again end in one "_";
// the option records the callsign itself.
std::string lf_withoutTrailingUnderscore(std::string_view callsign) {
    if (!callsign.empty() && callsign.back() == '_')
        callsign.remove_suffix(1);
    return std::string(callsign);
}

// A template, so that the const and the mutable gf_findOptionNearSlot share one search and each
// gets back its own iterator type.
template <typename Iterator>
Iterator lf_findNearSlot(Iterator first, Iterator last, std::uint32_t day, std::int32_t halfHour,
                         std::string_view registration) {
    for (; first != last; ++first) {
        const StandOption& option = *first;
        // The half-hour is looked at only for an option that passes these filters, so an invalid
        // one throws only when such an option exists and otherwise just gives last.
        if (!option.inUse() || option.soft || option.day != day || option.registration != registration)
            continue;
        // The neighbours wrap within one set: half-hour 0 looks at 47 and 1, half-hour 47 at 46
        // and 0, and the option's day must equal the day asked for in either case.
        const std::int32_t before = halfHour == 0 ? 47 : halfHour - 1;
        const std::int32_t after = halfHour == 47 ? 0 : halfHour + 1;
        if (lf_hasHalfHour(option.hours, halfHour) || lf_hasHalfHour(option.hours, before) ||
            lf_hasHalfHour(option.hours, after))
            return first;
    }
    return last;
}

} // namespace

bool gf_airlineTypeOfRegistration(std::string_view registration, std::string& airline, std::string& type) {
    if (registration.empty())
        return false;
    std::optional<RegcodeRecord> record;
    // Candidates are tried in the order given and the first hit ends the search; both outputs are
    // written only there.
    for (const std::string& candidate : gf_regcodeCandidates(registration)) {
        if (gf_findRegcodeRecord(record, candidate)) {
            type = record->type;
            airline = record->opr.empty() ? record->airl : record->opr;
            return true;
        }
    }
    return false;
}

std::uint32_t gf_addOption(StandOptions& options, const AircraftDescriptor& aircraft, bool soft,
                           HalfHourSlot slot, std::string_view callsign, std::string_view registration) {
    StandOption option;
    option.callsign = lf_withoutTrailingUnderscore(callsign);
    // Done before the list is touched: an invalid half-hour throws here, while trailing removed
    // options are still in place.
    lf_setHalfHour(option.hours, slot.hh);

    // The new number continues from the last option, so that one must be in use. Numbers 1, 0, 3,
    // 0 are trimmed to 1, 0, 3 and the new option gets 4; with 1, 2, 0 it gets 3, so the number of
    // a removed last option can be given out again.
    while (!options.empty() && !options.back().inUse())
        options.pop_back();
    option.number = options.empty() ? 1 : options.back().number + 1;

    if (!gf_airlineTypeOfRegistration(registration, option.airline, option.type)) {
        option.airline = aircraft.airline;
        option.type = aircraft.type;
    }
    option.registration = std::string(registration);
    option.day = slot.day;
    option.open = 1;
    option.soft = soft ? 1 : 0;
    // Built whole before it is appended, so a failure leaves the list as it was.
    options.push_back(std::move(option));
    return options.back().number;
}

bool gf_updateOption(StandOptions& options, HalfHourSlot slot, std::uint32_t number,
                     std::string_view callsign) {
    const std::string given = lf_withoutTrailingUnderscore(callsign);
    try {
        const auto found = std::find_if(options.begin(), options.end(), [number](const StandOption& option) {
            // The inUse test keeps number 0 from matching a removed option. The slot's day takes
            // no part in the search, so the number must already belong to an option of that
            // weekday.
            return option.inUse() && option.number == number;
        });
        if (found == options.end())
            return false;
        // An invalid half-hour throws before either callsign is changed.
        lf_setHalfHour(found->hours, slot.hh);
        if (given.empty())
            return true;
        // The first callsign stays; callsign2 holds the latest different one. After A and then B,
        // a C replaces B.
        if (found->callsign.empty())
            found->callsign = given;
        else if (given != found->callsign && given != found->callsign2)
            found->callsign2 = given;
        return true;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Update Option exception {} {}", e.what(), gf_halfHourSlotText(slot)));
        return false;
    }
}

bool testRange(const StandOption& option, std::int32_t start, std::int32_t offset, std::int32_t& rest) {
    // Set first, so that a hit and a caught exception both leave -1.
    rest = -1;
    const std::int32_t low = start - offset;
    try {
        // Walks backwards from start. Start 3 with offset 5 gives low -2: bits 3 down to 0 are
        // tested and, if none is set, rest becomes 2. Start 2 with offset 50 gives low -48, and
        // rest is cut to 46.
        for (std::int32_t i = start; i >= std::max(low, 0); --i)
            if (lf_hasHalfHour(option.hours, i))
                return true;
        if (low < 0)
            rest = std::min(-low, 46);
        return false;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("exception {} in testRange, start: {}, offset: {}", e.what(), start, offset));
        return false;
    }
}

bool gf_optionMatchesCallsignOrType(std::string_view callsign, const AircraftDescriptor& aircraft,
                                    const StandOption& option) {
    if (!option.inUse() || option.soft)
        return false;
    // An empty callsign equals an unset callsign2, which is why gf_hasOptionForCallsignOrType
    // turns empty ones away before it comes here.
    return option.callsign == callsign || option.callsign2 == callsign ||
           (option.airline == aircraft.airline && option.type == aircraft.type);
}

bool gf_hasOptionForCallsignOrType(const StandOptions& options, std::string_view callsign,
                                   const AircraftDescriptor& aircraft) {
    if (callsign.empty())
        return false;
    return std::any_of(options.begin(), options.end(), [&](const StandOption& option) {
        return gf_optionMatchesCallsignOrType(callsign, aircraft, option);
    });
}

bool gf_isSlotFree(const StandOptions& options, HalfHourSlot slot) {
    // An invalid half-hour throws only once an in-use option of that weekday is reached; without
    // one the slot counts as free.
    for (const StandOption& option : options)
        if (option.inUse() && option.day == slot.day && lf_hasHalfHour(option.hours, slot.hh))
            return false;
    return true;
}

StandOptions::const_iterator gf_findOptionNearSlot(const StandOptions& options, std::uint32_t day,
                                                   std::int32_t halfHour, std::string_view registration) {
    return lf_findNearSlot(options.begin(), options.end(), day, halfHour, registration);
}

StandOptions::iterator gf_findOptionNearSlot(StandOptions& options, std::uint32_t day, std::int32_t halfHour,
                                             std::string_view registration) {
    return lf_findNearSlot(options.begin(), options.end(), day, halfHour, registration);
}

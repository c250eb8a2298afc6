#include "traffic/parking/stand_learning.h"

#include "core/geodesy.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_search.h"
#include "traffic/parking/static_parking_slots.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

std::vector<LiveParkedTime> g_liveParkedTimes;

namespace {

// Soft learning looks only at aircraft this close to the park airport.
constexpr double kSoftLearningRadiusNm = 5.0;
// Learning of one aircraft at most this often (half-hours).
constexpr std::int32_t kLearningInterval = 3;
// A departure this many half-hours after the last recorded one still fills
// the half-hours between.
constexpr std::int32_t kMarkBackLimit = 5;

StandLearningMap& lf_learningMap(Stand& stand, bool soft) {
    return soft ? stand.softLearning : stand.realLearning;
}

// The first option in use of the slot's weekday and the registration, real or
// soft as asked.
StandOption* lf_optionOfDay(Stand& stand, HalfHourSlot slot, const std::string& registration, bool soft) {
    for (StandOption& option : stand.options)
        if (option.inUse() && option.day == slot.day && option.registration == registration &&
            (option.soft != 0) == soft)
            return &option;
    return nullptr;
}

// Sets the g - 1 half-hours before the slot and then the slot itself on the
// option with that number, oldest first; stops at the first that finds no
// option.
void lf_markBack(Stand& stand, HalfHourSlot slot, std::int32_t count, std::uint32_t number,
                 const std::string& callsign) {
    for (std::int32_t back = count - 1; back >= 1; --back)
        if (!gf_updateOption(stand.options, gf_slotMovedBack(slot, back), number, callsign))
            break;
    gf_updateOption(stand.options, slot, number, callsign);
}

// The aircraft was last recorded late on the day before and leaves early on
// this one: the half-hours after the recorded one go to the option that
// received it (without a callsign, which belongs to that day's visit), those
// of today before the present one to today's new option, with the callsign.
void lf_markAcrossMidnight(Stand& stand, const StandLearning& last, HalfHourSlot slot, std::uint32_t today,
                           const std::string& callsign) {
    for (std::int32_t hh = last.slot.hh + 1; hh < g_halfHoursPerDay; ++hh)
        gf_updateOption(stand.options, HalfHourSlot{last.slot.day, hh}, last.option, "");
    for (std::int32_t hh = 0; hh < slot.hh; ++hh)
        gf_updateOption(stand.options, HalfHourSlot{slot.day, hh}, today, callsign);
}

// Step 6 of the learning with tracking, for an aircraft that has a tracking
// entry at another half-hour: fills the half-hours since that entry when it
// lies at most five half-hours back. optionNumber is today's option, found
// for this weekday and registration.
void lf_fillSinceLastRecord(Stand& stand, StandLearning& last, HalfHourSlot slot, std::uint32_t optionNumber,
                            const LiveAircraft& aircraft, bool soft) {
    const std::uint32_t dayBefore = slot.day == 1 ? 7 : slot.day - 1;
    for (std::int32_t g = 1; g <= kMarkBackLimit; ++g) {
        if (last.slot.day == slot.day && (last.slot.hh + g) % g_halfHoursPerDay == slot.hh) {
            lf_markBack(stand, slot, g, optionNumber, aircraft.callsign);
            last.slot = slot;
            return;
        }
        if (last.slot.day == dayBefore && slot.hh - last.slot.hh + g_halfHoursPerDay == g) {
            // The visit that began yesterday gets an option of its own for
            // today, which the tracking entry follows from now on.
            const std::uint32_t number =
                gf_addOption(stand.options, aircraft, soft, slot, aircraft.callsign, aircraft.registration);
            lf_markAcrossMidnight(stand, last, slot, number, aircraft.callsign);
            last = StandLearning{slot, number};
            return;
        }
    }
}

// The common part of real and soft learning; false when nothing was learned.
// counted tells whether the stand update was counted, for the error path.
bool lf_learn(Stand& stand, LiveAircraft& aircraft, bool soft, std::uint8_t tracking, HalfHourSlot slot,
              std::uint8_t erase, bool& counted) {
    StandLearningMap& map = lf_learningMap(stand, soft);
    StandOption* option = lf_optionOfDay(stand, slot, aircraft.registration, soft);
    if (option == nullptr) {
        const std::uint32_t number =
            gf_addOption(stand.options, aircraft, soft, slot, aircraft.callsign, aircraft.registration);
        map.try_emplace(aircraft.hexId, StandLearning{slot, number});
        gf_countStandUpdate();
        counted = true;
        return true;
    }
    if (option->hours.test(static_cast<std::size_t>(slot.hh)) || option->open == 0) {
        if (!soft && erase != 0 && option->hours.test(static_cast<std::size_t>(slot.hh)))
            map.erase(aircraft.hexId);
        return false;
    }
    option->hours.set(static_cast<std::size_t>(slot.hh));

    if (tracking != 0) {
        const auto entry = map.find(aircraft.hexId);
        if (entry == map.end()) {
            if (erase == 0)
                map.emplace(aircraft.hexId, StandLearning{slot, option->number});
        } else if (!(entry->second.slot == slot)) {
            lf_fillSinceLastRecord(stand, entry->second, slot, option->number, aircraft, soft);
        }
    }
    if (!soft && erase != 0)
        map.erase(aircraft.hexId);
    gf_countStandUpdate();
    counted = true;
    return true;
}

bool lf_learnGuarded(std::uint32_t standId, LiveAircraft& aircraft, bool soft, std::uint8_t tracking,
                     HalfHourSlot slot, std::uint8_t erase) {
    Stand* stand = gf_findStandById(standId);
    if (stand == nullptr)
        return false;
    bool counted = false;
    try {
        return lf_learn(*stand, aircraft, soft, tracking, slot, erase, counted);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Add {} option exception, hh_now: {}, {}", soft ? "soft" : "real", slot.hh,
                                e.what()));
        return counted;
    }
}

void lf_removeLearnSlot(std::uint32_t hexId) {
    const auto found = std::find_if(g_learnSlots.begin(), g_learnSlots.end(),
                                    [hexId](const LearnSlot& entry) { return entry.hexId == hexId; });
    if (found != g_learnSlots.end())
        gf_eraseUnordered(g_learnSlots, static_cast<std::size_t>(found - g_learnSlots.begin()));
}

bool lf_nearParkAirport(const LiveAircraft& aircraft) {
    const ParkAirportPlace place = gf_parkAirportPlace();
    if (place.icao.empty())
        return false;
    return gf_distanceNm(aircraft.position.latitude, aircraft.position.longitude, place.latitude,
                         place.longitude) <= kSoftLearningRadiusNm;
}

} // namespace

void gf_countStandUpdate() {
    ++g_standUpdates;
    gf_setStatusValue(g_statusWindow.standUpdates, g_standUpdates, StatusBand::parking);
}

std::vector<Stand>::iterator gf_findStandByName(const std::string& name) {
    return std::find_if(g_stands.begin(), g_stands.end(),
                        [&](const Stand& stand) { return stand.id == name; });
}

Stand* gf_findStandById(std::uint32_t standId) {
    if (standId == 0)
        return nullptr;
    for (Stand& stand : g_stands)
        if (stand.number == standId)
            return &stand;
    return nullptr;
}

void gf_markStandAssigned(Stand& stand) {
    stand.taken = 1;
    for (const std::uint32_t neighbour : stand.neighbours)
        if (Stand* other = gf_findStandById(neighbour))
            other->neighbourTaken = 1;
}

bool gf_learnRealOption(std::uint32_t standId, LiveAircraft& aircraft, std::uint8_t tracking,
                        HalfHourSlot slot, std::uint8_t erase) {
    if (g_stands.empty() || aircraft.registration.empty() || !gf_hasCallsign(aircraft))
        return false;
    return lf_learnGuarded(standId, aircraft, false, tracking, slot, erase);
}

bool lf_learnSoftOption(std::uint32_t standId, LiveAircraft& aircraft, std::uint8_t tracking,
                        HalfHourSlot slot) {
    if (g_stands.empty())
        return false;
    return lf_learnGuarded(standId, aircraft, true, tracking, slot, 0);
}

bool lf_learningDue(HalfHourSlot slot, std::uint32_t hexId, std::uint8_t force) {
    for (LearnSlot& entry : g_learnSlots) {
        if (entry.hexId != hexId)
            continue;
        const std::int32_t since =
            (slot.hh - static_cast<std::int32_t>(entry.halfHour) + g_halfHoursPerDay) % g_halfHoursPerDay;
        if (force == 0 && since < kLearningInterval)
            return false;
        entry.halfHour = static_cast<std::uint32_t>(slot.hh);
        return true;
    }
    g_learnSlots.push_back(LearnSlot{hexId, static_cast<std::uint32_t>(slot.hh)});
    return true;
}

void lf_learnSoftOnDisappear(LiveAircraft& aircraft) {
    if (!LEARN_SOFT.get() || g_softLearningAllowed == 0 || aircraft.standId != 0 ||
        !lf_nearParkAirport(aircraft))
        return;
    const HalfHourSlot slot = gf_currentDaySlot();

    for (Stand& stand : g_stands) {
        const auto entry = stand.softLearning.find(aircraft.hexId);
        if (entry == stand.softLearning.end() || entry->second.slot == slot)
            continue;
        if (lf_learnSoftOption(stand.number, aircraft, 1, slot)) {
            gf_setLearnSlot(aircraft.hexId, static_cast<std::uint32_t>(slot.hh));
            return;
        }
        break;
    }
    if (!lf_learningDue(slot, aircraft.hexId, 0))
        return;
    for (const Stand& stand : g_stands)
        if (gf_findOptionNearSlot(stand.options, slot.day, slot.hh, aircraft.registration) !=
            stand.options.end())
            return;
    Stand* chosen = gf_chooseStand(slot, aircraft, true);
    if (chosen == nullptr)
        return;
    if (!lf_learnSoftOption(chosen->number, aircraft, 0, slot))
        lf_removeLearnSlot(aircraft.hexId);
}

std::uint32_t gf_minutesAtStand(const LiveAircraft& aircraft) {
    // An aircraft whose arrival time was never set has not been standing for
    // decades.
    if (aircraft.standArrivalTime <= 0)
        return 0;
    const std::int64_t ticks = gf_clockTicks() - aircraft.standArrivalTime;
    return ticks <= 0 ? 0 : static_cast<std::uint32_t>(ticks / g_clockTicksPerMinute);
}

void gf_listLiveParked() {
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.phase != PHASE_PARKED || aircraft.state != AI_IN_SIM)
            continue;
        if (aircraft.standApproach) {
            g_liveParkedTimes.push_back(LiveParkedTime{aircraft.callsign, 0, aircraft.standId, 0});
            continue;
        }
        const std::uint32_t minutes = gf_minutesAtStand(aircraft);
        const std::uint32_t limit =
            aircraft.category == CATEGORY_HEAVY ? g_heavyParkedLimitMinutes : g_liveParkedLimitMinutes;
        if (!INITIAL_LOAD_ONLY.get() && minutes > limit)
            gf_removeAiAircraft(aircraft);
        else
            g_liveParkedTimes.push_back(LiveParkedTime{aircraft.callsign, 0, aircraft.standId, minutes});
    }
    std::stable_sort(g_liveParkedTimes.begin(), g_liveParkedTimes.end(),
                     [](const LiveParkedTime& a, const LiveParkedTime& b) { return a.minutes < b.minutes; });
}

/*
 * Rebuilds the plan of static parked aircraft from scratch for the current half-hour.
 * gf_computeStaticParking empties the results of the previous run, resets the marks on g_stands
 * and blocks the stands that must stay free, then lets the reported parked aircraft into
 * g_staticParkingPlan before lf_finishPlan fills the rest from the stands' options. The option
 * passes count progress through the taken marks on g_stands, while their picks travel through two
 * vectors, found and accumulated, until they become plan entries. The finished plan is left
 * ordered for consumption from its end.
 */
#include "traffic/parking/static_parking.h"

#include "airport_data/nearest_stand.h"
#include "airport_data/stands.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/numeric.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/text_utils.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/parked_traffic_placement.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"
#include "traffic_client/parked_traffic.h"
#include "traffic_client/traffic_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

std::int32_t g_lastRealFit = 0;
std::int32_t g_lastSoftFit = -1;

namespace {

// Half-hours as the log shows them: the end of the half-hour in hours.
std::string lf_hoursText(std::int32_t halfHours) {
    // Half-hour 0 gives 0.5 and half-hour 47 gives 24.0. Fit levels go through the same formula,
    // so fit 0 is logged as 0.5 hours.
    return gf_formatOneDecimal(static_cast<float>(halfHours * 0.5 + 0.5));
}

std::int64_t lf_percentOf(std::int64_t count, std::size_t stands) {
    // Without stands the share is 0, which avoids the division by zero. Halves round away from
    // zero: 1 of 8 stands is 12.5 and gives 13.
    return stands == 0 ? 0 : std::llround(static_cast<double>(count) * 100.0 / static_cast<double>(stands));
}

std::int64_t lf_takenStands() {
    // Every taken mark counts, whichever step set it, so stands taken before an option pass count
    // towards the wanted number too.
    return std::count_if(g_stands.begin(), g_stands.end(),
                         [](const Stand& stand) { return stand.taken != 0; });
}

// What is left after a pass reached the wanted number: the surplus of the
// last level goes at random, the rest of the surplus from the end.
void lf_trimPicks(std::int64_t wanted, std::int64_t already, std::vector<ParkingPick>& found,
                  std::vector<ParkingPick>& accumulated) {
    // With wanted 10, already 4, 3 accumulated and 5 found, the surplus is 2: two of the five go
    // at random and the other three bring the total to 10.
    const std::int64_t surplus =
        already + static_cast<std::int64_t>(accumulated.size() + found.size()) - wanted;
    if (surplus > 0 && !found.empty())
        lf_dropRandomPicks(surplus, found);
    accumulated.insert(accumulated.end(), found.begin(), found.end());
    found.clear();
    // Needed when the surplus was larger than the last level. Picks appended last go first, and
    // the empty test ends the loop when already alone exceeds wanted.
    while (already + static_cast<std::int64_t>(accumulated.size()) > wanted && !accumulated.empty())
        accumulated.pop_back();
}

void lf_logFoundPositions(std::int64_t added, bool soft, HalfHourSlot slot, std::int32_t fit) {
    if (added <= 0)
        return;
    const std::string when = WEEK.get() ? std::string(", week") : fmt::format(", day {}", slot.day);
    gf_log(fmt::format(
        "{} {} position{} found, Max fit={} hours{}{}", added, soft ? "soft" : "real", added >= 2 ? "s" : "",
        lf_hoursText(MAX_FIT.get()), when,
        fmt::format(", hh:{} or {} hrs fit: {} hour", slot.hh, lf_hoursText(slot.hh), lf_hoursText(fit))));
}

void lf_clearStandMarks() {
    // Has to run before gf_markBlockedStands, whose blocked marks it would otherwise wipe.
    for (Stand& stand : g_stands) {
        stand.taken = 0;
        stand.blocked = 0;
        stand.neighbourTaken = 0;
    }
}

// Steps 10 to 12: the options top the plan up, the plan is cut to the
// wanted number and handed to the creation.
void lf_finishPlan(HalfHourSlot slot) {
    // With RT_PARKTRAFFIC_ONLY the plan is neither topped up nor cut, and gf_wantedParkCount is
    // not called here.
    if (!RT_PARKTRAFFIC_ONLY.get()) {
        const std::size_t fromParkTraffic = g_staticParkingPlan.size();
        gf_log(
            fmt::format("{} parking position{} from PT", fromParkTraffic, fromParkTraffic == 1 ? "" : "s"));
        const std::int64_t wanted = gf_wantedParkCount();
        if (wanted > static_cast<std::int64_t>(fromParkTraffic))
            lf_planFromOptions(slot, wanted, static_cast<std::int64_t>(fromParkTraffic));
        // Ascending age puts the oldest entries at the end, where the loop below cuts: ages 0, 2,
        // 5, 9 with wanted 3 lose the 9. Entries of equal age keep their order, so those from the
        // options go before the reported ones.
        gf_sortPlanByAge(false);
        // A negative wanted is raised to 0; otherwise the condition would still hold for an empty
        // plan and pop_back would be called on it.
        while (static_cast<std::int64_t>(g_staticParkingPlan.size()) > std::max<std::int64_t>(wanted, 0))
            g_staticParkingPlan.pop_back();
    }
    const std::int64_t count = static_cast<std::int64_t>(g_staticParkingPlan.size());
    if (count == 0) {
        gf_log("no parking positions found");
        gf_enableParkingControls();
        return;
    }
    if (RT_PARKTRAFFIC_ONLY.get())
        gf_log(fmt::format("{} positions from RT parktraffic only\n", count));
    else
        gf_log(fmt::format("{} positions ({}% vs wanted {}%, with Max fit={} hours)\n", count,
                           lf_percentOf(count, g_stands.size()), parking_percentage.get(),
                           lf_hoursText(MAX_FIT.get())));
    // Turns the order round after the cut, because gf_prepareNextStatic takes entries from the
    // back.
    gf_sortPlanByAge(true);
    gf_disableParkingControls();
}

} // namespace

std::int64_t gf_wantedParkCount() {
    const std::int32_t custom = CUSTOM_PARKING_PERCENTAGE.get();
    // Any custom value from 0 up replaces the window's percentage; a negative one means it is not
    // set.
    const std::int64_t percent = custom >= 0 ? custom : parking_percentage.get();
    const std::size_t stands = g_stands.size();
    std::int64_t wanted = 0;
    // Plain rounding could leave a tiny airport empty: 3 stands at 10% make 0.3, which rounds to
    // 0. A single stand gives 1 whatever the percentage.
    if (stands == 1 || (stands <= 3 && percent < 50))
        wanted = 1;
    else
        wanted = std::llround(static_cast<double>(percent) * static_cast<double>(stands) / 100.0);

    std::int64_t shownPercent = percent;
    // The cap can only lower the number. The shown percentage then follows the result: 40 stands
    // at 50% want 20, and a cap of 8 shows 20%.
    if (CUSTOM_MAX_PARK.get() != CUSTOM_MAX_PARK.defaultValue) {
        wanted = std::min<std::int64_t>(wanted, CUSTOM_MAX_PARK.get());
        shownPercent = lf_percentOf(wanted, stands);
    }
    gf_setStatusValue(g_statusWindow.maxParkPercent, shownPercent, StatusBand::parking);
    gf_setStatusValue(g_statusWindow.maxPark, wanted, StatusBand::parking);
    return wanted;
}

HalfHourSlot gf_logParkingDay() {
    const HalfHourSlot slot = gf_loadNowSlot();
    gf_log(fmt::format("\n{} (utc) It is day {} ({}), {} hours", gf_logTimeStamp(), slot.day,
                       gf_dayName(slot.day), lf_hoursText(slot.hh)));
    return slot;
}

void gf_markBlockedStands() {
    if (!g_reservedStand.empty()) {
        const auto reserved = gf_findStandByName(g_reservedStand);
        if (reserved != g_stands.end())
            reserved->blocked = 1;
    }
    const UserState user = g_userState.load();
    const std::string userStand =
        gf_nearestStandName(user.latitude, user.longitude, g_userOnGround.load() != 0);
    // A user on the reserved stand needs no second mark, as it was blocked above.
    if (userStand.empty() || userStand == g_reservedStand)
        return;
    const auto under = gf_findStandByName(userStand);
    if (under != g_stands.end())
        under->blocked = 1;
}

void gf_takeOverLiveIds() {
    // Emptied first so that no id from an earlier computation survives.
    g_bufferedCallsigns.clear();
    g_bufferedHexIds.clear();
    gf_handOverBufferedIds(g_bufferedCallsigns, g_bufferedHexIds);
}

void gf_sortPlanByAge(bool descending) {
    std::stable_sort(g_staticParkingPlan.begin(), g_staticParkingPlan.end(),
                     [descending](const StaticParkingEntry& a, const StaticParkingEntry& b) {
                         return descending ? a.age > b.age : a.age < b.age;
                     });
}

bool gf_fetchParkTrafficForPlan() {
    const ParkAirportPlace place = gf_parkAirportPlace();
    const UserState user = g_userState.load();
    ParkedFetchFrame frame;
    frame.parkLat = place.latitude;
    frame.parkLon = place.longitude;
    frame.reservedStand = g_reservedStand;
    frame.userStand = gf_nearestStandName(user.latitude, user.longitude, g_userOnGround.load() != 0);
    return gf_fetchParkTraffic(frame);
}

void lf_dropRandomPicks(std::int64_t count, std::vector<ParkingPick>& picks) {
    // Shuffling makes removal from the end random. It also reorders the picks that stay, and a
    // count above the size just empties the vector.
    std::shuffle(picks.begin(), picks.end(), gf_randomEngine());
    for (; count > 0 && !picks.empty(); --count)
        picks.pop_back();
}

// On success the picks of the level that reached wanted are still in found, apart from the earlier
// levels, so that lf_trimPicks can thin out just that level. On failure found is empty and
// everything is in accumulated.
bool lf_searchFitLevels(HalfHourSlot slot, bool soft, std::int64_t wanted, std::vector<ParkingPick>& found,
                        std::vector<ParkingPick>& accumulated) {
    const std::int64_t before = lf_takenStands();
    // Limits the search to 48 levels, the slot itself and up to 47 half-hours before it.
    const std::int32_t maxFit = std::clamp(MAX_FIT.get(), 0, 47);
    bool reached = false;
    std::int32_t fit = 0;
    for (;; ++fit) {
        lf_searchStands(slot, soft, fit, found, accumulated);
        if (lf_takenStands() >= wanted) {
            reached = true;
            break;
        }
        accumulated.insert(accumulated.end(), found.begin(), found.end());
        found.clear();
        // Tested before the increment, so fit ends as the last level searched and never exceeds
        // maxFit.
        if (fit >= maxFit)
            break;
    }
    if (soft) {
        g_lastSoftFit = fit;
    } else {
        g_lastSoftFit = -1;
        g_lastRealFit = fit;
    }
    const std::int64_t added = lf_takenStands() - before;
    lf_logFoundPositions(added, soft, slot, fit);
    // A real pass writes 0, and a soft pass after it writes 1 only if it took further stands.
    gf_setStatusValue(g_statusWindow.softStaticMarker, soft && added > 0 ? 1 : 0, StatusBand::parking);
    return reached;
}

void lf_planFromOptions(HalfHourSlot slot, std::int64_t wanted, std::int64_t already) {
    std::vector<ParkingPick> found;
    std::vector<ParkingPick> accumulated;
    found.reserve(512);
    accumulated.reserve(512);
    if (lf_searchFitLevels(slot, false, wanted, found, accumulated))
        lf_trimPicks(wanted, already, found, accumulated);
    // Soft picks only fill what the real ones left open. They are appended behind the real ones,
    // so a cut from the end reaches them first.
    if (already + static_cast<std::int64_t>(accumulated.size()) < wanted &&
        (PARK_SOFT.get() || PARK_FAKE.get())) {
        if (lf_searchFitLevels(slot, true, wanted, found, accumulated))
            lf_trimPicks(wanted, already, found, accumulated);
    }
    // The fit level becomes the entry's age in half-hours: a pick at fit 4 counts as parked for
    // two hours.
    for (const ParkingPick& pick : accumulated)
        g_staticParkingPlan.push_back(StaticParkingEntry{0, pick.fit, pick.airline, pick.type, pick.standId,
                                                         pick.callsign, pick.secondCallsign,
                                                         pick.registration, 0, pick.stays});
}

void gf_computeStaticParking() {
    // The slot is read once and handed on to lf_finishPlan, so all option passes of this run
    // search from the same half-hour even if the clock moves on meanwhile.
    const HalfHourSlot slot = gf_logParkingDay();
    gf_showMessage(
        "Making changes to airport parking parameters is disabled while static parking takes place ...",
        false);
    g_staticParkingPlan.clear();
    g_liveParkedTimes.clear();
    g_keptStatics.clear();
    g_parkingRemovals.clear();
    g_statusWindow.avgFitStatic.store(-1.0f);
    g_statusWindow.avgFitLive.store(-1.0f);
    g_statusWindow.softStaticMarker.store(0);
    gf_invalidateBand(StatusBand::parking);

    gf_takeOverLiveIds();
    lf_clearStandMarks();
    gf_markBlockedStands();
    gf_parkTrafficOnlyControls();

    // Without a successful request the plan stays empty up to here, and lf_finishPlan can fill it
    // from the options alone.
    if (gf_fetchParkTrafficForPlan())
        lf_placeParkTraffic();
    // A static aircraft the reports displaced is not left half removed.
    if (!g_parkingRemovals.empty())
        gf_applyParkingRemovals();
    lf_finishPlan(slot);
}

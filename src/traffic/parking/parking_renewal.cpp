/*
 * Compares what stands at the park airport with what the current half-hour calls for and turns the
 * difference into removals and plan entries. Three lists add up to the parking: live parked
 * aircraft, static aircraft that are kept, and planned entries still to be shown; a fourth
 * collects the removals. When a standing aircraft already fills a planned place, its entry is
 * erased, so the plan ends up holding what is missing. The lists are globals that gf_adjustParking
 * empties first, and its steps build on each other: stands are marked before planning, planning
 * comes before the review, and trimming to the wanted count before the removals are carried out.
 * gf_clearParking is the separate path that empties the parking altogether.
 */
#include "traffic/parking/parking_renewal.h"

#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/live_limit.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/parked_traffic_placement.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/static_parking.h"
#include "traffic/parking/static_parking_slots.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/traffic_tick.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

std::vector<KeptStatic> g_keptStatics;

namespace {

// Static aircraft that this adjustment marked as being removed and whose
// removal is still to be queued. An aircraft in state 4 outside this set has
// its removal queued already and must not be removed twice.
std::set<const AiAircraft*> g_givenWay;

// An entry stores an age counted back from now, an aircraft the slot it parked in. This converts
// the age into a slot so that gf_slotIsLater can compare the two; age 0 gives the current slot.
HalfHourSlot lf_entrySlot(const StaticParkingEntry& entry) {
    return gf_slotMovedBack(gf_loadNowSlot(), entry.age);
}

// Records a copy; the aircraft itself is not touched. The final 0 is the replace flag, which
// lf_flagDepartingKept may set later.
void lf_keep(const AiAircraft& parked) {
    g_keptStatics.push_back(KeptStatic{parked.callsign, parked.coupledCallsign1, parked.coupledCallsign2,
                                       parked.registration, parked.airline, parked.type, parked.parkedSince,
                                       parked.standId, 0});
}

// The entry plans the very aircraft that stands: same airline and type, shown
// under the entry's callsign (or, with second, also its second callsign).
bool lf_isShownAs(const StaticParkingEntry& entry, const AiAircraft& parked, bool second) {
    if (entry.airline != parked.airline || entry.type != parked.type)
        return false;
    // Static aircraft carry their callsign with a trailing asterisk, plan entries do not: entry
    // "ABC12" matches the aircraft "ABC12*". The test for empty keeps an entry without a callsign
    // from matching an aircraft named just "*".
    return (!entry.callsign.empty() && entry.callsign + "*" == parked.callsign) ||
           (second && !entry.secondCallsign.empty() && entry.secondCallsign + "*" == parked.callsign);
}

// Coupled callsigns may be empty; an empty one counts as not live.
bool lf_isLiveNow(const std::string& callsign) {
    return !callsign.empty() && g_bufferedCallsigns.count(callsign) != 0;
}

// A stand id that is not found is passed over without a mark.
void lf_markStandOf(std::uint32_t standId) {
    if (Stand* stand = gf_findStandById(standId))
        gf_markStandAssigned(*stand);
}

// Step 3: every stand free of marks, its options numbered again (those set
// aside by an earlier search count again).
void lf_resetStands() {
    for (Stand& stand : g_stands) {
        stand.taken = 0;
        stand.blocked = 0;
        stand.neighbourTaken = 0;
        std::uint32_t number = 0;
        for (StandOption& option : stand.options)
            option.number = ++number;
    }
}

// Steps 7 and 8: the live aircraft at stands, fewer when there are more than
// wanted.
void lf_settleLiveParked(std::int64_t wanted) {
    // Trims only when a positive count is wanted and more live aircraft than that are parked: with
    // 10 wanted and 14 parked, 4 go. With RT_PARKTRAFFIC_ONLY the live aircraft are left alone.
    gf_listLiveParked();
    const std::int64_t live = static_cast<std::int64_t>(g_liveParkedTimes.size());
    if (RT_PARKTRAFFIC_ONLY.get() || wanted <= 0 || wanted >= live)
        return;
    const std::int64_t surplus = live - wanted;
    gf_showMessage(fmt::format("Parking adjustments: {} more live ac than wanted", surplus), true);
    gf_removeSurplusLiveParked(surplus);
    // The list is built anew so that the stands marked and the aircraft counted afterwards no
    // longer include those just removed.
    g_liveParkedTimes.clear();
    gf_listLiveParked();
}

// Step 10; false when the adjustment ends here.
bool lf_adjustForParkTraffic(std::uint8_t switchedOn) {
    if (!gf_fetchParkTrafficForPlan()) {
        if (!RT_PARKTRAFFIC_ONLY.get())
            return true;
        // With RT_PARKTRAFFIC_ONLY there is no falling back on stand options, so a failed fetch
        // ends the adjustment; without it the caller goes on and plans from the options.
        gf_sortPlanByAge(true);
        return false;
    }
    const std::int64_t wanted = gf_wantedParkCount();
    if (wanted > 0 || RT_PARKTRAFFIC_ONLY.get())
        for (const ParkTrafficRecord& record : g_rtTrafficClient.parked)
            lf_placeParkTrafficRecord(wanted, record);
    // Runs after the records were placed, because an aircraft shown for park traffic gives way
    // when it finds no entry of its own in the plan.
    for (AiAircraft& parked : g_parkedAircraft)
        lf_reconcileWithParkTraffic(switchedOn, parked);
    // Entries already met by a standing aircraft were erased by the loop above, so this counts
    // aircraft still to be added, not records received.
    const std::size_t planned = g_staticParkingPlan.size();
    gf_log(fmt::format("{} parking position{} from PT", planned, planned == 1 ? "" : "s"));
    if (!RT_PARKTRAFFIC_ONLY.get())
        return true;
    gf_showMessage(fmt::format("ParkTraffic changes: {} to be removed, {} to be added",
                               g_parkingRemovals.size(), planned),
                   true);
    gf_applyParkingRemovals();
    return false;
}

// Step 17: a kept aircraft that leaves within this half-hour is removed and
// planned again under its departure callsign.
void lf_replaceDeparting() {
    const HalfHourSlot now = gf_loadNowSlot();
    for (const KeptStatic& kept : g_keptStatics) {
        if (kept.replace == 0)
            continue;
        // The age is carried over, so the aircraft does not count as newly parked. One kept record
        // becomes one plan entry, which leaves the total that lf_dropSurplus compares with the
        // wanted count unchanged.
        g_staticParkingPlan.push_back(StaticParkingEntry{0, gf_parkedAge(kept.parkedSince, now), kept.airline,
                                                         kept.type, kept.standId, kept.coupledCallsign1,
                                                         kept.coupledCallsign2, kept.registration, 0, 0});
        lf_addRemoval(kept.callsign, kept.standId);
    }
    // Erased after the walk, since erasing inside the loop would invalidate its iterator.
    std::erase_if(g_keptStatics, [](const KeptStatic& kept) { return kept.replace != 0; });
}

// The live aircraft of an entry of the live-parked list.
LiveAircraft* lf_liveParkedAircraft(const LiveParkedTime& entry) {
    // Falls back on the first aircraft parked at the stand when none there has the entry's
    // callsign; null when the stand has no parked live aircraft in the simulator.
    LiveAircraft* atStand = nullptr;
    for (LiveAircraft& live : g_liveAircraft) {
        if (live.standId != entry.standId || live.phase != PHASE_PARKED || live.state != AI_IN_SIM)
            continue;
        if (live.callsign == entry.callsign)
            return &live;
        if (atStand == nullptr)
            atStand = &live;
    }
    return atStand;
}

// Step 19: planned, then kept, then live parked aircraft go until the count
// is the wanted one (live ones only without INITIAL_LOAD_ONLY).
void lf_dropSurplus(std::int64_t wanted) {
    // Signed arithmetic, so a shortage gives a negative number and the loop does not run. With 6
    // live, 3 planned, 4 kept and 10 wanted the surplus is 3: the three planned entries go and
    // nobody standing is disturbed.
    std::int64_t surplus = static_cast<std::int64_t>(g_liveParkedTimes.size() + g_staticParkingPlan.size() +
                                                     g_keptStatics.size()) -
                           wanted;
    for (; surplus > 0; --surplus) {
        if (!g_staticParkingPlan.empty()) {
            g_staticParkingPlan.pop_back();
        } else if (!g_keptStatics.empty()) {
            // The caller sorted the kept aircraft by age, so the last one has stood longest and
            // goes first.
            lf_addRemoval(g_keptStatics.back().callsign, g_keptStatics.back().standId);
            g_keptStatics.pop_back();
        } else if (!INITIAL_LOAD_ONLY.get() && !g_liveParkedTimes.empty()) {
            if (LiveAircraft* live = lf_liveParkedAircraft(g_liveParkedTimes.back()))
                gf_removeAiAircraft(*live);
            // The entry is dropped even when no aircraft was found for it, so the loop makes
            // progress on each turn.
            g_liveParkedTimes.pop_back();
        } else {
            // Only live aircraft are left and INITIAL_LOAD_ONLY protects them, or nothing is left;
            // the remaining surplus stands.
            break;
        }
    }
}

// The static aircraft a removal entry means: at its stand, in the simulator or
// marked by this adjustment, not removed yet in this pass; the one with the
// entry's callsign first.
AiAircraft* lf_removalTarget(const ParkingRemoval& removal, const std::set<const AiAircraft*>& done) {
    // The fallback to the first candidate covers an aircraft whose callsign no longer equals the
    // entry's. The done set makes two entries for one stand reach two different aircraft instead
    // of the same one twice.
    AiAircraft* first = nullptr;
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.standId != removal.standId || done.count(&parked) != 0)
            continue;
        if (parked.state != AI_IN_SIM && !(parked.state == AI_REMOVING && g_givenWay.count(&parked) != 0))
            continue;
        if (parked.callsign == removal.callsign)
            return &parked;
        if (first == nullptr)
            first = &parked;
    }
    return first;
}

} // namespace

void lf_addRemoval(const std::string& callsign, std::uint32_t standId) {
    g_parkingRemovals.push_back(ParkingRemoval{callsign, standId});
}

// The state changes at once, so later steps that look for AI_IN_SIM, such as
// lf_reviewStaticParked, pass this aircraft over. lf_addRemoval alone leaves the state as it is.
void lf_giveWay(AiAircraft& parked) {
    parked.state = AI_REMOVING;
    g_givenWay.insert(&parked);
    lf_addRemoval(parked.callsign, parked.standId);
}

// Treats the two kinds of static aircraft differently. An option-based one (forParkTraffic 0) is
// challenged only by an entry that claims its stand or callsign, while one shown for park traffic
// must find its own entry at its own stand or give way.
void lf_reconcileWithParkTraffic(std::uint8_t switchedOn, AiAircraft& parked) {
    if (parked.state != AI_IN_SIM)
        return;
    auto& plan = g_staticParkingPlan;
    if (parked.forParkTraffic == 0) {
        // gf_adjustParking has already entered a removal for these aircraft when switchedOn is
        // set; another one here would be a duplicate.
        if (switchedOn != 0)
            return;
        const auto entry = std::find_if(plan.begin(), plan.end(), [&](const StaticParkingEntry& e) {
            return e.standId == parked.standId ||
                   (!e.callsign.empty() && e.callsign + "*" == parked.callsign);
        });
        if (entry == plan.end())
            return;
        // The later arrival wins the stand, unless the entry describes the very aircraft standing
        // there. Equal slots favour the aircraft that stands. It is not recorded as kept yet:
        // lf_reviewStaticParked decides that.
        if (gf_slotIsLater(lf_entrySlot(*entry), parked.parkedSince) && !lf_isShownAs(*entry, parked, false))
            lf_giveWay(parked);
        else
            plan.erase(entry);
        return;
    }
    // The same aircraft is now among the live traffic and would otherwise be shown twice.
    if (g_bufferedHexIds.count(parked.parkTrafficHexId) != 0) {
        lf_giveWay(parked);
        return;
    }
    const auto entry = std::find_if(plan.begin(), plan.end(), [&](const StaticParkingEntry& e) {
        return (!e.callsign.empty() && e.callsign + "*" == parked.callsign) ||
               (!e.secondCallsign.empty() && e.secondCallsign + "*" == parked.callsign) ||
               (!e.registration.empty() && e.registration == parked.registration);
    });
    // A match at another stand means that the aircraft has moved. Its entry stays in the plan, so
    // it is shown again at the new stand after the old one is removed.
    if (entry == plan.end() || entry->standId != parked.standId) {
        lf_giveWay(parked);
        return;
    }
    lf_keep(parked);
    plan.erase(entry);
}

// Decides between a standing aircraft and an entry planned for a neighbouring stand when the two
// would overlap. True means that the aircraft's fate is settled, so the caller must stop; false
// means no clash with this neighbour.
bool lf_settleNeighbourConflict(AiAircraft& parked, double halfSpan, std::vector<StaticParkingEntry>& plan,
                                std::uint32_t neighbourId) {
    const auto entry = std::find_if(plan.begin(), plan.end(), [&](const StaticParkingEntry& e) {
        if (e.standId != neighbourId)
            return false;
        const Stand* stand = gf_findStandById(neighbourId);
        // Overlap is judged by distance in nautical miles: with 0.010 for the planned type and
        // 0.009 for the parked aircraft, they clash when less than 0.019 apart.
        return stand != nullptr && gf_distanceNm(stand->latitude, stand->longitude, parked.parkedLatitude,
                                                 parked.parkedLongitude) < gf_wingspanOf(e.type) + halfSpan;
    });
    if (entry == plan.end())
        return false;
    // The later arrival stays. On equal slots the standing aircraft is kept and the entry is
    // dropped, which avoids a needless exchange.
    if (!gf_slotIsLater(lf_entrySlot(*entry), parked.parkedSince)) {
        lf_keep(parked);
        plan.erase(entry);
    } else {
        lf_addRemoval(parked.callsign, parked.standId);
    }
    return true;
}

// Settles each option-based aircraft by the first rule that applies: live under a coupled
// callsign, an entry for its own stand, an entry next door that overlaps, and last whether its
// stand's options still show such an aircraft. Park traffic aircraft were settled earlier by
// lf_reconcileWithParkTraffic.
void lf_reviewStaticParked(std::vector<StaticParkingEntry>& plan, HalfHourSlot slot, AiAircraft& parked) {
    if (parked.forParkTraffic != 0 || parked.state != AI_IN_SIM)
        return;
    if (lf_isLiveNow(parked.coupledCallsign1) || lf_isLiveNow(parked.coupledCallsign2)) {
        lf_addRemoval(parked.callsign, parked.standId);
        return;
    }
    const auto entry = std::find_if(plan.begin(), plan.end(),
                                    [&](const StaticParkingEntry& e) { return e.standId == parked.standId; });
    if (entry != plan.end()) {
        // Removed only when the entry is both a different aircraft and a later arrival; otherwise
        // the standing one takes the entry's place.
        if (!lf_isShownAs(*entry, parked, true) && gf_slotIsLater(lf_entrySlot(*entry), parked.parkedSince)) {
            lf_addRemoval(parked.callsign, parked.standId);
        } else {
            lf_keep(parked);
            plan.erase(entry);
        }
        return;
    }
    // An unknown stand has neither neighbours nor options, so its aircraft ends up removed.
    const Stand* stand = gf_findStandById(parked.standId);
    if (stand != nullptr)
        for (const std::uint32_t neighbour : stand->neighbours)
            if (lf_settleNeighbourConflict(parked, parked.halfWingspanNm, plan, neighbour))
                return;

    // Still seen at its stand within the deepest fit level of the last
    // computation, on this weekday or, reaching back across midnight, the
    // day before.
    const std::int32_t depth = std::clamp(std::max(g_lastRealFit, g_lastSoftFit), 0, 47);
    // At half-hour 5 with depth 12 the look back crosses midnight and rest is 7, tested from
    // half-hour 47 of the day before. At half-hour 20 the same depth stays within the day and rest
    // is -1, which skips that test.
    const std::int32_t rest = slot.hh - depth < 0 ? std::min(depth - slot.hh, 46) : -1;
    // Weekdays run from 1 to 7, so day 1 is preceded by day 7.
    const std::uint32_t dayBefore = slot.day == 1 ? 7 : slot.day - 1;
    bool seen = false;
    if (stand != nullptr)
        for (const StandOption& option : stand->options) {
            if (!option.inUse() || option.airline != parked.airline || option.type != parked.type)
                continue;
            std::int32_t unused = -1;
            if ((option.day == slot.day && testRange(option, slot.hh, depth, unused)) ||
                (rest >= 0 && option.day == dayBefore && testRange(option, 47, rest, unused))) {
                seen = true;
                break;
            }
        }
    if (seen)
        lf_keep(parked);
    else
        lf_addRemoval(parked.callsign, parked.standId);
}

bool lf_flagDepartingOption(KeptStatic& kept, const Stand& stand, const StandOption& option,
                            HalfHourSlot slot) {
    // Options hold the bare callsign, so the asterisk of the shown one is cut off: "ABC12*" is
    // looked up as "ABC12".
    std::string name = kept.callsign;
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    if (!option.inUse() || option.day != slot.day || option.callsign != name ||
        option.airline != kept.airline || option.type != kept.type)
        return false;
    // Both outcomes return true, because the right option has been found and the caller need not
    // look at others.
    kept.replace = gf_optionStaysNextHalfHour(stand, option, slot) ? 0 : 1;
    return true;
}

void lf_flagDepartingKept(HalfHourSlot slot) {
    for (KeptStatic& kept : g_keptStatics) {
        // Without a second coupled callsign there is no departure to show it under.
        if (kept.coupledCallsign2.empty())
            continue;
        // An aircraft not shown under its first coupled callsign is left alone, such as one
        // already replaced. The search is for a part of the name because the shown callsign ends
        // in an asterisk.
        if (!kept.coupledCallsign1.empty() && kept.callsign.find(kept.coupledCallsign1) == std::string::npos)
            continue;
        const Stand* stand = gf_findStandById(kept.standId);
        if (stand == nullptr)
            continue;
        for (const StandOption& option : stand->options)
            if (lf_flagDepartingOption(kept, *stand, option, slot))
                break;
    }
}

// Carries out entries collected by several steps. g_parkingRemovals itself is not emptied here;
// gf_adjustParking does that at its next start.
void gf_applyParkingRemovals() {
    std::set<const AiAircraft*> done;
    for (auto removal = g_parkingRemovals.rbegin(); removal != g_parkingRemovals.rend(); ++removal) {
        AiAircraft* parked = lf_removalTarget(*removal, done);
        // The aircraft may have gone, or its removal may be queued already; such an entry has no
        // effect.
        if (parked == nullptr)
            continue;
        done.insert(parked);
        g_givenWay.erase(parked);
        gf_removeAiAircraft(*parked);
    }
    // The set holds plain pointers to aircraft records, which must not outlive this pass.
    g_givenWay.clear();
    // Aircraft still wait to be added, so the controls stay disabled beyond the removals.
    if (!g_staticParkingPlan.empty())
        gf_disableParkingControls();
}

void gf_adjustParking(std::uint8_t switchedOn) {
    const HalfHourSlot slot = gf_logParkingDay();
    gf_takeOverLiveIds();
    gf_disableParkingControls();
    gf_setStatusValue(g_statusWindow.softStaticMarker, 0, StatusBand::parking);

    g_parkingRemovals.clear();
    g_givenWay.clear();
    g_keptStatics.clear();
    g_liveParkedTimes.clear();
    g_staticParkingPlan.clear();
    // The reset must come before gf_markBlockedStands, as it would wipe out the blocked marks.
    lf_resetStands();
    gf_markBlockedStands();

    if (switchedOn != 0)
        for (const AiAircraft& parked : g_parkedAircraft)
            if (parked.forParkTraffic == 0 && parked.state == AI_IN_SIM)
                lf_addRemoval(parked.callsign, parked.standId);

    const std::int64_t wanted = gf_wantedParkCount();
    lf_settleLiveParked(wanted);
    // Marked only after the surplus live aircraft were taken off the list, so their stands are
    // free for planning.
    for (const LiveParkedTime& live : g_liveParkedTimes)
        lf_markStandOf(live.standId);

    // On false the park traffic branch has finished the adjustment itself, and the steps based on
    // options are skipped.
    if (!lf_adjustForParkTraffic(switchedOn))
        return;

    const std::int64_t count = static_cast<std::int64_t>(g_liveParkedTimes.size() +
                                                         g_staticParkingPlan.size() + g_keptStatics.size());
    // Kept aircraft hold their stands before lf_planFromOptions looks for free ones.
    for (const KeptStatic& kept : g_keptStatics)
        lf_markStandOf(kept.standId);
    if (wanted > count)
        lf_planFromOptions(slot, wanted, count);
    for (AiAircraft& parked : g_parkedAircraft)
        lf_reviewStaticParked(g_staticParkingPlan, slot, parked);

    // One slot is taken for the whole sort, so that the comparison cannot change its mind if a
    // half-hour begins meanwhile.
    const HalfHourSlot now = gf_loadNowSlot();
    std::stable_sort(g_keptStatics.begin(), g_keptStatics.end(),
                     [now](const KeptStatic& a, const KeptStatic& b) {
                         return gf_parkedAge(a.parkedSince, now) < gf_parkedAge(b.parkedSince, now);
                     });
    lf_flagDepartingKept(slot);
    lf_replaceDeparting();
    gf_sortPlanByAge(false);
    // Needed although planning aimed at the wanted count, because the review may keep aircraft on
    // top of the plan. The sort before it settles which entries stand at the end, where the
    // trimming takes them.
    lf_dropSurplus(wanted);
    gf_sortPlanByAge(true);

    const std::string summary = fmt::format("Parking adjustments: {} to be removed, {} to be added",
                                            g_parkingRemovals.size(), g_staticParkingPlan.size());
    gf_showMessage(summary, false);
    gf_log(summary + "\n");
    gf_applyParkingRemovals();
}

void gf_clearParking() {
    g_staticParkingPlan.clear();
    gf_removeAllStaticParked();

    std::vector<std::string> queued;
    for (LiveAircraft& live : g_liveAircraft) {
        // Skips aircraft beyond lift-off that are not parked, so flying traffic survives the
        // clearing.
        if (live.phase != PHASE_PARKED && live.phase > PHASE_LIFT_OFF)
            continue;
        if (live.state == AI_IN_SIM)
            gf_removeAiAircraft(live);
        else if (live.state == AI_CREATION_QUEUED)
            queued.push_back(live.callsign);
        // Cleared for queued aircraft too, so that none keeps a link to a stand of the airport
        // being left.
        live.parkedLatitude = 0.0;
        live.parkedLongitude = 0.0;
        live.parkedHeading = 0.0;
        live.standId = 0;
        live.standCargo = 0;
    }
    // Cancelling erases records from the list, so it comes after the walk.
    for (const std::string& callsign : queued)
        if (!gf_cancelQueuedCreation(callsign))
            for (LiveAircraft& live : g_liveAircraft)
                if (live.callsign == callsign && live.state == AI_CREATION_QUEUED)
                    live.removeWhenCreated = 1;

    gf_leaveParkAirport();
    const std::int32_t saved = g_savedMaxLive.load();
    // Acts only when parking had changed the limit; the trim then brings the live traffic back
    // within the restored value.
    if (MAX_LIVE.get() != saved) {
        MAX_LIVE.store(saved);
        gf_showIntParameter(MAX_LIVE);
        gf_trimLiveToMax();
    }
}

/*
 * Turns plan entries into static aircraft and takes parked aircraft away again when there are too
 * many. gf_prepareNextStatic consumes one entry per call, adds a record to g_parkedAircraft and
 * queues a creation request carrying the same hex id. The record's state then decides how it can
 * be removed: one in the simulator is removed directly, while one still queued has its creation
 * cancelled. Both limits on live aircraft pick their candidates from the same list, sorted by
 * minutes at the stand.
 */
#include "traffic/parking/static_parking_upkeep.h"

#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "liveries/matcher.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/static_parking_slots.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

std::uint32_t g_staticIdCounter = 0;

namespace {

constexpr std::uint32_t kLastStaticId = 9999;

// Carries the hex id instead of a pointer, so the list can be sorted on its own and the aircraft
// looked up again afterwards.
struct ParkedMinutes {
    std::uint32_t hexId = 0;
    std::uint32_t minutes = 0;
};

// The live aircraft at stands with their minutes there, parked longest first.
std::vector<ParkedMinutes> lf_liveParkedLongestFirst() {
    std::vector<ParkedMinutes> parked;
    for (const LiveAircraft& live : g_liveAircraft)
        if (live.phase == PHASE_PARKED && live.state == AI_IN_SIM)
            parked.push_back(ParkedMinutes{live.hexId, gf_minutesAtStand(live)});
    std::stable_sort(parked.begin(), parked.end(),
                     [](const ParkedMinutes& a, const ParkedMinutes& b) { return a.minutes > b.minutes; });
    return parked;
}

// A live aircraft at (phase 6) or arriving at (phase 5) the entry's stand or a
// neighbour of it stops the entry.
bool lf_liveAircraftInTheWay(const StaticParkingEntry& entry, const Stand* stand) {
    for (const LiveAircraft& live : g_liveAircraft) {
        // Only aircraft on their way to a stand or parked at one hold it; all other phases are
        // passed over.
        if (live.phase != PHASE_TAXI_TO_STAND && live.phase != PHASE_PARKED)
            continue;
        if (live.standId == entry.standId) {
            if (LOG.get())
                gf_log(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here",
                                   gf_standText(entry.standId), entry.callsign, live.callsign));
            return true;
        }
        // The stand may be null, since gf_prepareNextStatic calls this before its own null check.
        // The test by stand id above works without it.
        if (stand != nullptr && std::find(stand->neighbours.begin(), stand->neighbours.end(), live.standId) !=
                                    stand->neighbours.end()) {
            if (LOG.get())
                gf_log(fmt::format(
                    "{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly "
                    "colliding",
                    gf_standText(entry.standId), entry.callsign, live.callsign, gf_standText(live.standId)));
            return true;
        }
    }
    return false;
}

AircraftDescriptor lf_staticDescriptor(const StaticParkingEntry& entry, std::uint32_t counter) {
    AircraftDescriptor descriptor;
    descriptor.airline = entry.airline;
    descriptor.type = entry.type;
    descriptor.callsign = gf_staticCallsign(entry, counter);
    descriptor.coupledCallsign1 = entry.callsign;
    descriptor.coupledCallsign2 = entry.secondCallsign;
    descriptor.registration = entry.registration;
    return descriptor;
}

// The next free static hex id after the last one given. 0 is never given:
// the simulator link takes a creation with hex id 0 for none of ours, so
// that aircraft would never be released, counted or removed. An id that a
// static aircraft still holds is skipped, so two never share one after the
// counter ran round. 0 when all 9999 are held.
std::uint32_t lf_nextStaticId() {
    for (std::uint32_t tried = 0; tried < kLastStaticId; ++tried) {
        // Starts at 1 from the initial 0 and goes from 9999 back to 1.
        g_staticIdCounter = g_staticIdCounter >= kLastStaticId ? 1 : g_staticIdCounter + 1;
        if (gf_findParkedByHexId(g_staticIdCounter) == nullptr)
            return g_staticIdCounter;
    }
    return 0;
}

CreationRequest lf_creationRequest(const AiAircraft& aircraft, const Stand& stand) {
    CreationRequest request;
    request.position.Latitude = stand.latitude;
    request.position.Longitude = stand.longitude;
    // The stand's heading is in radians and the request takes degrees, so a quarter turn of 1.5708
    // becomes 90. The aircraft record keeps the stand's value unconverted.
    request.position.Heading = stand.heading * g_degreesPerRadian;
    request.position.OnGround = 1;
    request.callsign = aircraft.callsign;
    request.title = std::string(aircraft.title);
    request.hexId = aircraft.hexId;
    return request;
}

} // namespace

std::string gf_staticCallsign(const StaticParkingEntry& entry, std::uint32_t counter) {
    // Airline ABC with counter 17 becomes "ABC17*".
    if (entry.callsign.empty())
        return fmt::format("{}{}{}", entry.airline, counter, "*");
    std::string callsign =
        entry.stays != 0 || entry.secondCallsign.empty() ? entry.callsign : entry.secondCallsign;
    // "ABC12__" becomes "ABC12*". A callsign of nothing but underscores ends up as "*", and one
    // that already ends in "*" gets no second.
    while (!callsign.empty() && callsign.back() == '_')
        callsign.pop_back();
    if (callsign.empty() || callsign.back() != '*')
        callsign += '*';
    return callsign;
}

void gf_prepareNextStatic() {
    if (g_stands.empty() || g_staticParkingPlan.empty())
        return;
    // Copied, because pop_back destroys the original. The entry leaves the plan before any check,
    // so one that cannot be placed is dropped and does not hold up the entries behind it.
    const StaticParkingEntry entry = g_staticParkingPlan.back();
    g_staticParkingPlan.pop_back();

    const Stand* stand = gf_findStandById(entry.standId);
    if (lf_liveAircraftInTheWay(entry, stand))
        return;
    if (stand == nullptr) {
        gf_logError(fmt::format("stand with id {} not found", entry.standId));
        return;
    }
    // The counter has moved on even if no livery fits later, so the next entry tries the following
    // id.
    const std::uint32_t hexId = lf_nextStaticId();
    if (hexId == 0) {
        gf_logError(fmt::format("no free hex id for a static aircraft at {}", gf_standText(entry.standId)));
        return;
    }

    AircraftBase base(lf_staticDescriptor(entry, hexId));
    base.hexId = hexId;
    // The record joins the list before the livery is known, so each later way out without a
    // request has to take it off again.
    g_parkedAircraft.emplace_back(base, stand->number, stand->latitude, stand->longitude, stand->heading,
                                  stand->cargo);
    AiAircraft& aircraft = g_parkedAircraft.back();
    LiveryMatch match(aircraft, aircraft.category, aircraft.cargo, aircraft.title);
    const bool matched = gf_matchStaticLivery(match, stand->id, stand->cargo != 0);
    aircraft.cargo = match.cargo;
    aircraft.title = match.title;
    if (!matched) {
        g_parkedAircraft.pop_back();
        return;
    }
    aircraft.forParkTraffic = entry.fromParkTraffic;
    // Turns the age back into a moment: age 3 on Monday half-hour 1 gives Sunday half-hour 46.
    // gf_enforceMaxPark ranks the static aircraft by it.
    aircraft.parkedSince = gf_slotMovedBack(gf_loadNowSlot(), entry.age);
    aircraft.parkTrafficHexId = entry.parkTrafficHexId;
    // gf_removeAllStaticParked relies on this state to recognise a record whose creation is still
    // waiting.
    aircraft.state = AI_CREATION_QUEUED;
    g_parkedCreationQueue.push_back(lf_creationRequest(aircraft, *stand));
}

void gf_enforceMaxPark(std::uint8_t extra) {
    if (RT_PARKTRAFFIC_ONLY.get())
        return;
    const std::int64_t live =
        std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                      [](const LiveAircraft& a) { return a.phase == PHASE_PARKED && a.state == AI_IN_SIM; });
    // The limit that gf_wantedParkCount last put into the status window.
    const std::int64_t maxPark = g_statusWindow.maxPark.load();

    // INITIAL_LOAD_ONLY spares the live aircraft here, but not the static ones below. With a limit
    // of 10, 10 live parked and extra 1, the sum of 11 makes one live aircraft go; a call never
    // removes more than one.
    if (!INITIAL_LOAD_ONLY.get() && maxPark > 0 && extra + live > maxPark) {
        const std::vector<ParkedMinutes> parked = lf_liveParkedLongestFirst();
        if (!parked.empty())
            if (LiveAircraft* longest = gf_findLiveByHexId(parked.front().hexId)) {
                gf_log(fmt::format("{}: {:8} max park exceeded, removed", gf_standText(longest->standId),
                                   longest->callsign));
                gf_removeAiAircraft(*longest);
            }
    }

    // Aircraft being removed still count, as they have not left their stands yet.
    const std::int64_t statics =
        std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                      [](const AiAircraft& a) { return a.state == AI_IN_SIM || a.state == AI_REMOVING; });
    // At least one static must exist, which also keeps the back() below valid. The live count is
    // the one from before the removal above: 6 statics, 4 live and extra 1 exceed a limit of 10.
    if (statics < 1 || statics + extra + live <= maxPark)
        return;
    const HalfHourSlot now = gf_loadNowSlot();
    // Reorders the list itself, oldest last, so a reference or index into g_parkedAircraft taken
    // earlier may mean another aircraft afterwards.
    std::stable_sort(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                     [now](const AiAircraft& a, const AiAircraft& b) {
                         return gf_parkedAge(a.parkedSince, now) < gf_parkedAge(b.parkedSince, now);
                     });
    AiAircraft& longest = g_parkedAircraft.back();
    // If the oldest is already being removed, no second one is chosen in its place.
    if (longest.state == AI_IN_SIM)
        gf_removeAiAircraft(longest);
}

void gf_removeSurplusLiveParked(std::int64_t count) {
    const std::vector<ParkedMinutes> parked = lf_liveParkedLongestFirst();
    std::set<std::uint32_t> chosen;
    // A count of 0 or less chooses none, and one above the list's size chooses all.
    for (std::size_t i = 0; i < parked.size() && static_cast<std::int64_t>(i) < count; ++i)
        chosen.insert(parked[i].hexId);
    for (LiveAircraft& live : g_liveAircraft) {
        if (chosen.count(live.hexId) == 0)
            continue;
        gf_log(
            fmt::format("live parked {} at {} removed", gf_aircraftText(live), gf_standText(live.standId)));
        gf_removeAiAircraft(live);
    }
}

void gf_removeAllStaticParked() {
    // Holds copies of the callsigns, since a pointer to a record would not survive the erasing.
    // Where the cancelling fails, the record is flagged with removeWhenCreated instead.
    std::vector<std::string> queued;
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.state == AI_IN_SIM)
            gf_removeAiAircraft(parked);
        else if (parked.state == AI_CREATION_QUEUED)
            queued.push_back(parked.callsign);
    }
    // Cancelling erases records from the list, so it comes after the walk.
    for (const std::string& callsign : queued)
        if (!gf_cancelQueuedParkedCreation(callsign))
            for (AiAircraft& parked : g_parkedAircraft)
                if (parked.callsign == callsign && parked.state == AI_CREATION_QUEUED)
                    parked.removeWhenCreated = 1;
}

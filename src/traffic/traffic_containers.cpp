// The containers of a traffic run: reserved at its start, cleared for a
// restart.
#include "airport_data/park_airport_load.h"
#include "airport_data/stands.h"
#include "core/file_utils.h"
#include "core/status_values.h"
#include "liveries/match_statistics.h"
#include "traffic/intake/intake.h"
#include "traffic/lifecycle/user_collision.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

// The gf_findLive functions return pointers into this vector, so such a pointer must not be kept:
// it dies when the vector grows past its capacity or is cleared, or when its element or an earlier
// one is erased.
std::vector<LiveAircraft> g_liveAircraft;
std::vector<AiAircraft> g_parkedAircraft;
// Reserved and cleared under g_simEventMutex, like g_simEvents, although it is defined here among
// lists that are handled without that lock.
std::vector<SimEvent> g_simFollowUps;
std::vector<std::uint32_t> g_idsToCreate;
std::vector<StaticParkingEntry> g_staticParkingPlan;
std::vector<ParkingRemoval> g_parkingRemovals;
std::vector<std::string> g_ghostCallsigns;
std::deque<std::uint32_t> g_removalQueue;
std::deque<CreationRequest> g_liveCreationQueue;
std::deque<CreationRequest> g_parkedCreationQueue;
RingQueue<std::uint32_t> g_newLiveIds;
// The values are views and own no text: the titles they point to must outlive their entries.
std::unordered_map<std::uint32_t, std::string_view> g_liveTitleCache;
// Holds at most one slot per hex id as long as slots are added through gf_setLearnSlot, which
// looks for the id first.
std::vector<LearnSlot> g_learnSlots;
std::set<std::string> g_bufferedCallsigns;
std::set<std::uint32_t> g_bufferedHexIds;

std::mutex g_trafficMutex;

std::atomic<std::uint8_t> g_parkingBusy{0};
std::uint32_t g_standUpdates = 0;
std::uint8_t g_softLearningAllowed = 0;
std::uint8_t g_standsToBeLoaded = 0;
std::uint32_t g_selectedObjectId = 0;

namespace {

// The park airport is given up: its place, elevation and the traffic
// client's copy of the elevation, and the window's parked counts.
void lf_resetParkAirport() {
    gf_setParkAirportPlace(ParkAirportPlace{});
    g_parkAirportElevation.store(0.0);
    g_parkAirportLoaded.store(false);
    // The next run's scan must not take its generated files for handmade.
    g_apfHandmade.store(false);
    // The flag is lowered before the value is zeroed. gf_liveConversionFrame reads the elevation
    // only after seeing the flag set, so a frame built once the flag is down works without a park
    // elevation instead of with one of 0.
    g_rtTrafficClient.parkElevationValid.store(false);
    g_rtTrafficClient.parkElevation.store(0.0);
    gf_setStatusValue(g_statusWindow.parkedLive, 0, StatusBand::parking);
    gf_setStatusValue(g_statusWindow.parkedStatic, 0, StatusBand::parking);
}

// Clearing a vector keeps its capacity, so the room reserved at the start of a run still serves
// after a restart. Each lock covers only its own block, so the two mutexes are never held together
// here.
void lf_clearQueuesAndLists() {
    {
        const std::lock_guard lock(g_simEventMutex);
        g_simEvents.clear();
        g_simFollowUps.clear();
    }
    g_ghostCallsigns.clear();
    g_staticParkingPlan.clear();
    g_liveTitleCache.clear();
    g_idsToCreate.clear();
    {
        // List and distances go under one lock, so another holder of the mutex does not meet an
        // empty list with the old distances.
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirports.clear();
        gf_forgetParkAirportDistances();
    }
    g_removalQueue.clear();
    g_liveCreationQueue.clear();
    g_parkedCreationQueue.clear();
    g_parkingRemovals.clear();
    g_parkedAircraft.clear();
    g_newLiveIds.clear();
    g_bufferedCallsigns.clear();
    g_bufferedHexIds.clear();
}

} // namespace

// The figures are starting capacities, not limits: a 513th live aircraft still fits, but adding it
// moves the whole vector and invalidates pointers into it.
void gf_reserveTrafficContainers() {
    g_liveAircraft.reserve(512);
    g_parkedAircraft.reserve(256);
    {
        const std::lock_guard lock(g_standsMutex);
        g_stands.reserve(512);
    }
    gf_reserveSimEvents(256);
    {
        const std::lock_guard lock(g_simEventMutex);
        g_simFollowUps.reserve(128);
    }
    g_idsToCreate.reserve(64);
    g_staticParkingPlan.reserve(256);
    g_parkingRemovals.reserve(256);
    g_ghostCallsigns.reserve(64);
    lf_removeIfExists(g_callsignListFile);
}

void gf_resetTraffic() {
    lf_resetParkAirport();
    lf_clearQueuesAndLists();
    // Also marks the main loop as not taking batches, so regular batches are dropped until
    // gf_setMainLoopActive(true); buffered slices are still collected.
    gf_resetHandOver();
    lf_removeIfExists(g_callsignListFile);
    // The flag and its display in the status window are set back as a pair, since storing the flag
    // does not update the window.
    g_parkingBusy.store(0);
    gf_setStatusValue(g_statusWindow.parkingBusy, 0, StatusBand::parking);
    g_standsToBeLoaded = 0;
    g_softLearningAllowed = 0;
    g_learnSlots.clear();
    g_liveParkedTimes.clear();
    g_liveAircraft.clear();
    gf_clearStands();
    g_selectedObjectId = 0;
    g_qnh.store(g_standardQnh);
    g_apfSummary.name.clear();
    g_apfSummary.publisher.clear();
    g_apfSummary.altitude = -1;
    g_apfSummary.learnedFile.clear();
    g_standUpdates = 0;
    g_unmatchedKeys.clear();
    // The new run examines the static aircraft at the user's spot afresh,
    // even when the user has not moved since the last run.
    gf_resetUserCollisionCheck();
}

// Updates or inserts: setting hex id 20000 to 3 and later to 4 leaves one slot holding 4. The
// search is linear.
void gf_setLearnSlot(std::uint32_t hexId, std::uint32_t halfHour) {
    for (LearnSlot& slot : g_learnSlots) {
        if (slot.hexId == hexId) {
            slot.halfHour = halfHour;
            return;
        }
    }
    g_learnSlots.push_back(LearnSlot{hexId, halfHour});
}

// Gives the first match in list order, or null. Callers have to test the result, because an
// aircraft can be gone by the time its queued id is looked up.
LiveAircraft* gf_findLiveByHexId(std::uint32_t hexId) {
    for (LiveAircraft& aircraft : g_liveAircraft)
        if (aircraft.hexId == hexId)
            return &aircraft;
    return nullptr;
}

LiveAircraft* gf_findLiveByObjectId(std::uint32_t objectId) {
    // Without this guard a search for 0 would return the first aircraft whose objectId is 0, as if
    // it were the object asked for.
    if (objectId == 0)
        return nullptr;
    for (LiveAircraft& aircraft : g_liveAircraft)
        if (aircraft.objectId == objectId)
            return &aircraft;
    return nullptr;
}

// Searches the parked list only; the same hex id in g_liveAircraft is not seen. The pointer is
// subject to the same limits as one into the live list.
AiAircraft* gf_findParkedByHexId(std::uint32_t hexId) {
    for (AiAircraft& aircraft : g_parkedAircraft)
        if (aircraft.hexId == hexId)
            return &aircraft;
    return nullptr;
}

AiAircraft* gf_findParkedByObjectId(std::uint32_t objectId) {
    // Refuses 0 for the same reason as the live search.
    if (objectId == 0)
        return nullptr;
    for (AiAircraft& aircraft : g_parkedAircraft)
        if (aircraft.objectId == objectId)
            return &aircraft;
    return nullptr;
}

// The traffic manager: turns the traffic service's reports into AI aircraft
// in the simulator and keeps them there.
//
// The manager's rooms follow the way a report goes: intake/ (from a batch
// to the queued samples of a live aircraft), motion/ (the replay of the
// samples: flight phases, ground paths, vertical profile), lifecycle/ (the
// creation and removal of AI objects, flight plans, conflicts and the user
// aircraft's safety) and parking/ (the park airport, its stands and the
// static parked aircraft). Each room's front header (intake.h, motion.h,
// lifecycle.h, parking.h) says what it offers; the manager's own records
// and containers (ai_aircraft.h, this header) and its tick stay at the top.
//
// The Traffic Reader stamps each poll's batch of LiveTrafficRecord with the
// tick at which every record is to be shown and hands it over
// (traffic_client/batch_handover.h); the intake (intake.h) takes it. The
// 10 ms traffic tick
// (traffic_tick.h) matches two pending records per tick into the samples of
// the live aircraft (LiveAircraft, ai_aircraft.h), decides when a waiting
// aircraft is created, moves the aircraft in the simulator, and hands the
// simulator link one removal every 100 ms and one creation every 500 ms.
// The simulator link answers with SimEvents (core/sim_events.h), which the
// lifecycle (lifecycle.h) turns into state changes. Static parked aircraft
// fill the stands of the park airport from the parking plan.
//
// This header holds the containers of a traffic run and the two run-level
// operations that prepare and clear them.
//
// Threads: the aircraft lists, the creation and removal queues, the stand
// flags and the park airports are changed under g_trafficMutex: by the
// main-loop thread (each wake, and the parking steps of the traffic run
// start before it), by FinalExit (its removals and the parking clear-up,
// once the main loop has stopped calling into the traffic manager: the loop
// tests the exit flags under the same lock). The GUI thread raises request
// flags that the main loop carries out (core/requests.h). The Traffic
// Reader's batches and slices cross under its g_liveItemsMutex
// (traffic_client/batch_handover.h). Lock order: g_trafficMutex before
// g_simEventMutex or g_liveItemsMutex before g_simConnectMutex before the
// message-line lock before the log lock.
//
// Calls from other subsystems: the shell runs the traffic run's preparation,
// the tick and the per-second, 15-, 30-second and exit work (traffic.h,
// traffic_tick.h, lifecycle.h, park_airport_choice.h, parking_renewal.h,
// static_parking_upkeep.h and the others it includes); the simulator link and
// the airport stand data read the park airport (park_airport.h,
// park_airports.h); the livery matcher works on AiAircraft (ai_aircraft.h).
// The traffic manager gives the Traffic Reader the park airport's place and
// whether its file is loaded (the traffic client's copies), and gives the
// park-airport load what it needs (gf_apfLoadFrame, park_airport.h).
#pragma once

#include "core/sim_events.h"
#include "core/time_utils.h"
#include "core/traffic_clock.h"
#include "sim_link/ai_queues.h"
#include "traffic/ai_aircraft.h"
#include "traffic/ring_queue.h"
#include "traffic_client/batch_handover.h"
#include "traffic_client/traffic_records.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One planned static parked aircraft.
struct StaticParkingEntry {
    // The service's hex id of a reported parked aircraft; 0 for an aircraft
    // taken from a stand option.
    std::uint32_t parkTrafficHexId = 0;
    // Half-hours before the current one that the aircraft was seen at the
    // stand.
    std::int32_t age = 0;
    std::string airline;
    std::string type;
    std::uint32_t standId = 0;
    // The option's callsign pair (arrival and departure of a turnaround); for
    // a reported parked aircraft its callsign and an empty second one.
    std::string callsign;
    std::string secondCallsign;
    std::string registration;
    std::uint8_t fromParkTraffic = 0;
    // Still at the stand in the next half-hour (or no second callsign).
    std::uint8_t stays = 0;
};

// A static parked aircraft to be removed from the stand it stands at.
struct ParkingRemoval {
    std::string callsign;
    std::uint32_t standId = 0;
};

// The half-hour at which a live aircraft last taught a stand.
struct LearnSlot {
    std::uint32_t hexId = 0;
    std::uint32_t halfHour = 0; // 0..47
};

// All of unit traffic_containers. Main-loop thread unless said otherwise
// (see the top of this file for FinalExit's part).
extern std::vector<LiveAircraft> g_liveAircraft;
extern std::vector<AiAircraft> g_parkedAircraft; // static parked aircraft
// SimEvents that wait for their creation follow-up. Guarded by
// g_simEventMutex.
extern std::vector<SimEvent> g_simFollowUps;
// Hex ids of live aircraft whose creation request is to be built.
extern std::vector<std::uint32_t> g_idsToCreate;
extern std::vector<StaticParkingEntry> g_staticParkingPlan;
extern std::vector<ParkingRemoval> g_parkingRemovals;
// Callsigns (ending in "_") never to be injected again in this run.
extern std::vector<std::string> g_ghostCallsigns;
// Object ids to remove, oldest first; one goes to the simulator link every
// 100 ms.
extern std::deque<std::uint32_t> g_removalQueue;
// Creation requests, oldest first; one goes to the simulator link every
// 500 ms, live before static.
extern std::deque<CreationRequest> g_liveCreationQueue;
extern std::deque<CreationRequest> g_parkedCreationQueue;
// Hex ids of live aircraft just prepared for creation or just landed; the
// per-second work takes the oldest each second.
extern RingQueue<std::uint32_t> g_newLiveIds;
// Livery title per hex id, so an aircraft seen again keeps its livery.
// Emptied at a restart and once a day.
extern std::unordered_map<std::uint32_t, std::string_view> g_liveTitleCache;
// Per live aircraft, the half-hour it last taught a stand.
extern std::vector<LearnSlot> g_learnSlots;
// Callsigns and hex ids seen in the live traffic while the traffic client
// collected them, taken over for the static parking.
extern std::set<std::string> g_bufferedCallsigns;
extern std::set<std::uint32_t> g_bufferedHexIds;

// Guards the containers above between the main-loop thread and the exit
// thread (see the top of this file).
extern std::mutex g_trafficMutex;

// g_tick as the due ticks of samples count it.
inline std::int32_t gf_tickNow() {
    return static_cast<std::int32_t>(g_tick.load(std::memory_order_relaxed));
}

// The system clock in 100-ns ticks (the arrival times at stands).
inline std::int64_t gf_clockTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}
// One minute of the system clock in 100-ns ticks.
inline constexpr std::int64_t g_clockTicksPerMinute = 600000000;

// The static parking is being computed (the parking controls are disabled).
// Main loop writes; the window reads.
extern std::atomic<std::uint8_t> g_parkingBusy;
// Learned changes of the park airport's stands since its file was loaded.
extern std::uint32_t g_standUpdates;
// Soft learning is allowed at the park airport (set by the stand load).
extern std::uint8_t g_softLearningAllowed;
// A park airport was chosen and its stands are to be loaded on the next pass.
extern std::uint8_t g_standsToBeLoaded;
// The object id of the live aircraft the user looked up by callsign; 0 for
// none.
extern std::uint32_t g_selectedObjectId;

// The file that lists the live AI with their object ids, in the working
// folder.
inline constexpr const char* g_callsignListFile = "Callsign2ObjectId.txt";

// Traffic-run start: reserves the containers' capacities (growing only) and
// deletes Callsign2ObjectId.txt. A file-system error other than a missing
// file is thrown (std::filesystem::filesystem_error).
void gf_reserveTrafficContainers();
// Restart (FinalExit, after the main loop stopped): clears every container,
// the park airport and the stands, the pending batch, the QNH (1013), the
// park airport file's summary, the stand updates and the unmatched keys,
// and deletes Callsign2ObjectId.txt.
void gf_resetTraffic();

// Erases one record outside the motion sweep: the last record takes its
// place, so the order of the others is not kept.
template <typename Record>
void gf_eraseUnordered(std::vector<Record>& records, std::size_t index) {
    if (index + 1 != records.size())
        records[index] = std::move(records.back());
    records.pop_back();
}
// The aircraft's half-hour of its last learning (appended when missing).
void gf_setLearnSlot(std::uint32_t hexId, std::uint32_t halfHour);

// The aircraft with the hex id / object id, or null; object id 0 finds
// nothing.
LiveAircraft* gf_findLiveByHexId(std::uint32_t hexId);
LiveAircraft* gf_findLiveByObjectId(std::uint32_t objectId);
AiAircraft* gf_findParkedByHexId(std::uint32_t hexId);
AiAircraft* gf_findParkedByObjectId(std::uint32_t objectId);

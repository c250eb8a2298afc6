// The queue of simulator events for the traffic manager.
//
// The simulator link (object created, removed, failed, ground data, static
// centre of gravity) and the Traffic Reader (blocked callsign) append events
// under g_simEventMutex; the traffic manager takes them all on every tick and
// handles them in posting order. Lock order: g_simEventMutex before
// g_simConnectMutex, and nobody posts while holding g_simConnectMutex. The
// consumer takes the whole queue with gf_takeSimEvents and handles it after
// releasing the mutex, so it never holds g_simEventMutex while it calls into
// the simulator link.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// Event kinds.
enum SimEventKind : std::uint32_t {
    SIM_EVENT_LIVE_CREATED = 0,   // objectId, hexId, valueB = altitude above ground (ft)
    SIM_EVENT_STATIC_CREATED = 1, // objectId, hexId
    SIM_EVENT_REMOVED = 2,        // objectId
    SIM_EVENT_GROUND_DATA =
        3, // objectId, hexId = on-ground flag, valueA ground alt, valueB alt above ground (ft)
    SIM_EVENT_STATIC_CG = 4,     // objectId, valueA CG height (ft), valueB static pitch (rad)
    SIM_EVENT_BLOCKED = 5,       // hexId of the blocked callsign's record
    SIM_EVENT_CREATE_FAILED = 6, // hexId of the failed creation
};

struct SimEvent {
    std::uint32_t objectId = 0;
    std::uint32_t hexId = 0;
    // Counts up in the traffic manager's follow-up list: 0 when posted, -1
    // when the follow-up is finished.
    std::int32_t followUpTicks = 0;
    std::uint32_t kind = 0;
    double valueA = 0.0;
    double valueB = 0.0;
};

// The queue in posting order. Unit sim_events; appended by the simulator link
// thread and the Traffic Reader, taken by the main-loop thread; guarded by
// g_simEventMutex.
extern std::vector<SimEvent> g_simEvents;
// Guards g_simEvents and the traffic manager's follow-up list g_simFollowUps.
// Held only for one append, one take or one follow-up pass.
extern std::mutex g_simEventMutex;

// Appends a copy of the event under g_simEventMutex.
void gf_postSimEvent(const SimEvent& event);
// Swaps the queue's events into taken (which is emptied first) under
// g_simEventMutex; the queue keeps taken's former room, so neither side
// allocates in the common case.
void gf_takeSimEvents(std::vector<SimEvent>& taken);
// Reserves room for events (the traffic run start) under the mutex.
void gf_reserveSimEvents(std::size_t count);
// Empties the queue under the mutex (reset before a restart).
void gf_clearSimEvents();

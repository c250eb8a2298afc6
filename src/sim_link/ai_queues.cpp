// The queues to the simulator and the functions that fill them.
#include "sim_link/ai_queues.h"

#include "core/log.h"
#include "core/settings.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"

std::mutex g_simConnectMutex;
std::vector<PositionUpdate> g_positionBuffers[2];
// A swap exchanges only these pointers, so no position is copied: after the first one, filling
// goes to the second buffer and sending reads the first.
std::vector<PositionUpdate>* g_fillPositions = &g_positionBuffers[0];
std::vector<PositionUpdate>* g_sendPositions = &g_positionBuffers[1];
std::vector<CreationRequest> g_createQueue;
std::vector<ClientEvent> g_clientEvents;
std::vector<std::uint32_t> g_removeQueue;
std::vector<PendingCreation> g_pendingCreations;
std::vector<std::uint32_t> g_newObjectIds;

namespace {

// Room reserved per queue and run, so that neither the 10 ms tick nor the
// frame flush allocates in the common case.
constexpr std::size_t kQueueRoom = 256;
// Client events come seven at a time (the lights of one aircraft).
constexpr std::size_t kClientEventRoom = 7 * kQueueRoom;

// Does not lock: the caller must already hold g_simConnectMutex.
void lf_appendEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data) {
    g_clientEvents.push_back(ClientEvent{objectId, eventId, data});
}

} // namespace

void gf_initSimQueues() {
    {
        std::lock_guard lock(g_simConnectMutex);
        for (auto& buffer : g_positionBuffers)
            buffer.reserve(kQueueRoom);
        g_createQueue.reserve(kQueueRoom);
        g_removeQueue.reserve(kQueueRoom);
        // Room for 7 * 256 = 1792 events, the full light sets of 256 aircraft.
        g_clientEvents.reserve(kClientEventRoom);
    }
    // The link thread is not running yet: its own lists are free to touch.
    g_pendingCreations.reserve(kQueueRoom);
    g_newObjectIds.reserve(kQueueRoom);
    // Comes last, when the room is reserved. While the flag is set, the flush throws the queues
    // away and the direct senders that test it return without sending.
    g_simStopSending.store(0);
}

// The request is copied into the queue, so the caller may change or destroy its own afterwards.
void gf_queueCreate(const CreationRequest& request) {
    std::lock_guard lock(g_simConnectMutex);
    g_createQueue.push_back(request);
}

// The id is not checked here; lf_removeAi refuses one at or below the user's when the queue is
// flushed.
void gf_queueRemove(std::uint32_t objectId) {
    std::lock_guard lock(g_simConnectMutex);
    g_removeQueue.push_back(objectId);
}

void gf_queueLights(std::uint32_t objectId, std::uint32_t nav, std::uint32_t beacon, std::uint32_t landing,
                    std::uint32_t taxi, std::uint32_t strobes, std::uint32_t logo, std::uint32_t cabin) {
    // One lock covers all seven events, so a flush sends the whole light set or none of it, never
    // half of a change.
    std::lock_guard lock(g_simConnectMutex);
    lf_appendEvent(objectId, CLIENT_EVENT_NAV_LIGHTS_SET, nav);
    lf_appendEvent(objectId, CLIENT_EVENT_BEACON_LIGHTS_SET, beacon);
    lf_appendEvent(objectId, CLIENT_EVENT_LANDING_LIGHTS_SET, landing);
    lf_appendEvent(objectId, CLIENT_EVENT_TAXI_LIGHTS_SET, taxi);
    lf_appendEvent(objectId, CLIENT_EVENT_STROBES_SET, strobes);
    lf_appendEvent(objectId, CLIENT_EVENT_LOGO_LIGHTS_SET, logo);
    lf_appendEvent(objectId, CLIENT_EVENT_CABIN_LIGHTS_SET, cabin);
}

void gf_queueNavLight(std::uint32_t objectId, std::uint32_t value) {
    std::lock_guard lock(g_simConnectMutex);
    lf_appendEvent(objectId, CLIENT_EVENT_NAV_LIGHTS_SET, value);
}

void gf_queueCabinLight(std::uint32_t objectId, std::uint32_t value) {
    std::lock_guard lock(g_simConnectMutex);
    lf_appendEvent(objectId, CLIENT_EVENT_CABIN_LIGHTS_SET, value);
}

// The order of calls is kept up to the simulator, because the flush sends g_clientEvents from
// front to back.
void gf_queueClientEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data) {
    std::lock_guard lock(g_simConnectMutex);
    lf_appendEvent(objectId, eventId, data);
}

// True means that nothing failed, which includes the case where nothing was sent. The event
// overtakes those still waiting in g_clientEvents, so use the queue where the order between events
// for one object matters.
bool gf_sendClientEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data) {
    if (g_simStopSending.load() != 0 || objectId <= g_userObjectId.load())
        return true;
    std::lock_guard lock(g_simConnectMutex);
    return !FAILED(SimConnect_TransmitClientEvent(g_simConnect, objectId, eventId, data, g_aiEventGroup,
                                                  SIMCONNECT_EVENT_FLAG_DEFAULT));
}

// The answers arrive later, on the link thread, in lf_onObjectDataByType, which both identifies
// new objects and passes on ground data.
void gf_requestAircraftInRange() {
    if (g_simStopSending.load() != 0)
        return;
    std::lock_guard lock(g_simConnectMutex);
    if (FAILED(SimConnect_RequestDataOnSimObjectType(g_simConnect, REQ_AIRCRAFT_IN_RANGE, DEF_OTHER_AIRCRAFT,
                                                     static_cast<DWORD>(g_rangeMetres.load()),
                                                     SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT))) {
        // Logging with the lock held is allowed, since the log mutex comes after g_simConnectMutex
        // in the lock order.
        gf_logError("SimConnect request ac within range fails");
        gf_countRequestError();
    }
}

void gf_requestStaticCg(std::uint32_t objectId) {
    std::lock_guard lock(g_simConnectMutex);
    // PERIOD_ONCE asks for a single reply, so there is no running request to cancel later.
    if (FAILED(SimConnect_RequestDataOnSimObject(g_simConnect, REQ_STATIC_CG, DEF_STATIC_CG, objectId,
                                                 SIMCONNECT_PERIOD_ONCE))) {
        gf_logError("SimConnect request StaticCG fails");
        gf_countRequestError();
    }
}

void gf_setAiControls(std::uint32_t objectId, const AiControls& controls) {
    // Tested before locking, so a call that sends nothing does not wait for a flush in progress.
    if (g_simStopSending.load() != 0 || objectId <= g_userObjectId.load())
        return;
    std::lock_guard lock(g_simConnectMutex);
    // SimConnect takes a pointer to non-const data, so it is given a local copy instead of the
    // caller's const block.
    AiControls data = controls;
    if (FAILED(SimConnect_SetDataOnSimObject(g_simConnect, DEF_AI_CONTROLS, objectId,
                                             SIMCONNECT_DATA_SET_FLAG_DEFAULT, 0, sizeof(AiControls),
                                             &data))) {
        gf_logError("SimConnect set AI controls fails");
        gf_countRequestError();
    }
}

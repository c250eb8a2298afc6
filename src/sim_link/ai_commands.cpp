// The link thread's side of the AI objects: the per-frame flush of the
// queues, creation with its pending entry, removal, release and freeze, and
// the replies about the aircraft in range that identify new objects.
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/sim_events.h"
#include "core/time_utils.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace {

// Ground data goes to the traffic manager only for aircraft at most this
// high above the ground (feet).
constexpr double kGroundDataHeightFt = 2500.0;

// The by-type reply of definition 404.
struct OtherAircraft {
    // The reply is copied over this struct byte for byte, so the order and sizes of the fields
    // must match the definition: three 8-byte values and 32 characters, 56 bytes in all.
    double altitudeAboveGround; // feet
    double groundAltitude;      // feet
    std::int64_t onGround;
    char atcId[32];
};

// Runs under the flush's lock, so the buffers cannot be swapped between sending and clearing.
// Clearing keeps the capacity, and the traffic manager gets the buffer back empty at its next
// swap.
void lf_sendPositions() {
    const std::uint32_t user = g_userObjectId.load();
    for (PositionUpdate& update : *g_sendPositions) {
        if (update.objectId > user)
            SimConnect_SetDataOnSimObject(g_simConnect, DEF_AI_POSITION, update.objectId,
                                          SIMCONNECT_DATA_SET_FLAG_DEFAULT, 0, sizeof(AiPosition),
                                          &update.position);
    }
    g_sendPositions->clear();
}

// FLAPS_SET goes out between two releases of AI control, so the simulator's
// AI does not take the flaps back.
void lf_sendClientEvents() {
    const std::uint32_t user = g_userObjectId.load();
    for (const ClientEvent& event : g_clientEvents) {
        // A stale id would freeze or light up the user's own aircraft.
        if (event.objectId <= user)
            continue;
        const bool flaps = event.eventId == CLIENT_EVENT_FLAPS_SET;
        if (flaps)
            SimConnect_AIReleaseControl(g_simConnect, event.objectId, REQ_RELEASE_CONTROL);
        // A failed event is reported and dropped, and the loop goes on with the next one; for
        // flaps the second release is then left out.
        if (FAILED(SimConnect_TransmitClientEvent(g_simConnect, event.objectId, event.eventId, event.data,
                                                  g_aiEventGroup, SIMCONNECT_EVENT_FLAG_DEFAULT))) {
            gf_showMessage(fmt::format("SimConnect TransmitClientEvent: {} fails", event.eventId), true);
            continue;
        }
        if (flaps)
            SimConnect_AIReleaseControl(g_simConnect, event.objectId, REQ_RELEASE_CONTROL);
    }
    g_clientEvents.clear();
}

// The caller holds g_simConnectMutex. g_pendingCreations is left alone, because its creations have
// already been sent and may still be answered.
void lf_dropQueues() {
    g_sendPositions->clear();
    g_clientEvents.clear();
    g_createQueue.clear();
    g_removeQueue.clear();
}

// A new object: its ATC ID names the pending creation it came from.
void lf_onNewObject(std::uint32_t objectId, const OtherAircraft& data, const std::string& atcId) {
    // 0 stands for no match, so a creation must carry a nonzero hex id to be recognised here.
    std::uint32_t hexId = 0;
    if (!atcId.empty()) {
        const std::size_t pending = lf_isPendingCallsign(atcId);
        if (pending < g_pendingCreations.size()) {
            // Copied first, because the entry is gone after the removal.
            hexId = g_pendingCreations[pending].hexId;
            lf_removeUnordered(g_pendingCreations,
                               g_pendingCreations.begin() + static_cast<std::ptrdiff_t>(pending));
        }
    }
    if (hexId == 0) {
        gf_logError(fmt::format("just created, but not by {}, oid: {}, callsign \"{}\" unknown", g_shortName,
                                objectId, atcId));
        return;
    }
    // The freezes are queued before the event is posted, so commands the traffic manager queues in
    // answer to it come after them. The lock is also released again by then, as the lock order
    // demands.
    lf_releaseAndFreeze(objectId);
    // Hex id 10000 is still static and 10001 is live; a static aircraft reports height 0.
    const bool live = hexId > g_staticHexIdLimit;
    gf_postSimEvent(SimEvent{objectId, hexId, 0, live ? SIM_EVENT_LIVE_CREATED : SIM_EVENT_STATIC_CREATED,
                             0.0, live ? data.altitudeAboveGround : 0.0});
}

} // namespace

void lf_flushSimQueues() {
    // Held until the function returns, so the helpers called below must not lock it again. The
    // mutex is not recursive: calling lf_releaseAndFreeze from here would block the link thread
    // for good.
    std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (g_simStopSending.load() != 0) {
        lf_dropQueues();
        return;
    }
    lf_sendPositions();
    lf_sendClientEvents();
    // A removal needs an object id, which a creation sent in this flush does not have yet, so no
    // removal below can refer to one of these.
    for (const CreationRequest& request : g_createQueue)
        lf_createAi(request);
    g_createQueue.clear();
    for (std::uint32_t objectId : g_removeQueue)
        lf_removeAi(objectId);
    g_removeQueue.clear();
}

// A pending entry is left only when the call was accepted; a failed request is logged, counted and
// not tried again.
void lf_createAi(const CreationRequest& request) {
    if (FAILED(SimConnect_AICreateNonATCAircraft(g_simConnect, request.title.c_str(),
                                                 request.callsign.c_str(), request.position,
                                                 REQ_CREATE_AI))) {
        gf_log(fmt::format("! Simcon call to create ac in sim failed, hexid:{}, liv: \"{}\", callsign: {}",
                           request.hexId, request.title, request.callsign));
        gf_countRequestError();
        return;
    }
    // Every other sender waits for g_simConnectMutex, which the flush holds:
    // the last packet is this creation's.
    DWORD packetId = 0;
    // Without a packet id the entry is still kept, with 0: the match by callsign does not need the
    // id, only the match of a refusal does.
    if (FAILED(SimConnect_GetLastSentPacketID(g_simConnect, &packetId))) {
        packetId = 0;
        gf_logError("GetLastSentPacketID");
    }
    g_pendingCreations.push_back(PendingCreation{packetId, request.hexId, request.callsign});
}

// The id is checked here because gf_queueRemove accepts any id.
void lf_removeAi(std::uint32_t objectId) {
    if (objectId <= g_userObjectId.load()) {
        gf_log(
            fmt::format("{}!Simconnect call to remove AI ac with objectId {}", gf_utcClockText(), objectId));
        return;
    }
    if (FAILED(SimConnect_AIRemoveObject(g_simConnect, objectId, REQ_REMOVE_AI))) {
        gf_log(fmt::format("{}!Simconnect call to remove AI ac from sim failed, id {}?", gf_utcClockText(),
                           objectId));
        gf_countRequestError();
    }
}

// Takes the lock itself, so it must be called outside the flush. The release is sent at once,
// while the three freezes wait in the queue for the next flush.
void lf_releaseAndFreeze(std::uint32_t objectId) {
    std::lock_guard lock(g_simConnectMutex);
    SimConnect_AIReleaseControl(g_simConnect, objectId, REQ_RELEASE_CONTROL);
    for (std::uint32_t freeze : {CLIENT_EVENT_FREEZE_LATITUDE_LONGITUDE_SET, CLIENT_EVENT_FREEZE_ALTITUDE_SET,
                                 CLIENT_EVENT_FREEZE_ATTITUDE_SET})
        g_clientEvents.push_back(ClientEvent{objectId, freeze, 1});
}

// Returns an index, not a yes or no: with three entries, a match on the second gives 1 and no
// match gives 3, the size. Of two entries with the same callsign the earlier one is taken.
std::size_t lf_isPendingCallsign(std::string_view callsign) {
    auto it = std::find_if(g_pendingCreations.begin(), g_pendingCreations.end(),
                           [&](const PendingCreation& pending) { return pending.callsign == callsign; });
    return static_cast<std::size_t>(it - g_pendingCreations.begin());
}

void lf_onObjectDataByType(const SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE& reply, DWORD size) {
    const std::uint32_t objectId = reply.dwObjectID;
    if (reply.dwRequestID != REQ_AIRCRAFT_IN_RANGE || objectId <= g_userObjectId.load())
        return;
    OtherAircraft data{};
    // Checked before the copy, which would otherwise read past the end of a short reply: 55 data
    // bytes are refused, 56 are enough.
    if (lf_replyDataSize(size) < sizeof(OtherAircraft)) {
        gf_log(fmt::format("! SimConnect reply {} too short: {} bytes", reply.dwRequestID, size));
        return;
    }
    std::memcpy(&data, &reply.dwData, sizeof(OtherAircraft));
    const std::string atcId = lf_replyText(data.atcId, sizeof(data.atcId));

    // An id leaves the list at its first full reply, matched or not, so later replies about the
    // same object go on to the ground data below.
    auto added = std::find(g_newObjectIds.begin(), g_newObjectIds.end(), objectId);
    if (added != g_newObjectIds.end()) {
        lf_removeUnordered(g_newObjectIds, added);
        lf_onNewObject(objectId, data, atcId);
        return;
    }
    // The empty test must come before back(), which is undefined on an empty string. An aircraft
    // at exactly 2500 feet still counts, while an ATC ID such as "AB12*" is passed over.
    if (data.altitudeAboveGround <= kGroundDataHeightFt && !atcId.empty() && atcId.back() != '*') {
        const std::uint32_t onGround = static_cast<std::uint32_t>(data.onGround) != 0 ? 1 : 0;
        // The second field carries the on-ground flag here but the hex id in the created events,
        // so a receiver must look at the event type first.
        gf_postSimEvent(SimEvent{objectId, onGround, 0, SIM_EVENT_GROUND_DATA, data.groundAltitude,
                                 data.altitudeAboveGround});
    }
}

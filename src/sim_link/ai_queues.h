// The queues through which the traffic manager drives its AI objects.
//
// The traffic manager (main loop) never calls the simulator for its AI
// objects itself: it appends creations, removals, control events and
// positions here under g_simConnectMutex, and the link thread sends them on
// every Frame event of the simulator (lf_flushSimQueues). Positions are
// double-buffered: the traffic manager fills the buffer g_fillPositions
// points to without the lock and swaps the two pointers under it; the link
// sends the buffer g_sendPositions points to, a whole frame or none.
//
// The link ties a new simulator object to the aircraft that asked for it: a
// creation leaves a PendingCreation with its packet id and callsign; the
// object's ATC ID in the next reply about the aircraft in range (request
// 101) names the callsign, and the created event goes to the traffic manager
// as a SimEvent (core/sim_events.h). A refusal names the packet id instead.
//
// Threads: the queue functions may be called from any thread (the window's
// nav-light command among them) and only append under the lock. The link
// thread holds the lock for the whole flush, which only try-locks it, so a
// busy lock costs one frame and loses nothing. g_pendingCreations and
// g_newObjectIds belong to the link thread (and to the restart after it
// ended). Lock order: g_simEventMutex before g_simConnectMutex before the
// message-line mutex before the log mutex; nobody posts a SimEvent while
// holding g_simConnectMutex.
#pragma once

#include "platform/simconnect/simconnect.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Data definition 402: one 64-byte block set on an AI object.
struct AiPosition {
    double latitude = 0.0;      // degrees
    double longitude = 0.0;     // degrees
    double pitch = 0.0;         // radians
    double bank = 0.0;          // radians
    double heading = 0.0;       // radians true
    double altitude = 0.0;      // feet
    double verticalSpeed = 0.0; // feet per second
    double airspeed = 0.0;      // knots true
};
static_assert(sizeof(AiPosition) == 64, "AiPosition is the simulator's block of definition 402");

struct PositionUpdate {
    AiPosition position;
    std::uint32_t objectId = 0;
};

// One AI object to create. The title is a copy, so a creation still queued
// when the livery index is rebuilt sends what was matched.
struct CreationRequest {
    SIMCONNECT_DATA_INITPOSITION position;
    std::string callsign;    // sent as the tail number; the object's ATC ID
    std::string title;       // the livery's title
    std::uint32_t hexId = 0; // live aircraft above 10000, static parked at most 10000
};

// A control event for an AI object (event ids in sim_ids.h).
struct ClientEvent {
    std::uint32_t objectId = 0;
    std::uint32_t eventId = 0;
    std::uint32_t data = 0;
};

// A creation sent and not yet identified. One cache line each.
struct alignas(64) PendingCreation {
    std::uint32_t packetId = 0; // the packet that carried the creation
    std::uint32_t hexId = 0;
    std::string callsign;
};

// Live aircraft have hex ids above this; static parked aircraft at most it.
inline constexpr std::uint32_t g_staticHexIdLimit = 10000;

// Guards the five queues below, the pointer swap and every call to the
// simulator made from a thread other than the link's own.
extern std::mutex g_simConnectMutex;

// The two position buffers; fill and send point into them. At program start
// and after a restart the first is filled and the second sent. Swapped by the
// traffic manager under g_simConnectMutex.
extern std::vector<PositionUpdate> g_positionBuffers[2];
extern std::vector<PositionUpdate>* g_fillPositions;
extern std::vector<PositionUpdate>* g_sendPositions;
// Appended by the queue functions (any thread) under g_simConnectMutex,
// emptied by the flush (link thread) under it.
extern std::vector<CreationRequest> g_createQueue;
extern std::vector<ClientEvent> g_clientEvents;
extern std::vector<std::uint32_t> g_removeQueue;
// Link thread only (and the restart after the link thread ended).
extern std::vector<PendingCreation> g_pendingCreations;
// Objects announced by ObjectAdded and not yet seen in a reply of request
// 101. Link thread only.
extern std::vector<std::uint32_t> g_newObjectIds;

// At each traffic-run start, before SimClient starts: reserves room for 256
// entries in the queues (growing only) and clears g_simStopSending. Does not
// empty them.
void gf_initSimQueues();
// Each appends under g_simConnectMutex (blocking) and sends nothing.
void gf_queueCreate(const CreationRequest& request);
void gf_queueRemove(std::uint32_t objectId);
// Nav, beacon, landing, taxi, strobes, logo and cabin lights, in this order,
// each with the value of the same position.
void gf_queueLights(std::uint32_t objectId, std::uint32_t nav, std::uint32_t beacon, std::uint32_t landing,
                    std::uint32_t taxi, std::uint32_t strobes, std::uint32_t logo, std::uint32_t cabin);
void gf_queueNavLight(std::uint32_t objectId, std::uint32_t value);
void gf_queueCabinLight(std::uint32_t objectId, std::uint32_t value);
// Any other control event (spoilers, engines, gear, flaps, throttle) with its
// data.
void gf_queueClientEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data);
// Sends a control event to an AI object at once under g_simConnectMutex
// (which the caller must not hold) instead of with the next frame: the
// all-lights toggle of a new object goes out in the tick that counts it.
// False when the send failed; the caller logs it. Nothing is sent while
// sending is stopped or to an object at or below the user's id.
bool gf_sendClientEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data);

// Data definition 401: the spoiler handle and both throttle levers, percent.
struct AiControls {
    double spoilers = 0.0;
    double throttle1 = 0.0;
    double throttle2 = 0.0;
};
static_assert(sizeof(AiControls) == 24, "AiControls is the simulator's block of definition 401");

// Requests of the traffic manager, sent at once under g_simConnectMutex
// (which the caller must not hold); a failure is logged and counted
// (gf_countRequestError). The aircraft within g_rangeMetres (request 101),
// nothing while sending is stopped; the static centre of gravity of a new AI
// object (request 102).
void gf_requestAircraftInRange();
void gf_requestStaticCg(std::uint32_t objectId);
// Sets definition 401 on an AI object at once; a failure is logged and
// counted.
void gf_setAiControls(std::uint32_t objectId, const AiControls& controls);

/*
 * Empties the queues the tick has filled, keeps a small table of simulated objects up to date from
 * them, and posts the events that answer them. Removals are answered after every call, while
 * creations wait in m_unnamed until the next in-range answer. afterTick has to run once after each
 * tick, with that tick's number, or the queues pile up and answers are missed.
 */
#include "traffic_tick/sim_stand_in.h"

#include "sim_link/ai_queues.h"

#include <algorithm>
#include <mutex>

namespace tickbench {

namespace {

// The link reports ground data only this low (feet above the ground).
constexpr double kGroundDataHeightFt = 2500.0;
// The static pitch the simulator reports for every object, radians.
constexpr double kStaticPitch = 0.01;

} // namespace

void SimStandIn::afterTick(std::uint32_t tick) {
    std::vector<SimEvent> removals;
    // The lock ends with this call, so the removals are collected first and posted after it.
    takeLinkQueues(removals);
    // Nobody posts while holding g_simConnectMutex.
    for (const SimEvent& event : removals)
        gf_postSimEvent(event);
    if (tick % g_inRangeTicks == 0)
        answerAircraftInRange();
}

void SimStandIn::takeLinkQueues(std::vector<SimEvent>& removals) {
    const std::lock_guard lock(g_simConnectMutex);
    // Updates for objects no longer in the table, or never in it, are ignored.
    for (const PositionUpdate& update : *g_sendPositions) {
        const auto object = m_objects.find(update.objectId);
        if (object != m_objects.end())
            object->second.altitudeFt = update.position.altitude;
    }
    g_sendPositions->clear();
    g_clientEvents.clear();
    for (const CreationRequest& request : g_createQueue) {
        const std::uint32_t objectId = m_nextObjectId++;
        // A new object rests on the ground at the least.
        const double altitude = std::max(request.position.Altitude, m_groundFt + g_objectCgFt);
        // With the ground at -11 ft, an object asked for at -11 is placed at -1, its centre of
        // gravity 10 ft up.
        m_objects[objectId] = Object{request.hexId, altitude};
        const bool live = request.hexId > g_staticHexIdLimit;
        m_unnamed.push_back(SimEvent{objectId, request.hexId, 0,
                                     live ? SIM_EVENT_LIVE_CREATED : SIM_EVENT_STATIC_CREATED, 0.0,
                                     live ? altitude - m_groundFt : 0.0});
        ++created;
    }
    g_createQueue.clear();
    for (std::uint32_t objectId : g_removeQueue) {
        m_objects.erase(objectId);
        removals.push_back(SimEvent{objectId, 0, 0, SIM_EVENT_REMOVED, 0.0, 0.0});
        ++removed;
    }
    g_removeQueue.clear();
}

void SimStandIn::answerAircraftInRange() {
    // In creation order, with the centre of gravity posted only after the event that introduces
    // the object.
    for (const SimEvent& event : m_unnamed) {
        // Removed before a reply named it: the link never hears of it.
        if (m_objects.count(event.objectId) == 0)
            continue;
        gf_postSimEvent(event);
        if (event.kind == SIM_EVENT_LIVE_CREATED)
            gf_postSimEvent(SimEvent{event.objectId, 0, 0, SIM_EVENT_STATIC_CG, g_objectCgFt, kStaticPitch});
    }
    // Objects named in this answer give their first ground data in the next one, 20 ticks later.
    std::vector<std::uint32_t> named;
    for (const SimEvent& event : m_unnamed)
        named.push_back(event.objectId);
    m_unnamed.clear();
    for (const auto& [objectId, object] : m_objects) {
        if (object.hexId <= g_staticHexIdLimit ||
            std::find(named.begin(), named.end(), objectId) != named.end())
            continue;
        const double height = std::max(0.0, object.altitudeFt - m_groundFt);
        if (height > kGroundDataHeightFt)
            continue;
        // An object at rest has a height of 10 ft, so up to 11 ft counts as on the ground.
        const std::uint32_t onGround = height <= g_objectCgFt + 1.0 ? 1 : 0;
        gf_postSimEvent(SimEvent{objectId, onGround, 0, SIM_EVENT_GROUND_DATA, m_groundFt, height});
    }
}

} // namespace tickbench

// The simulator link and the simulator as the traffic tick sees them,
// played between two ticks (outside the timed part).
//
// After each tick it does what the link thread does on its next frame: it
// takes the positions the tick handed over (each object follows its
// aircraft), drops the control events as sent, creates the queued objects
// and removes the queued ones (the simulator answers a removal at once).
// After every tick that asked for the aircraft in range (every 20th) it
// answers as the link does with that reply: the objects created since name
// their aircraft (with the static centre of gravity right after), and every
// live object at most 2,500 ft above the ground reports its ground data.
// Static parked aircraft carry callsigns ending in "*", for which the link
// reports no ground data, so they get none here either.
//
// The tick itself runs with g_simStopSending set, so its requests to the
// simulator (aircraft in range, static centre of gravity, AI controls) are
// not sent: in the program each is one message to the simulator.
//
// Threads: the benchmark's thread only.
#pragma once

#include "core/sim_events.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tickbench {

// The tick asks for the aircraft in range on every 20th tick.
inline constexpr std::uint32_t g_inRangeTicks = 20;
// The centre of gravity every created object reports, feet above the ground.
inline constexpr double g_objectCgFt = 10.0;

class SimStandIn {
public:
    explicit SimStandIn(double groundElevationFt) : m_groundFt(groundElevationFt) {}
    // tick: the g_tick value the tick just ran with.
    void afterTick(std::uint32_t tick);

    std::uint64_t created = 0;
    std::uint64_t removed = 0;

private:
    struct Object {
        std::uint32_t hexId = 0;
        double altitudeFt = 0.0;
    };
    void takeLinkQueues(std::vector<SimEvent>& removals);
    void answerAircraftInRange();

    double m_groundFt;
    std::map<std::uint32_t, Object> m_objects; // by object id, as the simulator lists them
    std::vector<SimEvent> m_unnamed;           // created, not yet named by a reply
    // Far above the ids of the static aircraft the set-up places itself.
    std::uint32_t m_nextObjectId = 100000;
};

} // namespace tickbench

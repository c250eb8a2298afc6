/*
 * Guards one shared vector with one mutex, locked for a single vector operation per call.
 */
#include "core/sim_events.h"

std::vector<SimEvent> g_simEvents;
std::mutex g_simEventMutex;

void gf_postSimEvent(const SimEvent& event) {
    const std::lock_guard lock(g_simEventMutex);
    g_simEvents.push_back(event);
}

void gf_takeSimEvents(std::vector<SimEvent>& taken) {
    // Old events left in taken would enter the queue through the swap and come back.
    taken.clear();
    const std::lock_guard lock(g_simEventMutex);
    taken.swap(g_simEvents);
}

void gf_reserveSimEvents(std::size_t count) {
    const std::lock_guard lock(g_simEventMutex);
    g_simEvents.reserve(count);
}

void gf_clearSimEvents() {
    const std::lock_guard lock(g_simEventMutex);
    g_simEvents.clear();
}

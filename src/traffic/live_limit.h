// The traffic manager's working limit of live aircraft.
#pragma once

#include <atomic>
#include <cstdint>

// MAX_LIVE as the user set it, kept while the park airport may change
// MAX_LIVE for its parking; restored into MAX_LIVE when the parking is
// cleared. Written by the start-up thread and the window's MAX_LIVE edit
// (GUI thread, when no park airport is loaded); read on the main loop.
extern std::atomic<std::int32_t> g_savedMaxLive;

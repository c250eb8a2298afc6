/*
 * Holds the saved live limit, -1 until a value is stored.
 */
#include "traffic/live_limit.h"

std::atomic<std::int32_t> g_savedMaxLive{-1};

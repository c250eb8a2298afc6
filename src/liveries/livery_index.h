// The livery index: the scanned liveries arranged for the matcher.
#pragma once

#include <atomic>

// Set once the index is built: a restart keeps the index of the first start.
// Cleared by gf_clearLiveryIndex, which empties everything with it, or by
// the window, in which case the next build empties everything first.
extern std::atomic<bool> g_liveriesProcessed;

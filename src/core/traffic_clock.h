// The traffic clock: the traffic manager's tick count, which the Traffic
// Reader stamps its batches against.
#pragma once

#include <atomic>
#include <cstdint>

// The traffic clock in steps of 1/100 s. Written by the main loop only (one
// step per traffic tick), read once per batch by the Traffic Reader; never
// reset within a process.
inline std::atomic<std::uint32_t> g_tick{0};

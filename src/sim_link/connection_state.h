// The simulator link's connection state and clock, as other subsystems read
// them.
#pragma once

#include <atomic>
#include <cstdint>

// 1 until the link has opened its connection in this traffic run. Cleared by
// the link thread when the connection opens; set to 1 again by the restart
// (exit thread); read by the window's commands (GUI thread).
extern std::atomic<std::uint8_t> g_waitingForSim;
// The simulator's UTC time in whole Unix seconds; written by the link thread
// while the traffic-service account is professional; read by the time-shift
// follow-up (main loop) and the SIM_TIME check box (GUI thread).
extern std::atomic<std::int64_t> g_simTime;

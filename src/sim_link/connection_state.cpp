/*
 * Gives the shared connection values their start state: no handle, no flight, still waiting,
 * sending allowed, counters zero.
 */
#include "sim_link/connection_state.h"

HANDLE g_simConnect = nullptr;
std::atomic<std::uint8_t> g_flightRunning{0};
std::atomic<std::uint8_t> g_waitingForSim{1};
std::atomic<std::uint8_t> g_simStopSending{0};
std::int32_t g_simRequestErrors = 0;
std::atomic<float> g_frameRate{0.0f};
std::atomic<std::int64_t> g_simTime{0};

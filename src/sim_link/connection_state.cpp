#include "sim_link/connection_state.h"

std::atomic<std::uint8_t> g_waitingForSim{1};
std::atomic<std::int64_t> g_simTime{0};

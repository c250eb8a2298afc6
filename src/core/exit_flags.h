// The flags that tell every thread an exit is running or the user closed
// the program. The waits of the start-up, the scans and the main loop test
// them and end when either is set.
#pragma once

#include <atomic>
#include <cstdint>

// Unit exit_request.cpp.
// An exit sequence runs (1). Taken by gf_requestExit (any thread) with one
// exchange; cleared by the exit thread at its end or before a restart's
// countdown.
extern std::atomic<std::uint8_t> g_exitInProgress;
// The user closed the program (1; reason USER CLOSED SIM). Set by the exit
// thread, cleared by a restart.
extern std::atomic<std::uint8_t> g_userClosed;

// True once an exit began or the user closed the program.
inline bool gf_exitRequested() {
    return g_exitInProgress.load() != 0 || g_userClosed.load() != 0;
}

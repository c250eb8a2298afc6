// The exit sequence: what runs on the exit thread once gf_requestExit
// (core/exit_request.h) has taken the exit flag.
//
// FinalExit logs out of the traffic service, takes the AI objects out of the
// simulator, stops the simulator link and waits for the other worker
// threads; then it either restarts the traffic run or ends the program. A
// close by the user while it runs (g_closeRequested) makes a restart the
// final exit and ends its pauses, so that a close ends the program within a
// few seconds whatever the traffic service does.
//
// Threads: the exit thread, detached.
#pragma once

#include "core/exit_request.h"

#include <chrono>
#include <cstdint>

// The exit sequence, on its own detached thread.
void FinalExit(std::uint32_t delaySeconds);
// The restart's reset of the traffic run, once the workers have ended: the
// run's threads joined, both service clients, the scan settings (kept for
// RESTART_IPP), the run's flags and requests, the ranges, the simulator
// link, the traffic manager, the livery indexes when the simulator changed,
// and the status window, each back to its start value. Exit thread.
void gf_resetTrafficRun(ExitReason reason);

// The pauses of the exit sequence. Tests shorten them; written only before
// an exit starts, read by the exit thread.
struct ExitTimings {
    // A login in progress may end (and be logged out) within this; past it,
    // its request is given up.
    std::chrono::milliseconds loginGrace{1000};
    std::chrono::milliseconds beforeRemoval{500}; // before the AI objects are taken out
    std::chrono::milliseconds afterRemoval{1000}; // the link sends the removals
    std::chrono::milliseconds systemErrorPause{5000};
    std::chrono::milliseconds workerWait{100}; // one look at g_activeThreads
    int workerWaits = 61;
    std::chrono::milliseconds countdownStep{1000}; // one second of a restart's countdown
};
// Unit exit_sequence.cpp.
extern ExitTimings g_exitTimings;

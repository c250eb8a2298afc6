// Exit and restart: how any thread asks the program to end or to restart
// its traffic run, and the flags that tell every thread an exit is running.
//
// gf_requestExit takes g_exitInProgress with one atomic exchange, so only
// the first of several simultaneous requests starts the exit sequence
// (FinalExit, on a detached thread of its own); later requests are ignored
// until a restart clears the flag again, except the user's close: the
// running sequence takes it over (g_closeRequested), so a close during a
// restart's exit ends the program instead of being lost. The waits of the
// start-up, the scans and the main loop test g_exitInProgress and
// g_userClosed and end when either is set.
//
// Threads: any thread requests; the flags are atomics read everywhere.
#pragma once

#include "core/exit_flags.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

enum class ExitReason : std::uint32_t {
    notYetSet = 0,
    simWasClosed = 1, // the simulator connection ended; finish
    restart = 2,      // restart the traffic run; the scan settings go off first
    restartIpp = 3,   // restart after a change of simulator, install path or a scan request
    userClosedSim = 4,
    systemError = 5, // finish after a pause of 5 seconds
};

// "NOT_YET_SET", "SIM WAS CLOSED", "RESTART", "RESTART_IPP",
// "USER CLOSED SIM", "SYSTEM ERROR".
std::string_view gf_exitReasonName(ExitReason reason);
// RESTART and RESTART_IPP restart; every other reason finishes.
constexpr bool gf_isRestart(ExitReason reason) {
    return reason == ExitReason::restart || reason == ExitReason::restartIpp;
}

// All of unit exit_request.cpp.
// The reason of the exit in progress; set by gf_requestExit, back to
// notYetSet after a restart (exit thread).
extern std::atomic<ExitReason> g_exitReason;
// The running exit sequence restarts. Set and cleared by the exit thread;
// read by the next start-up, which skips the update checks.
extern std::atomic<bool> g_restarting;
// A reader stopped with an error that needs no new login. Set by the
// readers (gf_readerStopped); turned into SYSTEM ERROR by the main loop.
extern std::atomic<std::uint8_t> g_readerError;
// The running worker threads (start-up, simulator link, the two readers,
// the exit thread). Each adds itself while it runs; the exit waits on it.
extern std::atomic<std::uint32_t> g_activeThreads;

// The user closed the program (USER CLOSED SIM) while an exit sequence ran:
// that sequence finishes the program, also when it was a restart. Set by
// gf_requestExit (any thread), lowered when a new sequence starts; read by
// the exit thread.
extern std::atomic<std::uint8_t> g_closeRequested;

// Asks for an exit or a restart; delay (seconds) counts down before a
// restart. Ignored while an exit runs, except USER CLOSED SIM, which the
// running sequence takes over (g_closeRequested). Any thread.
void gf_requestExit(ExitReason reason, std::uint32_t delaySeconds);
// A pause of the exit sequence that the user's close ends early; false
// when it did. Exit thread.
bool gf_pauseUnlessClosed(std::chrono::milliseconds pause);
// A restarting sequence lets go of g_exitInProgress before its countdown,
// so a later request starts a new sequence; false (the flag kept) when a
// close came first, which this sequence must then carry out. Exit thread.
bool gf_releaseExitFlag();
// What gf_requestExit starts on its new thread: the shell's exit sequence
// (FinalExit), which the program's entry installs; while none is installed a
// request only takes the flag and the reason. Unit exit_request.cpp; written
// only before any request is made (tests put an observer here, so a request
// does not run the whole exit sequence), read by gf_requestExit on any
// thread.
extern void (*g_exitSequence)(std::uint32_t delaySeconds);
// A reader thread ("Weather Reader" or "Traffic Reader") stopped with an
// error: shows and logs it, then asks for a restart after 15 s when the
// service wants a new login, else raises g_readerError.
void gf_readerStopped(std::string_view readerName, bool restart);

// Counts the calling worker thread in g_activeThreads for its lifetime.
class ActiveThreadCount {
public:
    ActiveThreadCount() { g_activeThreads.fetch_add(1); }
    ~ActiveThreadCount() { g_activeThreads.fetch_sub(1); }
    ActiveThreadCount(const ActiveThreadCount&) = delete;
    ActiveThreadCount& operator=(const ActiveThreadCount&) = delete;
};

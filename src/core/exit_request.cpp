#include "core/exit_request.h"
#include "core/message_line.h"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

std::atomic<ExitReason> g_exitReason{ExitReason::notYetSet};
std::atomic<std::uint8_t> g_exitInProgress{0};
std::atomic<std::uint8_t> g_userClosed{0};
std::atomic<bool> g_restarting{false};
std::atomic<std::uint8_t> g_readerError{0};
std::atomic<std::uint32_t> g_activeThreads{0};
std::atomic<std::uint8_t> g_closeRequested{0};

void (*g_exitSequence)(std::uint32_t delaySeconds) = nullptr;

std::string_view gf_exitReasonName(ExitReason reason) {
    switch (reason) {
    case ExitReason::notYetSet:
        return "NOT_YET_SET";
    case ExitReason::simWasClosed:
        return "SIM WAS CLOSED";
    case ExitReason::restart:
        return "RESTART";
    case ExitReason::restartIpp:
        return "RESTART_IPP";
    case ExitReason::userClosedSim:
        return "USER CLOSED SIM";
    case ExitReason::systemError:
        return "SYSTEM ERROR";
    }
    return "?";
}

namespace {

// Orders the requests against the exit sequence's hand-over of the flag
// before a restart's countdown, so a close is either seen by the running
// sequence or starts a new one, never neither. Wakes the sequence's pauses
// when a close comes.
std::mutex g_exitRequestMutex;
std::condition_variable g_closeSignal;

} // namespace

void gf_requestExit(ExitReason reason, std::uint32_t delaySeconds) {
    {
        std::lock_guard lock(g_exitRequestMutex);
        if (g_exitInProgress.exchange(1) != 0) {
            // The user's close is the one request that must not be lost: the
            // running sequence takes it over (a restart becomes the end).
            if (reason == ExitReason::userClosedSim) {
                g_closeRequested.store(1);
                g_closeSignal.notify_all();
            }
            return;
        }
        g_closeRequested.store(0);
        g_exitReason.store(reason);
    }
    const auto sequence = g_exitSequence;
    if (sequence == nullptr)
        return;
    try {
        std::thread(sequence, delaySeconds).detach();
    } catch (const std::system_error& e) {
        // Without the exit thread nothing would ever end the program or
        // clear the flag: say so and let a later request try again.
        gf_showError(fmt::format("FinalExit: {}", e.what()));
        g_exitInProgress.store(0);
    }
}

bool gf_pauseUnlessClosed(std::chrono::milliseconds pause) {
    std::unique_lock lock(g_exitRequestMutex);
    return !g_closeSignal.wait_for(lock, pause, [] { return g_closeRequested.load() != 0; });
}

bool gf_releaseExitFlag() {
    std::lock_guard lock(g_exitRequestMutex);
    if (g_closeRequested.load() != 0)
        return false;
    g_exitInProgress.store(0);
    return true;
}

void gf_readerStopped(std::string_view readerName, bool restart) {
    gf_showMessage(fmt::format("The {} has stopped with an error", readerName), true);
    if (restart)
        gf_requestExit(ExitReason::restart, 15);
    else
        g_readerError.store(1);
}

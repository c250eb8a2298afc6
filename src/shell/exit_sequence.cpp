#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/text_utils.h"
#include "platform/ui/ui.h"
#include "shell/exception_reporter.h"
#include "shell/exit.h"
#include "shell/main_window.h"

#include <fmt/format.h>

#include <pthread.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The other worker threads get 61 x 100 ms to end.
constexpr int kThreadWaits = 61;

void lf_waitForWorkers() {
    for (int i = 0; i < kThreadWaits && g_activeThreads.load() >= 2; ++i)
        std::this_thread::sleep_for(100ms);
}

// Counts down before a restart; a new exit request (the close button)
// ends it early.
void lf_restartCountdown(std::uint32_t seconds) {
    if (seconds < 1)
        return;
    gf_logLine(fmt::format("Restarting after {} seconds\n\n\n\n\n", seconds));
    for (std::uint32_t r = seconds; r >= 1; --r) {
        if (gf_exitRequested())
            return;
        gf_showMessage(fmt::format("Restarting after {} second{}", r, gf_pluralS(r)), false);
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + 1s);
    }
}

void lf_finalExit(std::uint32_t delaySeconds) {
    g_exitInProgress.store(1);
    const ExitReason reason = g_exitReason.load();
    gf_logLine(fmt::format("Exiting: {}", gf_exitReasonName(reason)));
    if (reason == ExitReason::restart)
        gf_showMessage("Prepare for a restart ...", true);
    std::this_thread::sleep_for(500ms);
    std::this_thread::sleep_for(1s);
    if (reason == ExitReason::systemError)
        std::this_thread::sleep_for(5s);
    if (reason == ExitReason::userClosedSim) {
        gf_logLine(fmt::format("User closed {}", g_shortName));
        g_userClosed.store(1);
    }
    if (g_simClientThread.joinable())
        g_simClientThread.request_stop();
    g_restarting.store(gf_isRestart(reason));
    lf_waitForWorkers();
    if (gf_isRestart(reason)) {
        gf_clearError();
        g_userClosed.store(0);
        g_readerError.store(0);
        g_exitReason.store(ExitReason::notYetSet);
        // From here a new exit request is accepted and ends the countdown;
        // the new sequence then decides alone how the program goes on.
        g_exitInProgress.store(0);
        lf_restartCountdown(delaySeconds);
        if (gf_exitRequested())
            return;
    } else {
        g_exitInProgress.store(0);
    }
    // Flushed before the message: the finish closes the log and ends the
    // process, after which this thread must not touch it.
    gf_flushLog();
    if (ui::hasMainWindow())
        ui::postMessage(gf_isRestart(reason) ? WM_APP_STARTUP : WM_APP_FINISH);
}

} // namespace

void FinalExit(std::uint32_t delaySeconds) {
    pthread_setname_np(pthread_self(), "FinalExit");
    ActiveThreadCount counted;
    try {
        lf_finalExit(delaySeconds);
    } catch (...) {
        gf_reportException("FinalExit");
        gf_flushLog();
        // A failed sequence must still end the program: nothing else would.
        if (ui::hasMainWindow())
            ui::postMessage(WM_APP_FINISH);
    }
}

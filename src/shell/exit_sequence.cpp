// The exit sequence: ends a traffic run and either finishes the program or
// resets the run's state and starts the next one.
#include "shell/exit_sequence.h"
#include "core/exception_reporter.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text_utils.h"
#include "liveries/livery_index.h"
#include "liveries/match_statistics.h"
#include "platform/ui/ui.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "shell/status_window.h"
#include "shell/time_shift.h"
#include "shell/traffic_run.h"
#include "shell/window_controls.h"
#include "sim_link/ai_queues.h"
#include "sim_link/sim_link.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/user_fix.h"
#include "traffic_client/weather_reader.h"

#include <fmt/format.h>

#include <pthread.h>

#include <chrono>
#include <thread>

ExitTimings g_exitTimings;

namespace {

using namespace std::chrono_literals;

void lf_waitForWorkers() {
    for (int i = 0; i < g_exitTimings.workerWaits && g_activeThreads.load() >= 2; ++i)
        std::this_thread::sleep_for(g_exitTimings.workerWait);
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
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + g_exitTimings.countdownStep);
    }
}

// The readers are stopped and joined before the logout, so no request of
// theirs crosses it and the logout's change of the login id meets no
// reader; they end on their stop flags (a request in flight is abandoned
// within about a second), so the exit waits for that rather than for a
// fixed time. The start-up thread logs in and starts the readers under
// g_runStartMutex: held here, a login in progress has ended and no new one
// or reader starts. The stop flags also end the login's pauses (the
// service's interval, the refusal's), and a login whose request still hangs
// after its grace is given up: a close must not wait on the service.
void lf_logOut() {
    g_rtWeatherClient.requestStop();
    g_rtTrafficClient.requestStop();
    if (!gf_waitForLoginEnd(g_exitTimings.loginGrace))
        g_rtWeatherClient.loginAbandoned.store(true);
    std::lock_guard runStart(g_runStartMutex);
    gf_stopWeatherReader();
    gf_stopTrafficReader();
    if (g_rtWeatherClient.guid.empty())
        return;
    // The main loop's parked-traffic fetch sends the login id too.
    std::lock_guard lock(g_trafficMutex);
    gf_deauthenticateRt();
}

// The AI objects of the run leave the simulator: the live ones, and every
// removal still waiting in the traffic manager's queue goes to the link at
// once, since the traffic manager will not send it any more.
void lf_removeTraffic() {
    std::lock_guard lock(g_trafficMutex);
    gf_takeOutAllLive();
    gf_removeAllStaticParked();
    while (!g_removalQueue.empty()) {
        gf_queueRemove(g_removalQueue.front());
        g_removalQueue.pop_front();
    }
}

void lf_clearTimeShiftSettings() {
    gf_clearTimeShift();
}

void lf_settingsForRestart() {
    g_restarting.store(true);
    if (SIM_TIME.get())
        lf_clearTimeShiftSettings();
}

void lf_settingsForFinish() {
    g_restarting.store(false);
    gf_setStringParameter(DESTINATION, "");
    gf_setStringParameter(BLOCK_CALLSIGN, "");
    g_timeShiftOn.store(false);
    if (!KEEP_SIM_TIME_PAR.get()) {
        gf_setBoolParameter(SIM_TIME, false);
        lf_clearTimeShiftSettings();
    } else if (SIM_TIME.get()) {
        lf_clearTimeShiftSettings();
    }
    gf_logMatchingSummary();
    gf_logUnmatched();
}

// The run's threads must have ended before their state is reset; the wait
// for the workers normally covers that, these make sure of it. The start-up
// thread (with the main loop) first: it starts the others, and a previous
// run's one left running would enter a main loop of its own on the reset
// state. Its waits all end on the exit flag, which is still set.
void lf_joinRunThreads() {
    gf_waitForStartUpEnd();
    std::lock_guard runStart(g_runStartMutex);
    gf_stopWeatherReader();
    gf_stopTrafficReader();
    if (g_simClientThread.joinable()) {
        g_simClientThread.request_stop();
        g_simClientThread.join();
    }
}

} // namespace

void gf_resetTrafficRun(ExitReason reason) {
    gf_clearError();
    lf_joinRunThreads();
    gf_resetRtClients();
    if (reason != ExitReason::restartIpp) {
        gf_setBoolParameter(SCAN_LIVERIES, false);
        gf_setBoolParameter(SCAN_AIRPORTS, false);
    }
    g_newSimData.store(0);
    g_readerError.store(0);
    g_userClosed.store(0);
    g_flightPaused.store(false);
    g_userState.store(UserState{});
    gf_setReaderUserFix(UserFix{});
    g_rtProfessional.store(false);
    g_renewParkingRequest.store(0);
    g_seconds.store(0);
    g_renewalPhase.store(0);
    g_blockRequest.store(0);
    g_callsignLookupRequest.store(0);
    gf_setLateralRange(LATERAL_RANGE.get());
    gf_resetSimLink();
    gf_resetTraffic();
    if (gf_takeRequest(g_clearLiveryIndexes))
        gf_clearLiveryIndex();
    gf_resetStatusWindow();
}

namespace {

// What the status window shows as the run ends, for the log: a reader of
// Log.txt sees the run's last state without a screenshot.
void lf_logStatusWindow() {
    const StatusWindowState& w = g_statusWindow;
    gf_logLine(
        fmt::format("Status window: simulator {}, flight {}, RT {}, QNH {}, live AI {}, parked live {}, "
                    "static parked {}, lateral range {} nm",
                    w.simConnected.load() ? "connected" : "not connected",
                    w.flightRunning.load() ? "running" : "not running",
                    w.rtConnected.load() ? "connected" : "not connected", w.qnh.load(), w.liveCount.load(),
                    w.parkedLive.load(), w.parkedStatic.load(), LATERAL_RANGE.get()));
}

void lf_userClosed() {
    gf_logLine(fmt::format("User closed {}", g_shortName));
    g_userClosed.store(1);
}

// A close that came while a restart's exit ran makes it the final exit:
// what a close does at that point, and the settings of a final exit over
// those of the restart.
void lf_closeTakesOver() {
    g_exitReason.store(ExitReason::userClosedSim);
    lf_userClosed();
    lf_settingsForFinish();
}

void lf_finalExit(std::uint32_t delaySeconds) {
    g_exitInProgress.store(1);
    ExitReason reason = g_exitReason.load();
    gf_logLine(fmt::format("Exiting: {}", gf_exitReasonName(reason)));
    lf_logStatusWindow();
    if (reason == ExitReason::restart)
        gf_showMessage("Prepare for a restart ...", true);
    lf_logOut();
    std::this_thread::sleep_for(g_exitTimings.beforeRemoval);
    lf_removeTraffic();
    std::this_thread::sleep_for(g_exitTimings.afterRemoval);
    // The pause lets the user read the error; a close needs no more of it.
    if (reason == ExitReason::systemError)
        gf_pauseUnlessClosed(g_exitTimings.systemErrorPause);
    if (gf_isRestart(reason) && g_closeRequested.load() != 0) {
        reason = ExitReason::userClosedSim;
        g_exitReason.store(reason);
    }
    if (reason == ExitReason::userClosedSim)
        lf_userClosed();
    {
        // The start-up thread may be starting the link thread just now.
        std::lock_guard runStart(g_runStartMutex);
        if (g_simClientThread.joinable())
            g_simClientThread.request_stop();
    }
    g_liveTitleCache.clear();
    gf_removeFlightPlanFolder();
    bool restart = gf_isRestart(reason);
    if (restart)
        lf_settingsForRestart();
    else
        lf_settingsForFinish();
    if (!gf_parkAirportPlace().icao.empty()) {
        std::lock_guard lock(g_trafficMutex);
        gf_clearParking();
    }
    lf_waitForWorkers();
    if (restart && g_closeRequested.load() != 0) {
        lf_closeTakesOver();
        restart = false;
    }
    if (restart) {
        gf_resetTrafficRun(reason);
        g_exitReason.store(ExitReason::notYetSet);
        // From here a new exit request is accepted and ends the countdown;
        // the new sequence then decides alone how the program goes on. A
        // close that came before is this sequence's to carry out.
        if (gf_releaseExitFlag()) {
            lf_restartCountdown(delaySeconds);
            if (gf_exitRequested())
                return;
        } else {
            lf_closeTakesOver();
            restart = false;
        }
    }
    if (!restart) {
        {
            std::lock_guard lock(g_trafficMutex);
            g_ghostCallsigns.clear();
        }
        g_exitInProgress.store(0);
    }
    // Flushed before the message: the finish closes the log and ends the
    // process, after which this thread must not touch it.
    gf_flushLog();
    if (ui::hasMainWindow())
        ui::postMessage(restart ? WM_APP_STARTUP : WM_APP_FINISH);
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

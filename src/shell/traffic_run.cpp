#include "shell/traffic_run.h"
#include "core/airports.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/time_utils.h"
#include "platform/ui/ui.h"
#include "shell/edit_boxes.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/status_window.h"
#include "shell/time_shift.h"
#include "shell/window_controls.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/sim_link.h"
#include "sim_link/user_aircraft.h"
#include "traffic/auto_range.h"
#include "traffic/intake/intake.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/user_fix.h"
#include "traffic_client/weather_reader.h"

#include <condition_variable>
#include <exception>
#include <thread>

TrafficRunWaits g_trafficRunWaits;
std::mutex g_runStartMutex;

namespace {

using Clock = std::chrono::steady_clock;

// Whether the login runs (start-up thread, under g_runStartMutex), for the
// exit's grace.
std::mutex g_loginStateMutex;
std::condition_variable g_loginEnded;
bool g_loginRunning = false;

void lf_logIn() {
    {
        std::lock_guard lock(g_loginStateMutex);
        g_loginRunning = true;
    }
    struct LoginEnd {
        ~LoginEnd() {
            std::lock_guard lock(g_loginStateMutex);
            g_loginRunning = false;
            g_loginEnded.notify_all();
        }
    } ended;
    gf_authenticateRt();
}

// Runs step unless an exit began; false when it did.
template <typename Step>
bool lf_unlessExiting(Step step) {
    std::lock_guard lock(g_runStartMutex);
    if (gf_exitRequested())
        return false;
    step();
    return true;
}

// Copies the link's latest user state into the main loop's copy (asking
// the simulator for a fresh one) and publishes it to the readers.
UserState lf_refreshUserState() {
    const UserState user = gf_requestUserPosition();
    g_userState.store(user);
    gf_setReaderUserFix(UserFix{user.latitude, user.longitude, user.altitude});
    return user;
}

bool lf_positionKnown() {
    const UserState user = g_userState.load();
    return !gf_isAtOrigin(user.latitude, user.longitude);
}

bool lf_prepareRun() {
    ui::setTopmost(ALWAYS_ON_TOP.get());
    gf_initSimQueues();
    gf_reserveTrafficContainers();
    gf_createFlightPlanFolder();
    g_rtConnected.store(false);
    gf_setStatusValue(g_statusWindow.rtConnected, 0, StatusBand::status);
    gf_setStatusValue(g_statusWindow.simConnected, 0, StatusBand::status);
    {
        std::lock_guard lock(g_trafficMutex);
        gf_readParkAirports();
    }
    gf_enableControl(g_reReadButton, true);
    const std::string destination = DESTINATION.get();
    if (!destination.empty() && gf_findAirport(destination)) {
        gf_setDestination(destination);
        std::lock_guard lock(g_trafficMutex);
        lf_serveDestinationRequest();
    }
    // The link reports the end of a flight; the traffic manager decides what
    // it keeps of it.
    gf_setFlightEndHandler(gf_rememberStandAtFlightEnd);
    // Only one link thread at a time: assigning asks a previous one to stop
    // and joins it first.
    return lf_unlessExiting([] { g_simClientThread = std::jthread(SimClient); });
}

void lf_restrictTimeShiftToProfessional() {
    const bool professional = g_rtProfessional.load();
    gf_timeShiftControls(professional);
    if (professional)
        return;
    gf_applyTimeShift(0, true);
    if (KEEP_SIM_TIME_PAR.get())
        gf_setBoolParameter(KEEP_SIM_TIME_PAR, false);
    gf_setStatusValue(g_statusWindow.timeShiftAvailable, 0, StatusBand::status);
    gf_invalidateBand(StatusBand::status);
}

// The login id is written on this thread (the login); only a restart's
// reset, after this thread has ended, clears it.
void lf_waitForLogin() {
    for (int pass = 0;
         pass < g_trafficRunWaits.loginPasses && g_rtWeatherClient.guid.empty() && !gf_exitRequested();
         ++pass)
        std::this_thread::sleep_for(g_trafficRunWaits.loginPass);
}

void lf_waitForQnh() {
    for (int pass = 0;
         pass < g_trafficRunWaits.qnhPasses && g_statusWindow.qnh.load() == 0 && !gf_exitRequested();
         ++pass) {
        std::this_thread::sleep_until(Clock::now() + g_trafficRunWaits.qnhPass);
        lf_completeReRead();
    }
}

// An exit ends the wait: a close while the service hangs must not wait
// here, nor blame the region for the missing traffic.
void lf_waitForTraffic() {
    const auto noTraffic = [] { return static_cast<std::int64_t>(g_rtTrafficClient.timeStamp.load()) == 0; };
    for (int pass = 0; pass < g_trafficRunWaits.trafficPasses && noTraffic() && !gf_exitRequested(); ++pass)
        std::this_thread::sleep_until(Clock::now() + g_trafficRunWaits.trafficPass);
    if (noTraffic() && !gf_exitRequested())
        gf_logLine("No traffic in this region?");
}

// The main loop begins only once the Traffic Reader's buffered start has
// handed over its last slice or failed: the slices are matched into the
// live aircraft before the park airport is filled. The reader raises the flag however it ends,
// and its request has a time-out, so this wait has an end without a count.
void lf_waitForBufferedStart() {
    while (!g_rtTrafficClient.bufferedStartDone.load() && !gf_exitRequested())
        std::this_thread::sleep_until(Clock::now() + g_trafficRunWaits.trafficPass);
}

void lf_runTrafficStart() {
    if (!lf_prepareRun())
        return;
    if (!lf_waitForUserAircraft())
        return;
    gf_flushLog();
    if (AUTO_RANGE.get()) {
        gf_autoLateralRange();
        gf_enableControl(LATERAL_RANGE, false);
    }
    if (gf_exitRequested())
        return;
    gf_setStatusValue(g_statusWindow.serviceNotYet, 0, StatusBand::status);
    gf_flushLog();
    if (gf_exitRequested())
        return;
    gf_setMainLoopActive(false);
    gf_updateTrafficBoxAroundUser();
    // The exit sequence reads the login id and logs out: a close during the
    // login waits for it, and one before it prevents it.
    if (!lf_unlessExiting(lf_logIn))
        return;
    gf_setStatusValue(g_statusWindow.trafficLamp, g_lampIdle, StatusBand::status);
    gf_setStatusValue(g_statusWindow.weatherLamp, g_lampIdle, StatusBand::status);
    lf_restrictTimeShiftToProfessional();
    lf_waitForLogin();
    if (!lf_unlessExiting(gf_startWeatherReader))
        return;
    lf_waitForQnh();
    const UserState user = g_userState.load();
    if (!lf_unlessExiting([&user] {
            g_rtTrafficClient.setReference(user.latitude, user.longitude);
            gf_startTrafficReader();
        }))
        return;
    if (g_readerError.load() != 0) {
        gf_showError("Reader error");
        gf_requestExit(ExitReason::systemError, 0);
    }
    lf_waitForTraffic();
    lf_waitForBufferedStart();
    gf_storeNowSlot(gf_currentDaySlot());
    {
        // Under the lock the exit sequence takes for its removals: parked
        // aircraft placed here are either placed before them or not at all.
        std::lock_guard lock(g_trafficMutex);
        if (gf_exitRequested())
            return;
        gf_matchBufferedSlices();
        gf_updateParkAirport(true);
    }
    gf_flushLog();
    mainLoop();
}

} // namespace

bool lf_waitForUserAircraft() {
    while (g_flightRunning.load() == 0) {
        std::this_thread::sleep_for(g_trafficRunWaits.flightPoll);
        if (gf_exitRequested())
            return false;
    }
    gf_requestUserOnGround();
    while (g_userPositionValid.load() == 0 || !lf_positionKnown()) {
        const auto passEnd = Clock::now() + g_trafficRunWaits.positionPass;
        lf_refreshUserState();
        std::this_thread::sleep_until(passEnd);
        if (gf_exitRequested())
            return false;
    }
    gf_requestUserAircraft();
    while (!lf_positionKnown()) {
        const auto passEnd = Clock::now() + g_trafficRunWaits.secondPositionPass;
        lf_refreshUserState();
        std::this_thread::sleep_until(passEnd);
        if (gf_exitRequested())
            return false;
    }
    return !gf_exitRequested();
}

bool gf_waitForLoginEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(g_loginStateMutex);
    return g_loginEnded.wait_for(lock, limit, [] { return !g_loginRunning; });
}

void lf_startTrafficRun() {
    try {
        lf_runTrafficStart();
    } catch (const std::exception& e) {
        gf_showMessage(e.what(), true);
        g_rtConnected.store(false);
        gf_setStatusValue(g_statusWindow.rtConnected, 0, StatusBand::status);
        gf_invalidateBand(StatusBand::status);
        gf_requestExit(ExitReason::systemError, 0);
    }
}

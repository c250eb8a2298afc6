// The link thread: waiting for the simulator, the connection's life and its
// end, and the count of failed requests.
#include "core/exception_reporter.h"
#include "core/exceptions.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/time_utils.h"
#include "platform/simconnect/client_library.h"
#include "platform/win32/timer.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"

#include <fmt/format.h>

#include <pthread.h>

#include <chrono>
#include <exception>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The third failed request of a run stops sending and restarts the run.
constexpr std::int32_t kRequestErrorLimit = 3;
// Without a QUIT message, a connection whose dispatch has failed this many
// times in a row (5 seconds of 1 ms passes) is taken as lost.
constexpr int kLostAfterFailures = 5000;

// The 1 ms system timer resolution of the dispatch loop, restored however
// the loop ends.
class TimerResolution {
public:
    TimerResolution() { win32::timeBeginPeriod(1); }
    ~TimerResolution() { win32::timeEndPeriod(1); }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;
};

// Sleeps a second between two open attempts, looking for a stop request
// every 20 ms. Not a wait on the stop token: with the Windows build's
// standard library such a wait can sleep through the stop.
void lf_waitOneSecond(const std::stop_token& stop) {
    const auto end = std::chrono::steady_clock::now() + 1s;
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
}

// Dispatches every millisecond until the stop is requested (true) or the
// connection is lost (false): a failed dispatch after the simulator said it
// quits, or failures without end.
bool lf_dispatchUntilStopped(const std::stop_token& stop) {
    int failures = 0;
    while (!stop.stop_requested()) {
        const HRESULT result = SimConnect_CallDispatch(g_simConnect, lf_dispatch, nullptr);
        const auto after = std::chrono::steady_clock::now();
        if (FAILED(result)) {
            if (g_simQuitReceived || ++failures >= kLostAfterFailures)
                return false;
        } else {
            failures = 0;
        }
        std::this_thread::sleep_until(after + 1ms);
    }
    return true;
}

// A client library that cannot be used fails every open as a simulator that
// is not running does, and the link waits the same way; the user learns why
// once per run, and again when the reason changes (the file was put there
// but lacks a function).
void lf_tellLibraryProblem(std::string& told) {
    std::string problem = simconnect::gf_clientLibraryProblem();
    if (problem.empty() || problem == told)
        return;
    gf_showMessage(problem, true);
    told = std::move(problem);
}

// Unregisters and closes the connection under g_simConnectMutex: the main
// loop may still be sending.
void lf_closeConnection() {
    gf_setStatusValue(g_statusWindow.simConnected, 0, StatusBand::status);
    std::lock_guard lock(g_simConnectMutex);
    if (g_simConnect == nullptr)
        return;
    lf_clearSimData();
    if (FAILED(SimConnect_Close(g_simConnect)))
        gf_logError("SimConnect close failed!");
    g_simConnect = nullptr;
}

void lf_lostConnection() {
    lf_setFlightRunning(false);
    lf_closeSim();
}

// Waits for the simulator, opens the connection and dispatches until the
// stop is requested.
void lf_runConnection(const std::stop_token& stop) {
    bool first = true;
    std::string toldProblem;
    while (!gf_exitRequested() && !stop.stop_requested()) {
        if (first) {
            first = false;
            gf_showMessage(fmt::format("Waiting for MSFS {} ...", MSFS_2020.get() ? "2020" : "2024"), true);
        }
        HANDLE handle = nullptr;
        if (FAILED(SimConnect_Open(&handle, g_shortName.c_str(), nullptr, 0, nullptr, 0))) {
            lf_tellLibraryProblem(toldProblem);
            lf_waitOneSecond(stop);
            continue;
        }
        // Which of several copies of the library the program took.
        if (const std::string file = simconnect::gf_clientLibraryFile(); !file.empty())
            gf_log("SimConnect client library: " + file);
        {
            std::lock_guard lock(g_simConnectMutex);
            g_simConnect = handle;
        }
        g_simQuitReceived = false;
        g_waitingForSim.store(0);
        lf_defineSimData();
        bool stopped = false;
        {
            TimerResolution resolution;
            stopped = lf_dispatchUntilStopped(stop);
        }
        if (!stopped) {
            lf_lostConnection();
            return;
        }
        // The connection ends with the thread: the simulator removes what
        // the link created and stops sending to a client that no longer
        // listens.
        lf_closeConnection();
    }
}

// The connection's life with the link's own failure handling: a user error
// stays on the message line and the program stays up for the user to act;
// the connection is closed, since no thread will dispatch it any more (the
// simulator would go on queueing for a client that never listens). Any
// other error closes it and ends the program.
void lf_guardedRun(const std::stop_token& stop) {
    try {
        lf_runConnection(stop);
    } catch (const orv::UserErrorException& e) {
        gf_showError(e.what());
        lf_closeConnection();
    } catch (const std::exception& e) {
        gf_showError(e.what());
        lf_lostConnection();
    } catch (...) {
        gf_showError("Exception in SimClient");
        lf_lostConnection();
    }
}

} // namespace

void SimClient(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "SimClient");
    ActiveThreadCount counted;
    try {
        lf_guardedRun(stop);
        lf_reportFlightEnd();
    } catch (...) {
        gf_reportException("SimClient");
    }
}

void lf_closeSim() {
    lf_closeConnection();
    if (g_exitInProgress.load() == 0) {
        gf_log(fmt::format("{} Flight Simulator no longer connected, {} will stop ...", gf_utcClockText(),
                           g_shortName));
        gf_requestExit(ExitReason::simWasClosed, 0);
    }
}

void gf_countRequestError() {
    ++g_simRequestErrors;
    if (g_simRequestErrors < kRequestErrorLimit)
        return;
    gf_showMessage(fmt::format("SimConnect request error {}, see Log.txt", g_simRequestErrors), true);
    g_simStopSending.store(1);
    gf_requestExit(ExitReason::restart, 10);
}

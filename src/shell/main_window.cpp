#include "shell/main_window.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/output_file.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "platform/win32/named_mutex.h"
#include "shell/exit_code.h"
#include "shell/exit_sequence.h"
#include "shell/start_up.h"
#include "shell/status_window.h"
#include "shell/window_commands.h"
#include "shell/window_controls.h"
#include "shell/window_position.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/weather_reader.h"

#include <fmt/format.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

std::string g_instanceMutexName = "Local\\$Orvalin$";
std::jthread g_startUpThread;
std::jthread g_simClientThread;
std::atomic<bool> g_threadsLeftRunning{false};

namespace {

// Why the program could not start (its log or its data folder could not be
// made); empty when it started. GUI thread.
std::string s_startFailure;

// The status-window state is built before main runs; this only guards
// against a state that never finished.
constexpr int kReadyPolls = 18;
constexpr auto kReadyPollInterval = std::chrono::milliseconds(50);
// The exit has waited for the workers already; this is for the last steps
// of the exit thread and of a worker ending with it.
constexpr int kWorkerEndPolls = 100;
constexpr auto kWorkerEndPollInterval = std::chrono::milliseconds(10);

void lf_close() {
    gf_showMessage(fmt::format("Close window button clicked, closing {} ...", g_shortName), false);
    gf_requestExit(ExitReason::userClosedSim, 0);
}

// One start-up thread at a time: the assignment asks a previous one to stop
// and joins it (a restart posts this message only after it ended).
void lf_startStartUpThread() {
    try {
        gf_markStartUpBegun();
        g_startUpThread = std::jthread(lf_startUpORVL);
    } catch (const std::system_error& e) {
        gf_markStartUpEnded();
        gf_showError(fmt::format("lf_startUpORVL: {}", e.what()));
        gf_requestExit(ExitReason::systemError, 0);
    }
}

void lf_finish() {
    // The failure belongs to this start; nothing after the finish is told it.
    const bool startFailed = !std::exchange(s_startFailure, std::string()).empty();
    // A program that could not start touches no setting.
    if (!startFailed)
        gf_saveWindowPosition();
    if (g_logOpen.load()) {
        gf_logLine(gf_utcTimeText(std::time(nullptr)));
        gf_flushLog();
    }
    // Also a log that failed: its failure may still have to be told.
    gf_closeLog();
    ui::postQuit(startFailed ? g_exitCodeStartFailed : gf_finishExitCode());
}

// The exit sequence of a program that could not start: no run, no thread
// and no AI object to end. The window shows why for the pause of a system
// error, then the program finishes.
void lf_finishAfterStartFailure(std::uint32_t) {
    pthread_setname_np(pthread_self(), "FinalExit");
    ActiveThreadCount counted;
    std::this_thread::sleep_for(g_exitTimings.systemErrorPause);
    if (ui::hasMainWindow())
        ui::postMessage(WM_APP_FINISH);
}

// Standard error has said it; a user who started the program from the
// desktop reads no standard error, so the window says it too before the
// program ends.
void lf_startFailed(const std::string& text) {
    s_startFailure = text;
    gf_showError(text);
    g_exitSequence = lf_finishAfterStartFailure;
    gf_requestExit(ExitReason::systemError, 0);
}

void lf_appMessage(std::uint32_t message) {
    if (message == WM_APP_STARTUP)
        lf_startStartUpThread();
    else if (message == WM_APP_FINISH)
        lf_finish();
}

// No thread of the program may run once main returns: the globals it uses
// are destroyed then. Every worker counts itself in g_activeThreads while
// it runs and ends on the exit flags or its stop (the scans, the waits, the
// main loop, the link, the readers), so they are waited for and joined. One
// that has not ended within the limit (a file read that hangs) must not
// hold the close up: it is left to an end of the process without
// destructors (main).
void lf_endProgramThreads() {
    // The exit asked the link to stop already; not so when the window was
    // destroyed without an exit.
    if (g_simClientThread.joinable())
        g_simClientThread.request_stop();
    const bool startUpEnded = gf_waitForStartUpEnd(kWorkerEndPolls * kWorkerEndPollInterval);
    for (int i = 0; i < kWorkerEndPolls && g_activeThreads.load() > 0; ++i)
        std::this_thread::sleep_for(kWorkerEndPollInterval);
    if (!startUpEnded || g_activeThreads.load() > 0) {
        g_threadsLeftRunning.store(true);
        return;
    }
    if (g_startUpThread.joinable())
        g_startUpThread.join();
    if (g_simClientThread.joinable())
        g_simClientThread.join();
    gf_stopWeatherReader();
    gf_stopTrafficReader();
}

} // namespace

ui::WindowHandlers gf_mainWindowHandlers() {
    ui::WindowHandlers handlers;
    handlers.create = lf_createControls;
    handlers.paint = gf_paintStatusWindow;
    handlers.command = lf_handleCommand;
    handlers.close = lf_close;
    handlers.appMessage = lf_appMessage;
    return handlers;
}

bool initInstance(const std::string& className, ui::Backend backend) {
    for (int poll = 0; !g_windowStateReady.load(); ++poll) {
        if (poll == kReadyPolls)
            return false;
        std::this_thread::sleep_for(kReadyPollInterval);
    }
    gf_readWindowPosition();
    const ui::WindowSpec shape{className,
                               {MAIN_WINDOW_X.get(), MAIN_WINDOW_Y.get()},
                               g_statusWindowWidth,
                               g_statusWindowHeight,
                               colours::black};
    return ui::createMainWindow(shape, gf_mainWindowHandlers(), backend);
}

int lf_runMainWindow(ui::Backend backend) {
    if (!initInstance(g_shortName, backend)) {
        gf_logLine("initInstance failed");
        if (!s_startFailure.empty())
            return g_exitCodeStartFailed;
        return 0;
    }
    ui::installSignalHandlers();
    if (!s_startFailure.empty()) {
        lf_startFailed(s_startFailure);
    } else if (!gf_createDataFolder()) {
        // parameters.xml lives there: without it no setting could be kept.
        const std::string text =
            fmt::format("{} cannot create its data folder \"{}\"", g_shortName, g_dataFolder.string());
        gf_logError(text);
        std::fprintf(stderr, "%s\n", text.c_str());
        lf_startFailed(text);
    } else {
        ui::postMessage(WM_APP_STARTUP);
    }
    const int code = ui::runMessageLoop();
    ui::destroyMainWindow();
    lf_endProgramThreads();
    return code;
}

int wWinMain(ui::Backend backend) {
    // Held until the process ends; the system frees it then, also after a
    // crash.
    static win32::NamedMutex instanceMutex;
    std::string lockProblem;
    switch (instanceMutex.create(g_instanceMutexName)) {
    case win32::MutexOutcome::created:
        break;
    case win32::MutexOutcome::alreadyExists:
        // The running copy's log stays untouched: standard error is the only
        // place left to say why this one ends.
        std::fprintf(stderr, "%s is already running (another copy holds %s); this copy ends.\n",
                     g_shortName.c_str(), instanceMutex.holderName().c_str());
        return -1;
    case win32::MutexOutcome::failed:
        // Not knowing is no proof that another copy runs: go on, and say so.
        lockProblem = fmt::format("{} cannot make its instance lock {} ({}), so it cannot tell whether "
                                  "another copy runs",
                                  g_shortName, instanceMutex.holderName(), instanceMutex.problem());
        std::fprintf(stderr, "%s\n", lockProblem.c_str());
        break;
    }
    // Every exit or restart request, from any subsystem, runs the shell's
    // exit sequence.
    g_exitSequence = FinalExit;
    s_startFailure.clear();
    gf_initFolders();
    if (!gf_injectWriteFaultFromEnvironment())
        std::fprintf(stderr, "%s: %s is not ENOSPC, ENOSPC:<bytes> or EROFS; no write fault is injected\n",
                     g_shortName.c_str(), g_writeFaultVariable);
    try {
        gf_openLog();
    } catch (const std::exception& e) {
        // The window still opens, to show it.
        std::fprintf(stderr, "%s: %s\n", g_shortName.c_str(), e.what());
        s_startFailure = e.what();
    }
    if (!lockProblem.empty()) {
        gf_logError(lockProblem);
        gf_showMessage("Warning: " + lockProblem, false);
    }
    return lf_runMainWindow(backend);
}

#include "shell/main_window.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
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

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

std::jthread g_startUpThread;
std::jthread g_simClientThread;

namespace {

// The status-window state is built before main runs; this only guards
// against a state that never finished.
constexpr int kReadyPolls = 18;
constexpr auto kReadyPollInterval = std::chrono::milliseconds(50);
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
    gf_saveWindowPosition();
    if (g_logOpen.load()) {
        gf_logLine(gf_utcTimeText(std::time(nullptr)));
        gf_flushLog();
        gf_closeLog();
    }
    ui::postQuit(gf_finishExitCode());
}

void lf_appMessage(std::uint32_t message) {
    if (message == WM_APP_STARTUP)
        lf_startStartUpThread();
    else if (message == WM_APP_FINISH)
        lf_finish();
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
        return 0;
    }
    if (!gf_createDataFolder()) {
        // parameters.xml lives there: without it no setting could be kept.
        const std::string text =
            fmt::format("{} cannot create its data folder \"{}\"", g_shortName, g_dataFolder.string());
        gf_logError(text);
        std::fprintf(stderr, "%s\n", text.c_str());
        ui::destroyMainWindow();
        return g_exitCodeStartFailed;
    }
    ui::installSignalHandlers();
    ui::postMessage(WM_APP_STARTUP);
    const int code = ui::runMessageLoop();
    ui::destroyMainWindow();
    // The exit thread counts itself out just after its last message; give
    // it (and a worker ending with it) a moment before the process ends.
    for (int i = 0; i < kWorkerEndPolls && g_activeThreads.load() > 0; ++i)
        std::this_thread::sleep_for(kWorkerEndPollInterval);
    // A start-up thread still busy (a long scan) does not hold the process
    // up: the end of the process ends it.
    if (g_startUpThread.joinable()) {
        if (gf_waitForStartUpEnd(std::chrono::milliseconds(0)))
            g_startUpThread.join();
        else
            g_startUpThread.detach();
    }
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
    gf_initFolders();
    try {
        gf_openLog();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", g_shortName.c_str(), e.what());
        return g_exitCodeStartFailed;
    }
    if (!lockProblem.empty()) {
        gf_logError(lockProblem);
        gf_showMessage("Warning: " + lockProblem, false);
    }
    return lf_runMainWindow(backend);
}

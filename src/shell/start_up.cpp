#include "shell/start_up.h"
#include "airport_data/airport_scan.h"
#include "core/airports.h"
#include "core/data_base.h"
#include "core/exception_reporter.h"
#include "core/exceptions.h"
#include "core/exit_request.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/install_detection.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/tasks.h"
#include "core/time_utils.h"
#include "core/updates.h"
#include "liveries/code_fixes.h"
#include "platform/win32/path_text.h"
#include "shell/settings_lists.h"
#include "shell/status_window.h"
#include "shell/traffic_run.h"
#include "shell/window_controls.h"
#include "traffic/auto_range.h"
#include "traffic/live_limit.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <thread>

std::atomic<bool> g_referenceDataLoaded{false};

namespace {

// Whether a start-up thread runs: set by WM_APP_STARTUP (GUI thread),
// cleared by the thread as its last step, waited on by the exit thread.
std::mutex g_startUpStateMutex;
std::condition_variable g_startUpEnded;
bool g_startUpRunning = false;

// Marks the start-up ended however its body left.
struct StartUpEnd {
    StartUpEnd() = default;
    StartUpEnd(const StartUpEnd&) = delete;
    StartUpEnd& operator=(const StartUpEnd&) = delete;
    ~StartUpEnd() { gf_markStartUpEnded(); }
};

namespace fs = std::filesystem;

// The traffic service may not be visited again within this many seconds.
constexpr std::int64_t kServiceHoldSeconds = 2;

// The working folder must be the program's own: its docs folder proves it.
// A missing folder is the user's mistake; any other failure to look is the
// file system's and is thrown as such.
void lf_checkWorkingFolder() {
    if (!fs::is_directory(fs::status(g_docsFolder)))
        throw orv::UserErrorException(
            41, fmt::format("{} must be run from the {} folder!", g_shortName, g_shortName));
}

StringParameter& lf_chosenInstallPath() {
    return MSFS_2020.get() ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH;
}

void lf_findInstallPath() {
    ALL_INSTALL_PATH.store(lf_chosenInstallPath().get());
    gf_enableControl(ALL_INSTALL_PATH, true);
    gf_showStringParameter(ALL_INSTALL_PATH);
    if (!ALL_INSTALL_PATH.get().empty())
        return;
    const fs::path detected = gf_detectPackagesPath();
    if (detected.empty())
        throw orv::UserErrorException(
            150, "No install path detected, type full path to your Community folder above, and press Enter");
    StringParameter& chosen = lf_chosenInstallPath();
    chosen.store(detected.string());
    gf_saveStringParameter(chosen);
    ALL_INSTALL_PATH.store(detected.string());
    gf_showStringParameter(ALL_INSTALL_PATH);
}

void lf_enableRunControls() {
    gf_invalidateBand(StatusBand::parameters);
    for (const WindowControl* control : std::initializer_list<const WindowControl*>{
             &LIG_PRIORITIZE, &SCAN_LIVERIES, &LIG_AUTOMATIC, &MSFS_2020, &SCAN_AIRPORTS, &LIGHT_AIRCRAFT,
             &HELICOPTERS, &HIGH_PERF_AIRCRAFT, &DESTINATION, &AIRPORT_RANGE, &AIRPORT_HEIGHT,
             &INITIAL_LOAD_ONLY, &PARK_SOFT, &PARK_FAKE, &WEEK, &NAV_LIGHTS_WHILE_PARKED, &MATCHING_DEPTH,
             &COLLISION_USER_GND})
        gf_enableControl(*control, true);
    gf_enableControl(CALLSIGN_OBJECTIDS, MSFS_2020.get());
    gf_enableControl(parking_percentage, false);
    gf_enableControl(MAX_FIT_FL, false);
    gf_clearEdit(parking_percentage.controlId);
    gf_clearEdit(MAX_FIT_FL.controlId);
    gf_enableControl(g_flushStaticButton, false);
    gf_deriveMaxFitHours();
    g_manualLateralRange.store(LATERAL_RANGE.get());
}

// Seconds since the last visit of the traffic service; a stored moment in
// the future counts as 0, so the hold never exceeds its two seconds.
std::int64_t lf_secondsSinceLastVisit() {
    const auto now = static_cast<std::int32_t>(std::time(nullptr));
    const std::int64_t elapsed = static_cast<std::int64_t>(now) - LAST_EPOCH_TIME.get();
    return elapsed < 0 ? 0 : elapsed;
}

void lf_holdForService(std::int64_t elapsed) {
    if (elapsed >= kServiceHoldSeconds)
        return;
    const std::int64_t hold = kServiceHoldSeconds - elapsed;
    gf_showMessage(
        fmt::format("Holding for {} seconds... (RT API cannnot be revisited within 2 seconds)", hold), true);
    std::this_thread::sleep_for(std::chrono::seconds(hold));
}

// A damaged settings file gave way to the defaults. The load said so, but a
// user error may have replaced that on the message line at once (the
// install path the defaults lack), and the restart after its mending cleared
// both: the run that now goes on with the defaults says it again.
void lf_repeatSettingsResetNotice() {
    const std::string notice = gf_takeSettingsResetNotice();
    if (notice.empty())
        return;
    bool errorShown = false;
    {
        std::lock_guard lock(g_messageLine.mutex);
        errorShown = !g_messageLine.error.empty();
    }
    if (!errorShown)
        gf_showError(notice);
}

void lf_rescanWhenScanFileGone() {
    if (fs::exists(g_liveriesScannedPath) || SCAN_LIVERIES.get())
        return;
    gf_showMessage(fmt::format("File {} is gone, rescan liveries", g_liveriesScannedPath.generic_string()),
                   true);
    gf_setBoolParameter(SCAN_LIVERIES, true);
    gf_invalidateBand(StatusBand::parameters);
}

void lf_runStartUp() {
    lf_checkWorkingFolder();
    lf_initialiseRun();
    const std::int64_t elapsed = lf_secondsSinceLastVisit();
    if (!fs::exists(g_myRegcodesFolder))
        fs::create_directory(g_myRegcodesFolder);
    gf_setTaskLimit(static_cast<int>(std::thread::hardware_concurrency()));
    g_runningTasks.store(0);
    lf_rescanWhenScanFileGone();
    lf_liveriesScan(SCAN_LIVERIES.get());
    if (gf_exitRequested())
        return;
    if (SCAN_AIRPORTS.get()) {
        g_statusWindow.simaddonCount.store(0);
        g_statusWindow.thirdpartyCount.store(0);
        gf_invalidateBand(StatusBand::status);
        lf_airportsScan();
    }
    lf_holdForService(elapsed);
    gf_countAddonAirportFiles();
    gf_invalidateBand(StatusBand::status);
    if (!gf_exitRequested())
        lf_startTrafficRun();
    else
        gf_requestExit(ExitReason::userClosedSim, 1);
}

} // namespace

void lf_initialiseRun() {
    lf_loadSettingsLists();
    gf_invalidateBand(StatusBand::status);
    lf_trimCommunitySuffix(lf_chosenInstallPath());
    lf_setUpFolders();
    g_savedMaxLive.store(MAX_LIVE.get());
    gf_findServiceKey();
    if (!g_restarting.load())
        gf_checkProgramVersion();
    // Two steps: a missing data set is fetched whatever the simulator, and a
    // fresh start for the 2024 simulator asks for a newer one even right
    // after that fetch (its version check decides).
    if (gf_addonFolderMissing())
        gf_updateAddonDataSet();
    if (!g_restarting.load() && !MSFS_2020.get())
        gf_updateAddonDataSet();
    gf_enableControls();
    PROGRAM_INSTALL_PATH.store(win32::textFromPath(fs::current_path()));
    gf_saveStringParameter(PROGRAM_INSTALL_PATH);
    gf_storeNowSlot(gf_currentDaySlot());
    if (!g_referenceDataLoaded.load()) {
        gf_readDataBase();
        gf_readFixes();
        g_referenceDataLoaded.store(true);
    }
    lf_findInstallPath();
    lf_enableRunControls();
    gf_readAirports();
    lf_repeatSettingsResetNotice();
    gf_flushLog();
}

void lf_startUpORVL() {
    pthread_setname_np(pthread_self(), "StartUp");
    // Declared first, so it is the last to act: nothing of this thread
    // touches the run's state once a restart saw it ended.
    const StartUpEnd ended;
    ActiveThreadCount counted;
    try {
        lf_runStartUp();
    } catch (...) {
        gf_reportException("lf_startUpORVL");
    }
}

void gf_markStartUpBegun() {
    std::lock_guard lock(g_startUpStateMutex);
    g_startUpRunning = true;
}

void gf_markStartUpEnded() {
    std::lock_guard lock(g_startUpStateMutex);
    g_startUpRunning = false;
    g_startUpEnded.notify_all();
}

bool gf_waitForStartUpEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(g_startUpStateMutex);
    return g_startUpEnded.wait_for(lock, limit, [] { return !g_startUpRunning; });
}

void gf_waitForStartUpEnd() {
    std::unique_lock lock(g_startUpStateMutex);
    g_startUpEnded.wait(lock, [] { return !g_startUpRunning; });
}

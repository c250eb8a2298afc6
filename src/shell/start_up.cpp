#include "shell/start_up.h"
#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "shell/auto_range.h"
#include "shell/exception_reporter.h"
#include "shell/exit.h"
#include "shell/settings_lists.h"
#include "shell/status_window.h"
#include "shell/window_controls.h"
#include "traffic/live_limit.h"

#include <fmt/format.h>

#include <pthread.h>

#include <filesystem>
#include <initializer_list>

namespace {

// The working folder must be the program's own: its docs folder proves it.
void lf_checkWorkingFolder() {
    if (!std::filesystem::is_directory(std::filesystem::status(g_docsFolder)))
        throw orv::UserErrorException(
            41, fmt::format("{} must be run from the {} folder!", g_shortName, g_shortName));
}

void lf_initialiseRun() {
    lf_loadSettingsLists();
    gf_invalidateBand(StatusBand::status);
    g_savedMaxLive.store(MAX_LIVE.get());
    gf_enableControls();

    ALL_INSTALL_PATH.store(MSFS_2020.get() ? MSFS_INSTALL_PATH.get() : MSFS_2024_INSTALL_PATH.get());
    gf_enableControl(ALL_INSTALL_PATH, true);
    gf_showStringParameter(ALL_INSTALL_PATH);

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
    gf_flushLog();
}

} // namespace

void lf_startUpORVL() {
    pthread_setname_np(pthread_self(), "StartUp");
    ActiveThreadCount counted;
    try {
        lf_checkWorkingFolder();
        lf_initialiseRun();
    } catch (...) {
        gf_reportException("lf_startUpORVL");
    }
}

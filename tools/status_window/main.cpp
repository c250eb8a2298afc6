// orvl_status_window STATE [x y]: shows the status window, painted from one
// of a few fixed states, until it is closed (close button, SIGINT, SIGTERM).
// Prints "painted" on standard output after the first paint, so a script
// knows when to take a screenshot. Needs a display; answers 2 without one.
//
// States: idle (nothing connected, empty message line), running (simulator
// and service connected, park airport loaded; the QNH, the user's stand and
// an information text arrive from another thread after the window is up),
// error
// (simulator connected without a flight, service refused, an error text),
// controls (the program's own 45 controls with its command handler and edit
// procedures, the install-path box enabled and showing the path in use
// "/games/msfs_2020/packages", as for typing into it; the
// livery index built from no liveries, so the three optional categories are
// switched off as the program does it; settings are saved under
// ORVL_ROAMING_DIR, which the caller points at a folder of its own).

#include "core/folders.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "liveries/livery_index.h"
#include "shell/status_window.h"
#include "shell/window_commands.h"
#include "shell/window_controls.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// With an underscore and descenders, which a box too low for its text cuts.
constexpr const char* kPathInUse = "/games/msfs_2020/packages";

void lf_setRunning() {
    StatusWindowState& w = g_statusWindow;
    w.simConnected = 1;
    w.flightRunning = 1;
    w.serviceNotYet = 0;
    w.rtConnected = 1;
    w.weatherLamp = g_lampOk;
    w.trafficLamp = g_lampIdle;
    w.liveCount = 12;
    w.liveryCount = 2345;
    w.simaddonCount = 3;
    w.thirdpartyCount = 0;
    w.airportFileOk = 1;
    w.parkAirportLoaded = 1;
    w.standCount = 140;
    w.parkedLive = 4;
    w.parkedStatic = 37;
    w.maxPark = 60;
    w.maxParkPercent = 30;
    w.avgFitLive = 2.5f;
    w.avgFitStatic = 3.0f;
    w.minutesToRenewal = 12;
    w.trafficWeek = 23;
    gf_setStatusText(&StatusWindowState::simulatorText, "MSFS 2020 (11.0.282174.999)", StatusBand::status);
    gf_setStatusText(&StatusWindowState::userAircraftTitle, "Airbus A320 Neo Asobo", StatusBand::status);
    gf_setStatusText(&StatusWindowState::serviceText, "RT standard license, 12 days left",
                     StatusBand::status);
    gf_setStatusText(&StatusWindowState::parkAirportName, "Amsterdam Schiphol", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::parkAirportPublisher, "stock", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::qualityText, "61/48", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::reservedStand, "GATE D 7", StatusBand::parking);
    w.reservedStandValid = 1;
    gf_setStatusParkAirport("EHAM", "EHAM");
}

// What other threads write while the window is up: it reaches the window
// only through the layer's queue.
void lf_updateRunningFromAnotherThread() {
    pthread_setname_np(pthread_self(), "StatusWriter");
    gf_setStatusValue(g_statusWindow.qnh, 1013, StatusBand::status);
    gf_setStatusText(&StatusWindowState::userStand, "GATE D 7", StatusBand::status);
    gf_showMessage("The new LATERAL_RANGE is 40", false);
}

void lf_setError() {
    StatusWindowState& w = g_statusWindow;
    w.simConnected = 1;
    w.serviceNotYet = 0;
    gf_setStatusText(&StatusWindowState::simulatorText, "MSFS 2024", StatusBand::status);
    gf_showError("899: no license file found");
}

// A few controls of each kind, so the toolkit's widgets show on the panel.
void lf_createSampleControls() {
    gf_createCheckBox(LOG, 652);
    gf_createCheckBox(WEEK, 71);
    gf_createEdit(MAX_LIVE, 601, 34, [] {});
    gf_enableControl(MAX_LIVE, true);
    gf_showIntParameter(MAX_LIVE);
    gf_createEdit(LATERAL_RANGE, 217, 34, [] {});
    gf_showIntParameter(LATERAL_RANGE);
    gf_createButton(g_unblockButton, 323, 70);
    gf_createButton(g_reReadButton, 758, 90);
    gf_enableControl(g_reReadButton, true);
}

// The program's own panel, with the install-path box usable and showing the
// path in use as the start-up leaves it once the settings are loaded.
void lf_createProgramControls() {
    lf_createControls();
    ALL_INSTALL_PATH.store(kPathInUse);
    gf_showStringParameter(ALL_INSTALL_PATH);
    gf_enableControl(ALL_INSTALL_PATH, true);
    lf_processScannedLiveries();
}

} // namespace

int main(int argc, char** argv) {
    const std::string state = argc > 1 ? argv[1] : "idle";
    const int x = argc > 3 ? std::atoi(argv[2]) : MAIN_WINDOW_X.get();
    const int y = argc > 3 ? std::atoi(argv[3]) : MAIN_WINDOW_Y.get();
    if (state == "running")
        lf_setRunning();
    else if (state == "error")
        lf_setError();
    else if (state != "idle" && state != "controls") {
        std::fprintf(stderr, "unknown state %s (idle, running, error, controls)\n", state.c_str());
        return 1;
    }

    const bool controls = state == "controls";
    if (controls) {
        gf_initFolders();
        if (!gf_createDataFolder()) {
            std::fprintf(stderr, "no data folder\n");
            return 1;
        }
    }
    bool painted = false;
    ui::WindowHandlers handlers;
    handlers.create = controls ? lf_createProgramControls : lf_createSampleControls;
    if (controls)
        handlers.command = lf_handleCommand;
    handlers.paint = [&painted](ui::Painter& painter) {
        gf_paintStatusWindow(painter);
        if (!painted) {
            painted = true;
            std::puts("painted");
            std::fflush(stdout);
        }
    };
    handlers.close = [] { ui::postQuit(0); };
    const ui::WindowSpec shape{"ORVL", {x, y}, g_statusWindowWidth, g_statusWindowHeight, colours::black};
    if (!ui::createMainWindow(shape, std::move(handlers), ui::Backend::fltk)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    ui::installSignalHandlers();
    std::jthread worker;
    if (state == "running")
        worker = std::jthread(lf_updateRunningFromAnotherThread);
    const int code = ui::runMessageLoop();
    ui::destroyMainWindow();
    return code;
}

/*
 * Turns the id of a clicked control into its action. The three push buttons are tested first, then
 * a table of check boxes is walked until one owns the id; its setting is flipped and its
 * follow-up, if it has one, runs with the new value already in place. Work on the traffic is not
 * done here: the follow-ups raise requests and set shared flags for it, or ask for a restart when
 * a scan has to begin again. An id that was handled leads to a repaint of the parameters band.
 */
#include "shell/window_commands.h"
#include "airport_data/park_airport_load.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "liveries/livery_index.h"
#include "platform/ui/ui.h"
#include "shell/edit_boxes.h"
#include "shell/status_window.h"
#include "shell/window_controls.h"
#include "sim_link/connection_state.h"
#include "traffic/auto_range.h"
#include "traffic/parking/park_airport.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace {

void lf_setParkingChanged() {
    g_parkingChanged.store(true);
}

// A toggle whose follow-up is one text when the setting is now on (or off)
// and clearing the message line otherwise.
void lf_messageWhen(bool now, bool showWhen, const std::string& text) {
    // With showWhen false the text is a warning for switching off: turning LIG_AUTOMATIC off shows
    // it, turning it on clears the line.
    if (now == showWhen)
        gf_showMessage(text, false);
    else
        gf_clearMessage();
}

// lf_unblockCallsign returns silently when nothing is blocked, so the empty case is answered here.
void lf_unblock() {
    if (!BLOCK_CALLSIGN.empty())
        lf_unblockCallsign();
    else
        gf_showMessage("Nothing to block or unblock...", false);
}

// The button and the destination box are locked along with the request, so no second re-read or
// new destination can be entered from the window while this one is pending.
void lf_reRead() {
    gf_raiseRequest(g_reReadRequest);
    gf_enableControl(g_reReadButton, false);
    gf_enableControl(DESTINATION, false);
}

void lf_flushStatic() {
    gf_showMessage("All static parked aircraft will be removed ...", false);
    gf_raiseRequest(g_flushStaticRequest);
    gf_enableControl(g_flushStaticButton, false);
}

void lf_parkTrafficOnly() {
    gf_parkTrafficOnlyControls();
    lf_setParkingChanged();
    // The shared copy is a number, 1 or 0, taken from the setting after its toggle.
    g_parkTrafficOnly.store(RT_PARKTRAFFIC_ONLY.get() ? 1 : 0);
    gf_announceParkingChange();
    gf_invalidateBand(StatusBand::parking);
}

// The lateral range box and the height box swap: the first can be edited only in manual mode, the
// second only in automatic mode.
void lf_autoRange() {
    const bool on = AUTO_RANGE.get();
    lf_setParkingChanged();
    gf_enableControl(LATERAL_RANGE, !on);
    gf_enableControl(AUTO_RANGE_ABOVE_HEIGHT, on);
    if (on) {
        // Kept before the request is raised, because the automatic range takes over from here. A
        // range of 40 set by hand is saved now and comes back when the box is switched off.
        g_manualLateralRange.store(LATERAL_RANGE.get());
        gf_raiseRequest(g_autoRangeRequest);
        return;
    }
    g_autoRangeAtAirport.store(false);
    // Back to the range chosen by hand. The working ranges follow the
    // clamped value, so a range never set by hand gives 2 nm, not 0.
    gf_setLateralRange(g_manualLateralRange.load());
    gf_showIntParameter(LATERAL_RANGE);
    gf_clearMessage();
}

// The other simulator has other liveries and add-on airports: forget the
// scanned ones and restart with both scans.
void lf_switchSimulator() {
    std::error_code ec;
    // The error_code form does not throw, and a file that does not exist is no error, so only a
    // real failure is logged. The switch goes on either way.
    std::filesystem::remove(g_liveriesScannedPath, ec);
    if (ec)
        gf_logError(
            fmt::format("\"{}\" could not be removed: {}", g_liveriesScannedPath.string(), ec.message()));
    gf_raiseRequest(g_clearLiveryIndexes);
    g_liveriesProcessed.store(false);
    gf_setBoolParameter(SCAN_AIRPORTS, true);
    gf_setBoolParameter(SCAN_LIVERIES, true);
    // The toggle has already happened, so the setting names the simulator being switched to.
    gf_showMessage(fmt::format("Switching Simulator to {}", MSFS_2020.get() ? "MSFS 2020" : "MSFS 2024"),
                   true);
    ALL_INSTALL_PATH.store(std::string());
    gf_showStringParameter(ALL_INSTALL_PATH);
    // Last, so that the scan settings and the emptied path are in place before the restart is
    // asked for.
    gf_requestExit(ExitReason::restartIpp, 3);
}

// Switching on restarts at once only while the program still waits for the simulator; later, the
// scan is left to the next start so that a running session is not interrupted. Switching off just
// clears the message line.
void lf_scanLiveries() {
    if (!SCAN_LIVERIES.get()) {
        gf_clearMessage();
    } else if (g_waitingForSim.load()) {
        g_liveriesProcessed.store(false);
        gf_showMessage("Your liveries will be scanned", true);
        gf_requestExit(ExitReason::restartIpp, 2);
    } else {
        gf_showMessage(
            fmt::format("Your liveries will be scanned at the next start of {}, recommended after you "
                        "have add/removed AI aircraft models/liveries",
                        g_shortName),
            false);
    }
}

// Follows the same three cases as the livery scan, but leaves g_liveriesProcessed as it is, since
// the liveries are not affected.
void lf_scanAirports() {
    if (!SCAN_AIRPORTS.get()) {
        gf_clearMessage();
    } else if (g_waitingForSim.load()) {
        gf_showMessage("Your airports will be scanned", true);
        gf_requestExit(ExitReason::restartIpp, 2);
    } else {
        gf_showMessage(
            fmt::format("Your airports will be scanned at the next start of {}, recommended after you "
                        "have add/removed airports",
                        g_shortName),
            false);
    }
}

// The parking is marked as changed only if a park airport is loaded; before that, the toggle
// changes just the setting and the message.
void lf_initialLoadOnly() {
    lf_messageWhen(
        INITIAL_LOAD_ONLY.get(), true,
        "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes");
    if (g_parkAirportLoaded.load())
        lf_setParkingChanged();
}

void lf_alwaysOnTop() {
    const bool on = ALWAYS_ON_TOP.get();
    lf_messageWhen(on, true, fmt::format("{}'s window will remain visible", g_shortName));
    // Takes effect immediately; the start of a traffic run applies the same setting again.
    ui::setTopmost(on);
}

// Leaves the message line untouched, unlike the other follow-ups that depend on a loaded park
// airport.
void lf_learnSoft() {
    if (g_parkAirportLoaded.load())
        lf_setParkingChanged();
}

// The controls in the order their ids are tested, each with what follows its
// toggle (nothing for a plain toggle). The push buttons are not toggled.
struct Toggle {
    // Points at the global setting, so the table itself can be const while the settings it lists
    // change.
    CheckBoxParameter* setting;
    void (*followUp)();
};

// The lambdas capture nothing, which lets them convert to plain function pointers; a follow-up
// therefore reads its setting afresh instead of being handed the value. A new check box needs an
// entry here, or its id is not handled.
const Toggle kToggles[] = {
    {&RT_PARKTRAFFIC_ONLY, lf_parkTrafficOnly},
    {&KEEP_SIM_TIME_PAR, nullptr},
    {&SIM_TIME, gf_simTimeControls},
    {&NAV_LIGHTS_WHILE_PARKED, [] { gf_raiseRequest(g_navLightsRequest); }},
    {&AUTO_RANGE, lf_autoRange},
    {&MSFS_2020, lf_switchSimulator},
    {&CALLSIGN_OBJECTIDS, nullptr},
    {&SCAN_LIVERIES, lf_scanLiveries},
    {&SCAN_AIRPORTS, lf_scanAirports},
    {&LIG_AUTOMATIC,
     [] {
         lf_messageWhen(LIG_AUTOMATIC.get(), false,
                        "The liveries defined by your lfolder parameters will be scanned");
     }},
    {&LIG_PRIORITIZE,
     [] {
         lf_messageWhen(LIG_PRIORITIZE.get(), true,
                        "Liveries in lower lfolders that are already available will be skipped");
     }},
    {&PARK_SOFT, gf_announceParkingChange},
    {&PARK_FAKE, gf_announceParkingChange},
    {&WEEK, gf_announceParkingChange},
    {&INITIAL_LOAD_ONLY, lf_initialLoadOnly},
    {&COLLISION_LIVE_PARKED_GND,
     [] {
         lf_messageWhen(COLLISION_LIVE_PARKED_GND.get(), false,
                        "Be aware, no collision avoidance with live aircraft vs parked static on the ground");
     }},
    {&COLLISION_USER_GND,
     [] {
         lf_messageWhen(COLLISION_USER_GND.get(), false,
                        "Be aware, no collision avoidance with user aircraft on the ground");
     }},
    {&COLLISION_USER_AIR,
     [] {
         lf_messageWhen(COLLISION_USER_AIR.get(), false,
                        "Be aware, no collision avoidance with user aircraft in the air");
     }},
    {&SUPPRESS_STUB,
     [] {
         lf_messageWhen(SUPPRESS_STUB.get(), true,
                        "Exclude FSLTL-liveries titles ending with _STUB from scan");
     }},
    {&LOG, nullptr},
    {&LIGHT_AIRCRAFT, nullptr},
    {&HELICOPTERS, nullptr},
    {&HIGH_PERF_AIRCRAFT, nullptr},
    {&ALWAYS_ON_TOP, lf_alwaysOnTop},
    {&LEARN_SOFT, lf_learnSoft},
    {&GUID_CHANGES,
     [] {
         lf_messageWhen(
             GUID_CHANGES.get(), false,
             "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc..");
     }},
};

// Returns true once an id has found its owner, even if the action changed nothing, and false for
// an id that belongs to no button or table entry.
bool lf_runCommand(std::uint16_t id) {
    if (id == g_unblockButton.controlId) {
        lf_unblock();
        return true;
    }
    if (id == g_reReadButton.controlId) {
        lf_reRead();
        return true;
    }
    if (id == g_flushStaticButton.controlId) {
        lf_flushStatic();
        return true;
    }
    for (const Toggle& toggle : kToggles) {
        // Tests the id and flips the setting in one call; only a match gives true, so at most one
        // setting changes for each command.
        if (gf_toggleBoolParameter(id, *toggle.setting)) {
            if (toggle.followUp)
                toggle.followUp();
            return true;
        }
    }
    return false;
}

} // namespace

// The band is invalidated after the follow-up has run, so the repaint also covers settings the
// follow-up changed, such as both scan boxes after a simulator switch.
void lf_handleCommand(std::uint16_t id) {
    if (lf_runCommand(id))
        gf_invalidateBand(StatusBand::parameters);
}

/*
 * Builds the status window's parameter panel and decides which of its controls can be used.
 * Creation only places the controls and ties each edit box to the handler for its typing; the
 * later rules read the loaded settings and enable, disable or fill the boxes. SIM_TIME is the
 * choice shared by the time-shift rules: while it is on, the day, hour and minute boxes stay
 * disabled whichever function runs. The settings must therefore be loaded before the start-up
 * rules run, and the controls must exist by then. The counters at the end are separate: they
 * compare new counts with stored ones to avoid needless redraws.
 */
#include "shell/window_controls.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "shell/edit_boxes.h"
#include "shell/status_window.h"
#include "shell/time_shift.h"
#include "sim_link/connection_state.h"

#include <initializer_list>

namespace {

// With a window 900 wide, the path box would be 900 - 111 - 5 = 784 wide.
constexpr int kInstallPathX = 111;
constexpr int kWindowMargin = 5;

// The handler keeps a reference to the setting after this call returns, so the setting must live
// as long as the edit box.
void lf_intBox(TextBoxIntParameter& setting, int x, int width) {
    gf_createEdit(setting, x, width, [&setting] { lf_intEditProc(setting); });
}

void lf_stringBox(TextBoxStringParameter& setting, int x, int width) {
    gf_createEdit(setting, x, width, [&setting] { lf_stringEditProc(setting); });
}

// The list holds pointers, so settings of different types and push buttons can share one call
// without being copied.
void lf_enable(std::initializer_list<const WindowControl*> controls, bool enabled) {
    for (const WindowControl* control : controls)
        gf_enableControl(*control, enabled);
}

bool lf_timeShiftAtDefaults() {
    return TIME_SHIFT_DAYS.get() == TIME_SHIFT_DAYS.defaultValue &&
           TIME_SHIFT_HOURS.get() == TIME_SHIFT_HOURS.defaultValue &&
           TIME_SHIFT_MINS.get() == TIME_SHIFT_MINS.defaultValue;
}

} // namespace

void lf_createControls() {
    gf_createCheckBox(MSFS_2020, 5);
    // Up to the window's right edge less the margin of the check box on the
    // left: a box that ran past the edge would hide the end of a long path,
    // where the typing goes on.
    lf_stringBox(ALL_INSTALL_PATH, kInstallPathX, g_statusWindowWidth - kInstallPathX - kWindowMargin);
    gf_createCheckBox(SCAN_LIVERIES, 5);
    gf_createCheckBox(LIG_AUTOMATIC, 217);
    gf_createCheckBox(LIG_PRIORITIZE, 323);
    gf_createCheckBox(SUPPRESS_STUB, 430);
    gf_createCheckBox(LOG, 652);
    gf_createCheckBox(ALWAYS_ON_TOP, 748);
    gf_createCheckBox(SCAN_AIRPORTS, 5);
    gf_createCheckBox(NAV_LIGHTS_WHILE_PARKED, 652);
    gf_createCheckBox(LEARN_SOFT, 748);
    lf_intBox(MATCHING_DEPTH, 217, 24);
    gf_createCheckBox(LIGHT_AIRCRAFT, 323);
    gf_createCheckBox(HELICOPTERS, 430);
    gf_createCheckBox(HIGH_PERF_AIRCRAFT, 536);
    gf_createCheckBox(GUID_CHANGES, 748);
    lf_intBox(LATERAL_RANGE, 217, 34);
    gf_createCheckBox(AUTO_RANGE, 323);
    lf_intBox(AUTO_RANGE_ABOVE_HEIGHT, 455, 50);
    gf_createCheckBox(CALLSIGN_OBJECTIDS, 652);
    lf_intBox(TIME_SHIFT_DAYS, 748, 30);
    gf_createCheckBox(COLLISION_USER_GND, 217);
    gf_createCheckBox(COLLISION_USER_AIR, 323);
    gf_createCheckBox(COLLISION_LIVE_PARKED_GND, 430);
    gf_createCheckBox(SIM_TIME, 652);
    lf_intBox(TIME_SHIFT_HOURS, 748, 30);
    lf_stringBox(BLOCK_CALLSIGN, 217, 100);
    gf_createButton(g_unblockButton, 323, 70);
    lf_stringBox(CALLSIGN_2_OBJECTID, 475, 100);
    gf_createCheckBox(KEEP_SIM_TIME_PAR, 652);
    lf_intBox(TIME_SHIFT_MINS, 748, 30);
    lf_intBox(CUSTOM_MAX_PARK, 353, 34);
    lf_intBox(MAX_LIVE, 601, 34);
    lf_stringBox(DESTINATION, 217, 50);
    lf_intBox(AIRPORT_RANGE, 353, 34);
    lf_intBox(AIRPORT_HEIGHT, 566, 50);
    gf_createCheckBox(PARK_FAKE, 5);
    gf_createCheckBox(WEEK, 71);
    gf_createCheckBox(PARK_SOFT, 151);
    lf_intBox(parking_percentage, 323, 34);
    gf_createCheckBox(INITIAL_LOAD_ONLY, 430);
    // This box has an edit handler of its own, so it does not go through lf_intBox.
    gf_createEdit(MAX_FIT_FL, 566, 24, [] { lf_maxFitEditProc(); });
    gf_createCheckBox(RT_PARKTRAFFIC_ONLY, 642);
    gf_createButton(g_reReadButton, 758, 90);
    gf_createButton(g_flushStaticButton, 758, 90);
    gf_invalidateBand(StatusBand::parameters);
}

void gf_enableControls() {
    gf_enableControl(RT_PARKTRAFFIC_ONLY, true);
    gf_parkTrafficOnlyControls();
    gf_enableControl(CUSTOM_MAX_PARK, true);
    // Never saved: every start begins at 30 per cent. An empty box stays
    // empty while the parking controls are out of use.
    parking_percentage.store(30);
    if (!RT_PARKTRAFFIC_ONLY.get())
        gf_showIntParameter(parking_percentage);

    // Read once, so that exactly one of the two range boxes is enabled: the fixed range, or the
    // height that goes with the automatic range.
    const bool autoRange = AUTO_RANGE.get();
    gf_enableControl(AUTO_RANGE, true);
    gf_enableControl(LATERAL_RANGE, !autoRange);
    gf_enableControl(AUTO_RANGE_ABOVE_HEIGHT, autoRange);

    lf_enable({&COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND, &GUID_CHANGES}, true);
    // The park-airport choice decides about soft learning.
    gf_enableControl(LEARN_SOFT, false);

    lf_enable({&BLOCK_CALLSIGN, &MAX_LIVE}, true);
    // Unblocking needs a stored callsign to act on.
    gf_enableControl(g_unblockButton, !BLOCK_CALLSIGN.empty());
    // The main loop enables the look-up once there are aircraft to look up.
    gf_enableControl(CALLSIGN_2_OBJECTID, false);
    gf_enableControl(KEEP_SIM_TIME_PAR, true);

    // Three cases: the simulator's clock sets the shift, a saved shift is applied again, or the
    // defaults leave the boxes empty.
    if (SIM_TIME.get()) {
        gf_simTimeControls();
        gf_enableControl(SIM_TIME, true);
    } else if (!lf_timeShiftAtDefaults()) {
        // The three settings become one total in minutes: 1 day, 2 hours and 30 minutes give (2 +
        // 24) * 60 + 30 = 1590.
        gf_applyTimeShift((TIME_SHIFT_HOURS.get() + TIME_SHIFT_DAYS.get() * 24) * 60 + TIME_SHIFT_MINS.get(),
                          true);
    } else {
        for (const TextBoxIntParameter* box : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
            gf_clearEdit(box->controlId);
    }
    // While SIM_TIME is on the simulator's clock sets the shift, so the
    // boxes stay disabled (as its check box leaves them).
    lf_enable({&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS}, !SIM_TIME.get());
    lf_enable({&SIM_TIME, &KEEP_SIM_TIME_PAR}, true);
}

void gf_timeShiftControls(bool enabled) {
    lf_enable({&SIM_TIME, &KEEP_SIM_TIME_PAR}, enabled);
    // Permission alone is not enough: with SIM_TIME on the boxes stay disabled even when enabled
    // is true.
    lf_enable({&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS}, enabled && !SIM_TIME.get());
    if (!enabled) {
        gf_setStatusValue(g_statusWindow.timeShiftAvailable, 0, StatusBand::status);
        // The time-shift labels are drawn on the panel: grey them now.
        gf_invalidateBand(StatusBand::parameters);
    }
}

// SIM_TIME is read as it stands, so a caller reacting to a change must store the new value first.
void gf_simTimeControls() {
    const std::int64_t simTime = g_simTime.load();
    if (SIM_TIME.get()) {
        g_lastSimTime.store(0);
    } else {
        lf_splitTimeShift(0);
        gf_applyTimeShift(0, false);
        // Switching off keeps the simulator time read at the top, while switching on resets it to
        // 0.
        g_lastSimTime.store(simTime);
    }
    lf_enable({&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS}, !SIM_TIME.get());
}

// Only the settings change here; applying a shift is the separate call gf_applyTimeShift.
void gf_clearTimeShift() {
    for (TextBoxIntParameter* setting : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
        gf_setIntParameter(*setting, 0);
}

void gf_showStatusCounters(std::uint32_t liveCount, std::uint32_t parkedLive, std::uint32_t parkedStatic) {
    StatusWindowState& w = g_statusWindow;
    gf_setStatusValue(w.liveCount, liveCount, StatusBand::status);
    // Exchanged in a statement of its own, so that both counts are stored even when both change.
    // With both exchanges in one || expression, a change in the first would skip the second and
    // leave its old count in place.
    const bool parkedChanged = w.parkedLive.exchange(parkedLive) != parkedLive;
    if ((w.parkedStatic.exchange(parkedStatic) != parkedStatic) || parkedChanged)
        gf_invalidateBand(StatusBand::parking);
}

/*
 * Clicks controls of a headless window and checks what the commands behind them leave behind: the
 * setting's value, its saved text, the message line and the state of the controls. Longer work is
 * not carried out in these tests. They check that a command left a request, a flag or an exit
 * request with a reason and a delay for other code to pick up. Where the direction of a click
 * matters, the setting and its check box are first put in the same state, because the two are
 * stored separately.
 */
#include "core/folders.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/settings.h"
#include "liveries/livery_index.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "shell/window_commands.h"
#include "shell/window_controls.h"
#include "sim_link/connection_state.h"
#include "support/shell_test.h"
#include "traffic/auto_range.h"
#include "traffic/parking/park_airport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using test::ShellTest;

// Runs gf_enableControls after the base set-up, so the tests start with the panel as it is after
// start-up; a freshly created window has its edit boxes and buttons disabled.
class WindowCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gf_enableControls();
    }
};

// A toggle and what the message line shows after it: nullopt when the
// command leaves the message line alone, "" when it clears it.
struct ToggleCase {
    // Points at the global setting itself, so the value read back after a click is the one the
    // command changed.
    CheckBoxParameter* setting;
    std::optional<std::string> whenOn;
    std::optional<std::string> whenOff;
};

// The text can sit on either side: COLLISION_USER_AIR warns when it goes off and clears the line
// when it goes on, while INITIAL_LOAD_ONLY explains itself when it goes on.
const ToggleCase kToggleCases[] = {
    {&KEEP_SIM_TIME_PAR, std::nullopt, std::nullopt},
    {&CALLSIGN_OBJECTIDS, std::nullopt, std::nullopt},
    {&LOG, std::nullopt, std::nullopt},
    {&LIGHT_AIRCRAFT, std::nullopt, std::nullopt},
    {&HELICOPTERS, std::nullopt, std::nullopt},
    {&HIGH_PERF_AIRCRAFT, std::nullopt, std::nullopt},
    {&LIG_AUTOMATIC, "", "The liveries defined by your lfolder parameters will be scanned"},
    {&LIG_PRIORITIZE, "Liveries in lower lfolders that are already available will be skipped", ""},
    {&INITIAL_LOAD_ONLY,
     "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes", ""},
    {&COLLISION_LIVE_PARKED_GND, "",
     "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
    {&COLLISION_USER_GND, "", "Be aware, no collision avoidance with user aircraft on the ground"},
    {&COLLISION_USER_AIR, "", "Be aware, no collision avoidance with user aircraft in the air"},
    {&SUPPRESS_STUB, "Exclude FSLTL-liveries titles ending with _STUB from scan", ""},
    {&GUID_CHANGES, "",
     "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc.."},
    {&ALWAYS_ON_TOP, "ORVL's window will remain visible", ""},
};

TEST_F(WindowCommandsTest, AToggleFlipsSavesAndShowsItsMessage) {
    for (const ToggleCase& c : kToggleCases) {
        SCOPED_TRACE(c.setting->name);
        // Two clicks cover both directions whatever the setting's default is, and leave the
        // setting as it was found.
        for (int round = 0; round < 2; ++round) {
            const bool before = c.setting->get();
            // A marker text tells the two quiet outcomes apart: a command that leaves the line
            // alone keeps "before", one that clears it leaves "". With an empty line at the start
            // both would look the same.
            gf_showMessage("before", false);
            click(c.setting->controlId);
            const bool now = c.setting->get();
            EXPECT_EQ(now, !before);
            EXPECT_EQ(ui::isChecked(c.setting->controlId), now);
            EXPECT_EQ(saved(c.setting->name), now ? "true" : "false");
            const std::optional<std::string>& expected = now ? c.whenOn : c.whenOff;
            // Only nullopt falls back to the marker; an optional holding "" has a value, so it
            // demands an empty line.
            EXPECT_EQ(information(), expected.value_or("before"));
        }
    }
}

TEST_F(WindowCommandsTest, AlwaysOnTopPlacesTheWindow) {
    // Setting and box both start off, so the first click means on and the second means off.
    ALWAYS_ON_TOP.store(false);
    ui::setChecked(ALWAYS_ON_TOP.controlId, false);
    click(ALWAYS_ON_TOP.controlId);
    EXPECT_TRUE(ui::isTopmost());
    // The same position as the defaults of MAIN_WINDOW_X and MAIN_WINDOW_Y.
    EXPECT_EQ(ui::windowPosition(), (ui::Point{400, 20}));
    click(ALWAYS_ON_TOP.controlId);
    EXPECT_FALSE(ui::isTopmost());
}

TEST_F(WindowCommandsTest, ScanLiveriesWhileWaitingForTheSimulatorRestarts) {
    SCAN_LIVERIES.store(false);
    ui::setChecked(SCAN_LIVERIES.controlId, false);
    // Starts as true, so finding false after the click proves that the command reset it.
    g_liveriesProcessed.store(true);
    // While the simulator is awaited (1), ticking a scan asks for a restart at once; with 0 the
    // scan is left for the next start and the message is longer.
    g_waitingForSim.store(1);
    click(SCAN_LIVERIES.controlId);
    EXPECT_EQ(information(), "Your liveries will be scanned");
    EXPECT_FALSE(g_liveriesProcessed.load());
    const auto request = exitRequest();
    // Stops the test here if no exit was requested, because the lines below dereference the
    // optional.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::restartIpp);
    EXPECT_EQ(request->delay, 2u);
}

TEST_F(WindowCommandsTest, ScanRequestsWithTheSimulatorConnectedWaitForTheNextStart) {
    g_waitingForSim.store(0);
    for (CheckBoxParameter* scan : {&SCAN_LIVERIES, &SCAN_AIRPORTS}) {
        scan->store(false);
        ui::setChecked(scan->controlId, false);
    }
    click(SCAN_LIVERIES.controlId);
    EXPECT_EQ(information(),
              "Your liveries will be scanned at the next start of ORVL, recommended after you have "
              "add/removed AI aircraft models/liveries");
    click(SCAN_AIRPORTS.controlId);
    EXPECT_EQ(information(), "Your airports will be scanned at the next start of ORVL, recommended after you "
                             "have add/removed airports");
    // Checked after both clicks, so it covers the liveries and the airports.
    EXPECT_FALSE(exitRequest());
}

TEST_F(WindowCommandsTest, UntickingAScanClearsTheMessageAndRequestsNothing) {
    // Uses the state in which ticking would request a restart, so the missing request is due to
    // the unticking alone.
    g_waitingForSim.store(1);
    for (CheckBoxParameter* scan : {&SCAN_LIVERIES, &SCAN_AIRPORTS}) {
        scan->store(true);
        ui::setChecked(scan->controlId, true);
        gf_showMessage("before", false);
        click(scan->controlId);
        EXPECT_EQ(information(), "");
    }
    EXPECT_FALSE(exitRequest());
}

TEST_F(WindowCommandsTest, ScanAirportsWhileWaitingForTheSimulatorRestarts) {
    SCAN_AIRPORTS.store(false);
    ui::setChecked(SCAN_AIRPORTS.controlId, false);
    g_waitingForSim.store(1);
    click(SCAN_AIRPORTS.controlId);
    EXPECT_EQ(information(), "Your airports will be scanned");
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::restartIpp);
    EXPECT_EQ(request->delay, 2u);
}

// Follows one range through both clicks: 40 is set by hand, ticking keeps it in
// g_manualLateralRange, the automatic range then overwrites the setting with 100, and unticking
// brings 40 back to the setting, the derived ranges and the box.
TEST_F(WindowCommandsTest, UntickingAutoRangePutsBackTheRangeChosenByHand) {
    AUTO_RANGE.store(false);
    ui::setChecked(AUTO_RANGE.controlId, false);
    gf_setLateralRange(40);
    click(AUTO_RANGE.controlId);
    EXPECT_EQ(g_manualLateralRange.load(), 40);
    EXPECT_TRUE(gf_takeRequest(g_autoRangeRequest));
    EXPECT_TRUE(g_parkingChanged.load());
    EXPECT_FALSE(ui::isEnabled(LATERAL_RANGE.controlId));
    EXPECT_TRUE(ui::isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId));

    // The automatic range went to 100 nm at the airport.
    gf_setLateralRange(100);
    g_autoRangeAtAirport.store(true);
    click(AUTO_RANGE.controlId);
    EXPECT_EQ(LATERAL_RANGE.get(), 40);
    EXPECT_EQ(g_rangeNm.load(), 40.0);
    // 40 nm are 40 * 1852 = 74080 metres; the expected value lies 10000 metres above that.
    EXPECT_EQ(g_rangeMetres.load(), 84080);
    EXPECT_EQ(ui::text(LATERAL_RANGE.controlId), "40");
    EXPECT_FALSE(g_autoRangeAtAirport.load());
    EXPECT_TRUE(ui::isEnabled(LATERAL_RANGE.controlId));
    // The range may not have been saved at all, hence the empty fallback; what matters is that 100
    // did not reach the file.
    EXPECT_NE(saved("LATERAL_RANGE").value_or(""), "100") << "the automatic range is never saved";
}

TEST_F(WindowCommandsTest, UnblockWithoutACallsignOnlySaysSo) {
    // Without a blocked callsign the button is disabled, so it is enabled by hand to reach the
    // command's answer to an empty callsign.
    ui::enable(g_unblockButton.controlId, true);
    click(g_unblockButton.controlId);
    EXPECT_EQ(information(), "Nothing to block or unblock...");
    EXPECT_FALSE(gf_takeRequest(g_blockRequest));
}

TEST_F(WindowCommandsTest, UnblockClearsTheBlockedCallsign) {
    BLOCK_CALLSIGN.store("KLM1234");
    // The set-up ran this while the callsign was still empty and left the button disabled; it has
    // to run again after the store.
    gf_enableControls();
    click(g_unblockButton.controlId);
    EXPECT_EQ(information(), "no more blocking of live aircraft \"KLM1234\"");
    EXPECT_TRUE(BLOCK_CALLSIGN.empty());
    EXPECT_EQ(saved("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(ui::isEnabled(g_unblockButton.controlId));
    EXPECT_TRUE(gf_takeRequest(g_blockRequest));
}

TEST_F(WindowCommandsTest, SwitchingTheSimulatorRescansAfterARestart) {
    // The file must exist beforehand, or the later check that it is gone would pass without the
    // command doing anything.
    test::writeFile(g_liveriesScannedPath, "<liveries/>");
    ALL_INSTALL_PATH.store("/games/msfs/Packages");
    // Both scans start off and the liveries count as processed, so the opposite values below can
    // come only from the switch.
    SCAN_AIRPORTS.store(false);
    SCAN_LIVERIES.store(false);
    g_liveriesProcessed.store(true);
    // MSFS_2020 is ticked by default, so one click unticks it, which means a switch to MSFS 2024.
    click(MSFS_2020.controlId);
    EXPECT_FALSE(MSFS_2020.get());
    EXPECT_FALSE(std::filesystem::exists(g_liveriesScannedPath));
    EXPECT_TRUE(gf_takeRequest(g_clearLiveryIndexes));
    EXPECT_FALSE(g_liveriesProcessed.load());
    EXPECT_EQ(saved("SCAN_AIRPORTS"), "true");
    EXPECT_EQ(saved("SCAN_LIVERIES"), "true");
    EXPECT_TRUE(ui::isChecked(SCAN_LIVERIES.controlId));
    EXPECT_EQ(information(), "Switching Simulator to MSFS 2024");
    EXPECT_NE(test::logText().find("Switching Simulator to MSFS 2024"), std::string::npos);
    EXPECT_EQ(ALL_INSTALL_PATH.get(), "");
    EXPECT_EQ(ui::text(ALL_INSTALL_PATH.controlId), "");
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::restartIpp);
    EXPECT_EQ(request->delay, 3u);
}

TEST_F(WindowCommandsTest, ReReadAndFlushAreHandedToTheMainLoop) {
    ui::enable(g_reReadButton.controlId, true);
    ui::enable(g_flushStaticButton.controlId, true);
    // Enabled by hand as well, so that its disabling by the re-read command can be seen.
    ui::enable(DESTINATION.controlId, true);
    click(g_reReadButton.controlId);
    EXPECT_TRUE(gf_takeRequest(g_reReadRequest));
    EXPECT_FALSE(ui::isEnabled(g_reReadButton.controlId));
    EXPECT_FALSE(ui::isEnabled(DESTINATION.controlId));

    click(g_flushStaticButton.controlId);
    EXPECT_EQ(information(), "All static parked aircraft will be removed ...");
    EXPECT_TRUE(gf_takeRequest(g_flushStaticRequest));
    EXPECT_FALSE(ui::isEnabled(g_flushStaticButton.controlId));
}

TEST_F(WindowCommandsTest, ParkTrafficOnlyIsHandedToTheRenewal) {
    // The announced wait depends on this counter: at 14 the message promises 1 second, so it has
    // to be fixed before the click.
    g_seconds.store(14);
    click(RT_PARKTRAFFIC_ONLY.controlId);
    EXPECT_TRUE(RT_PARKTRAFFIC_ONLY.get());
    EXPECT_EQ(g_parkTrafficOnly.load(), 1);
    EXPECT_TRUE(g_parkingChanged.load());
    EXPECT_TRUE(gf_takeRequest(g_renewParkingRequest));
    EXPECT_EQ(information(), "ORVL will respond in 1 second ...");
    click(RT_PARKTRAFFIC_ONLY.controlId);
    EXPECT_EQ(g_parkTrafficOnly.load(), 0);
}

TEST_F(WindowCommandsTest, ParkingTogglesAnnounceARenewal) {
    for (CheckBoxParameter* setting : {&PARK_SOFT, &PARK_FAKE, &WEEK}) {
        click(setting->controlId);
        EXPECT_TRUE(gf_takeRequest(g_renewParkingRequest)) << setting->name;
    }
}

TEST_F(WindowCommandsTest, NavLightsAreHandedToTheMainLoop) {
    click(NAV_LIGHTS_WHILE_PARKED.controlId);
    EXPECT_TRUE(gf_takeRequest(g_navLightsRequest));
}

TEST_F(WindowCommandsTest, SimTimeOffResetsTheTimeShift) {
    SIM_TIME.store(true);
    ui::setChecked(SIM_TIME.controlId, true);
    g_simTime.store(1'700'000'000);
    TIME_SHIFT_HOURS.store(5);
    click(SIM_TIME.controlId);
    EXPECT_EQ(TIME_SHIFT_HOURS.get(), 0);
    EXPECT_EQ(information(), "Time shift = 0");
    // Switching off keeps the current simulator time in g_lastSimTime; switching on again, below,
    // sets it back to 0 and locks the shift boxes.
    EXPECT_EQ(g_lastSimTime.load(), 1'700'000'000);
    EXPECT_TRUE(ui::isEnabled(TIME_SHIFT_HOURS.controlId));
    EXPECT_TRUE(gf_takeRequest(g_timeShiftRemovalRequest));

    click(SIM_TIME.controlId);
    EXPECT_EQ(g_lastSimTime.load(), 0);
    EXPECT_FALSE(ui::isEnabled(TIME_SHIFT_HOURS.controlId));
}

TEST_F(WindowCommandsTest, AnUnknownIdChangesNothing) {
    // Throws away what the set-up invalidated, so the next call reports what the unknown command
    // caused.
    ui::headless::takeInvalidated();
    // Calls the handler directly, since the id belongs to none of the panel's controls and there
    // is nothing to click.
    lf_handleCommand(12345);
    EXPECT_TRUE(ui::headless::takeInvalidated().empty());
    EXPECT_FALSE(exitRequest());
}

} // namespace

/*
 * Drives the setting controls through a headless window and compares four places: the setting's
 * value, its control, the settings file and the log. A value and its control are separate copies.
 * Toggling or setting a check box updates value, control and file together, loading fills only the
 * values, and the gf_show functions copy a value into its control. The fixture makes the data
 * folder and opens the log before the window, whose create handler builds the controls the tests
 * use. The settings are globals, so tests store the values they depend on or rely on the defaults.
 */
#include "core/folders.h"
#include "core/log.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "platform/ui/headless.h"
#include "support/headless_window.h"
#include "support/settings_lists.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

namespace {

// The area that showing a parameter asks to have redrawn.
constexpr ui::Rect kParameterPanel{0, 112, 880, 392};

class SettingControlsTest : public test::FolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gf_createDataFolder());
        gf_openLog();
        ui::WindowHandlers handlers;
        // The controls are made while the window is being created; a setting left out of this list
        // gets no window handle.
        handlers.create = [] {
            gf_createCheckBox(LOG, 652);
            gf_createCheckBox(WEEK, 71);
            gf_createEdit(MAX_LIVE, 601, 34, [] {});
            gf_createEdit(MAX_FIT_FL, 566, 24, [] {});
            gf_createEdit(DESTINATION, 217, 50, [] {});
            gf_createButton(g_unblockButton, 323, 70);
        };
        ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
        // Throws away the rectangles collected while the window opened, so a later count covers
        // only the calls of the test.
        ui::headless::takeInvalidated();
    }
    void TearDown() override {
        ui::destroyMainWindow();
        test::FolderTest::TearDown();
    }

    static int countInLog(const std::string& text) {
        const std::string log = test::logText();
        int n = 0;
        // Moves on by a single character after each find, so overlapping occurrences would count
        // as well.
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};

TEST_F(SettingControlsTest, CreationSetsHandlesStatesAndPlaces) {
    EXPECT_NE(LOG.window, nullptr);
    EXPECT_TRUE(ui::isChecked(LOG.controlId)); // LOG defaults to true
    EXPECT_TRUE(ui::isEnabled(LOG.controlId));
    // An edit box starts disabled and empty although its setting already has a value; it is filled
    // by a show call.
    EXPECT_FALSE(ui::isEnabled(MAX_LIVE.controlId));
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "");
    EXPECT_FALSE(ui::isEnabled(g_unblockButton.controlId));
    EXPECT_EQ(ui::text(g_unblockButton.controlId), "Unblock");
    // LEARN_SOFT is missing from the create handler above, so its handle must still be null.
    EXPECT_EQ(LEARN_SOFT.window, nullptr); // not created here
}

TEST_F(SettingControlsTest, AClickForAnotherSettingChangesNothing) {
    // The first argument is the control that was clicked. It belongs to WEEK, so the call for LOG
    // returns false and neither ticks, stores nor saves; even the settings file is not created.
    EXPECT_FALSE(gf_toggleBoolParameter(WEEK.controlId, LOG));
    EXPECT_TRUE(LOG.get());
    EXPECT_TRUE(ui::isChecked(LOG.controlId));
    EXPECT_FALSE(std::filesystem::exists(g_parametersPath));
}

TEST_F(SettingControlsTest, TwoClicksReturnValueBoxAndFileToTheirFirstState) {
    // The load comes first because it leaves a settings file behind, which the last comparison
    // needs as its starting point.
    test::settingsLists().load();
    const std::string first = test::readFile(g_parametersPath);
    EXPECT_TRUE(gf_toggleBoolParameter(LOG.controlId, LOG));
    EXPECT_FALSE(LOG.get());
    EXPECT_FALSE(ui::isChecked(LOG.controlId));
    // The file differs after a single click, so each click saves at once and does not wait for the
    // program to end.
    EXPECT_NE(test::readFile(g_parametersPath), first);
    EXPECT_TRUE(gf_toggleBoolParameter(LOG.controlId, LOG));
    EXPECT_TRUE(LOG.get());
    EXPECT_TRUE(ui::isChecked(LOG.controlId));
    EXPECT_EQ(test::readFile(g_parametersPath), first);
    EXPECT_EQ(countInLog("LOG=false\r\n"), 1);
    EXPECT_EQ(countInLog("LOG=true\r\n"), 2); // the load and the second click
}

TEST_F(SettingControlsTest, SetBoolStoresSavesAndTicks) {
    gf_setBoolParameter(WEEK, true);
    EXPECT_TRUE(WEEK.get());
    EXPECT_TRUE(ui::isChecked(WEEK.controlId));
    // The file already holds the new value, which requires that it is stored before the settings
    // are saved.
    EXPECT_NE(test::readFile(g_parametersPath).find("name=\"WEEK\" value=\"true\""), std::string::npos);
}

TEST_F(SettingControlsTest, ShowWritesTheFormattedValueAndInvalidatesThePanel) {
    const struct {
        float value;
        const char* shown;
    } floats[] = {{24.0f, "24"}, {1.5f, "1.5"}, {0.5f, "0.5"}};
    // Floats are shown without needless zeros: 24.0 becomes "24" and 1.5 stays "1.5".
    for (const auto& c : floats) {
        MAX_FIT_FL.store(c.value);
        gf_showFloatParameter(MAX_FIT_FL);
        EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), c.shown);
    }
    MAX_LIVE.store(-1);
    gf_showIntParameter(MAX_LIVE);
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "-1");
    DESTINATION.store("EHAM");
    gf_showStringParameter(DESTINATION);
    EXPECT_EQ(ui::text(DESTINATION.controlId), "EHAM");
    const auto rects = ui::headless::takeInvalidated();
    // Three floats, one integer and one text make five show calls, and each adds exactly one
    // rectangle.
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects.back(), kParameterPanel);
}

TEST_F(SettingControlsTest, TextThatIsNotUtf8IsLoggedAndTheBoxKeepsItsText) {
    DESTINATION.store("EHAM");
    gf_showStringParameter(DESTINATION);
    // The byte FF occurs nowhere in valid UTF-8, so this text cannot be shown. The box keeps the
    // earlier text instead of becoming empty or half filled.
    DESTINATION.store("EH\xFF");
    gf_showStringParameter(DESTINATION);
    EXPECT_EQ(ui::text(DESTINATION.controlId), "EHAM");
    // Clearing works through the control's number and not through the setting, so it succeeds
    // although the stored text still cannot be shown.
    gf_clearEdit(DESTINATION.controlId);
    EXPECT_EQ(ui::text(DESTINATION.controlId), "");
}

// The load only stores the values: the window shows them once the caller
// asks (the start-up does, see the shell's settings lists).
TEST_F(SettingControlsTest, LoadStoresTheValuesAndShowingThemFillsTheControls) {
    // Written before the load, with values that differ from what the controls show, so a control
    // filled too early would be noticed.
    test::writeFile(g_parametersPath, "<parameters><parameter name=\"LOG\" value=\"false\"/>"
                                      "<parameter name=\"MAX_LIVE\" value=\"25\"/>"
                                      "<parameter name=\"DESTINATION\" value=\"LOWW\"/></parameters>");
    test::settingsLists().load();
    EXPECT_FALSE(LOG.get());
    EXPECT_EQ(MAX_LIVE.get(), 25);
    EXPECT_EQ(DESTINATION.get(), "LOWW");
    // The box still shows the tick from its creation while LOG is already false, and the edit box
    // is still empty.
    EXPECT_TRUE(ui::isChecked(LOG.controlId));
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "");
    // Each control needs its own show call; afterwards value and control agree again.
    gf_showCheckBox(LOG);
    gf_showIntParameter(MAX_LIVE);
    gf_showStringParameter(DESTINATION);
    EXPECT_FALSE(ui::isChecked(LOG.controlId));
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "25");
    EXPECT_EQ(ui::text(DESTINATION.controlId), "LOWW");
}

} // namespace

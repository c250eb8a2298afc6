/*
 * Checks the panel's controls without going through their commands, apart from one click: which
 * controls exist, where they lie, which are usable and what they show. The tests store settings
 * first and then call gf_enableControls, which derives the enabled state and the texts from the
 * values it finds at that moment. A setting stored later shows up only after another call. The
 * last tests cover the time shift, the status counters and which bands of the window a change
 * invalidates.
 */
#include "core/setting_controls.h"
#include "core/settings.h"
#include "platform/ui/backend.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "shell/status_window.h"
#include "shell/window_controls.h"
#include "support/shell_test.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using test::ShellTest;
using Controls = std::initializer_list<const WindowControl*>;

// Leaves out the gf_enableControls call, so a test can look at the untouched window or store its
// settings before the start-up step.
class WindowControlsTest : public ShellTest {};

// One expected control; the kind decides which start state the creation test demands.
struct ControlRow {
    std::uint16_t id;
    enum Kind { checkBox, edit, button } kind;
};

// The 45 controls of the panel.
const std::vector<ControlRow> kControls = {
    {32790, ControlRow::checkBox}, {32788, ControlRow::edit},     {32797, ControlRow::checkBox},
    {32798, ControlRow::checkBox}, {32799, ControlRow::checkBox}, {32800, ControlRow::checkBox},
    {32779, ControlRow::checkBox}, {32771, ControlRow::checkBox}, {32802, ControlRow::checkBox},
    {32778, ControlRow::checkBox}, {32777, ControlRow::checkBox}, {32808, ControlRow::edit},
    {32809, ControlRow::checkBox}, {32810, ControlRow::checkBox}, {32811, ControlRow::checkBox},
    {32773, ControlRow::checkBox}, {32818, ControlRow::edit},     {32819, ControlRow::checkBox},
    {32820, ControlRow::edit},     {32822, ControlRow::checkBox}, {32858, ControlRow::edit},
    {32834, ControlRow::checkBox}, {32833, ControlRow::checkBox}, {32835, ControlRow::checkBox},
    {32861, ControlRow::checkBox}, {32859, ControlRow::edit},     {32828, ControlRow::edit},
    {32829, ControlRow::button},   {32774, ControlRow::edit},     {32862, ControlRow::checkBox},
    {32860, ControlRow::edit},     {32865, ControlRow::edit},     {32821, ControlRow::edit},
    {32840, ControlRow::edit},     {32841, ControlRow::edit},     {32842, ControlRow::edit},
    {32852, ControlRow::checkBox}, {32854, ControlRow::checkBox}, {32851, ControlRow::checkBox},
    {32848, ControlRow::edit},     {32850, ControlRow::checkBox}, {32855, ControlRow::edit},
    {32856, ControlRow::checkBox}, {32838, ControlRow::button},   {32857, ControlRow::button},
};

TEST_F(WindowControlsTest, TheWindowCreatesEveryControlInItsStartState) {
    // Guards the table itself: a row lost in an edit would otherwise just leave its control
    // untested.
    ASSERT_EQ(kControls.size(), 45u);
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.id);
        // Asserted rather than expected, because the state of a control that does not exist says
        // nothing.
        ASSERT_TRUE(ui::hasControl(row.id));
        // Check boxes start usable, boxes and buttons wait for the start-up.
        EXPECT_EQ(ui::isEnabled(row.id), row.kind == ControlRow::checkBox);
        if (row.kind == ControlRow::edit) {
            EXPECT_EQ(ui::text(row.id), "");
        }
    }
    EXPECT_FALSE(ui::hasControl(32853)) << "MAX_FIT is shown through MAX_FIT_FL only";
    EXPECT_EQ(ui::text(32838), "Re-read");
    EXPECT_EQ(ui::text(32857), "Flush static");
    EXPECT_EQ(ui::text(32829), "Unblock");
    // Ticked by the settings' values (defaults here).
    EXPECT_TRUE(ui::isChecked(MSFS_2020.controlId));
    // Together with the ticked box above, this shows that the ticks follow the settings and are
    // not one fixed start value.
    EXPECT_FALSE(ui::isChecked(WEEK.controlId));
}

// At the window's fixed size every control is seen whole: a box that ran
// past the right edge would hide the end of what is typed into it.
TEST_F(WindowControlsTest, EveryControlLiesWithinTheWindow) {
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.id);
        ui::detail::ControlRecord control;
        // Fills the record with the rectangle the window gave the control; without it the
        // comparisons below would test an empty record.
        ASSERT_TRUE(ui::detail::controlState(row.id, control));
        EXPECT_GE(control.rect.left, 0);
        EXPECT_GE(control.rect.top, 0);
        // The right and bottom edges may coincide with the window's size but not pass it.
        EXPECT_LE(control.rect.right, g_statusWindowWidth);
        EXPECT_LE(control.rect.bottom, g_statusWindowHeight);
    }
}

TEST_F(WindowControlsTest, StartUpEnablesTheSettingsBoxes) {
    gf_enableControls();
    for (const WindowControl* control : Controls{
             &RT_PARKTRAFFIC_ONLY, &CUSTOM_MAX_PARK, &AUTO_RANGE, &COLLISION_USER_AIR, &BLOCK_CALLSIGN,
             &MAX_LIVE, &KEEP_SIM_TIME_PAR, &SIM_TIME, &TIME_SHIFT_DAYS, &parking_percentage, &MAX_FIT_FL})
        EXPECT_TRUE(ui::isEnabled(control->controlId)) << control->controlId;
    // These two are exceptions: they stay disabled after the start-up step.
    EXPECT_FALSE(ui::isEnabled(LEARN_SOFT.controlId));
    EXPECT_FALSE(ui::isEnabled(CALLSIGN_2_OBJECTID.controlId));
    EXPECT_EQ(parking_percentage.get(), 30);
    EXPECT_EQ(ui::text(parking_percentage.controlId), "30");
    // A whole number is shown without decimals, while a stored 3.5 appears as "3.5" in the next
    // test.
    EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "24");
}

TEST_F(WindowControlsTest, ParkTrafficOnlyDisablesAndEmptiesTheParkingControls) {
    // A fraction that differs from the default proves that the text shown again at the end comes
    // from the stored value.
    MAX_FIT_FL.store(3.5f);
    RT_PARKTRAFFIC_ONLY.store(true);
    // The value was stored directly, so the box has to be ticked to match; the click below then
    // means off.
    gf_showCheckBox(RT_PARKTRAFFIC_ONLY);
    gf_enableControls();
    const std::uint16_t parking[] = {parking_percentage.controlId, MAX_FIT_FL.controlId,
                                     INITIAL_LOAD_ONLY.controlId,  PARK_SOFT.controlId,
                                     PARK_FAKE.controlId,          WEEK.controlId};
    for (std::uint16_t id : parking)
        EXPECT_FALSE(ui::isEnabled(id)) << id;
    // Only the boxes are emptied. The settings keep 30 and 3.5, which is how the click below can
    // fill the boxes again.
    EXPECT_EQ(ui::text(parking_percentage.controlId), "");
    EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "");

    click(RT_PARKTRAFFIC_ONLY.controlId);
    for (std::uint16_t id : parking)
        EXPECT_TRUE(ui::isEnabled(id)) << id;
    EXPECT_EQ(ui::text(parking_percentage.controlId), "30");
    EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "3.5");
}

TEST_F(WindowControlsTest, AutoRangeChoosesWhichRangeBoxIsUsable) {
    // Exactly one of the two range boxes is usable in either state, and running true before false
    // shows that a repeated call also reverses the earlier choice.
    for (bool autoRange : {true, false}) {
        AUTO_RANGE.store(autoRange);
        gf_enableControls();
        EXPECT_EQ(ui::isEnabled(LATERAL_RANGE.controlId), !autoRange);
        EXPECT_EQ(ui::isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId), autoRange);
    }
}

TEST_F(WindowControlsTest, UnblockIsUsableOnlyWithABlockedCallsign) {
    gf_enableControls();
    EXPECT_FALSE(ui::isEnabled(g_unblockButton.controlId));
    BLOCK_CALLSIGN.store("KLM1234");
    // Storing a callsign does not touch the button by itself; the second call works its state out
    // again.
    gf_enableControls();
    EXPECT_TRUE(ui::isEnabled(g_unblockButton.controlId));
}

// A shift of 0 is shown as an empty box, not as "0", and the boxes stay usable.
TEST_F(WindowControlsTest, ANullTimeShiftLeavesTheBoxesEmpty) {
    gf_enableControls();
    for (const TextBoxIntParameter* box : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS}) {
        EXPECT_EQ(ui::text(box->controlId), "");
        EXPECT_TRUE(ui::isEnabled(box->controlId));
    }
    EXPECT_EQ(g_rtTrafficClient.toffset.load(), 0);
}

TEST_F(WindowControlsTest, AStoredTimeShiftIsAppliedQuietlyAtStartUp) {
    TIME_SHIFT_DAYS.store(1);
    TIME_SHIFT_HOURS.store(2);
    TIME_SHIFT_MINS.store(3);
    gf_enableControls();
    // A day counts as 24 hours and the sum is in minutes: (2 + 24) * 60 + 3 = 1563, the same for
    // traffic and weather.
    const int minutes = (2 + 24) * 60 + 3;
    EXPECT_EQ(g_rtTrafficClient.toffset.load(), minutes);
    EXPECT_EQ(g_rtWeatherClient.toffset.load(), minutes);
    EXPECT_EQ(ui::text(TIME_SHIFT_HOURS.controlId), "2");
    // Applying the stored shift at start-up must leave the message line empty, unlike a change
    // made by the user through SIM_TIME.
    EXPECT_EQ(information(), "");
}

TEST_F(WindowControlsTest, SimTimeOnKeepsTheTimeShiftBoxesDisabled) {
    SIM_TIME.store(true);
    gf_enableControls();
    for (const TextBoxIntParameter* box : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
        EXPECT_FALSE(ui::isEnabled(box->controlId));
    EXPECT_TRUE(ui::isEnabled(SIM_TIME.controlId));
    // Even when the time shift is reported as available, SIM_TIME has precedence and the boxes
    // stay disabled.
    gf_timeShiftControls(true);
    EXPECT_FALSE(ui::isEnabled(TIME_SHIFT_MINS.controlId));
}

TEST_F(WindowControlsTest, AnAccountWithoutTimeShiftDisablesTheTimeControls) {
    gf_enableControls();
    // Drops the rectangles invalidated by the start-up, so the search below sees those of
    // gf_timeShiftControls.
    ui::headless::takeInvalidated();
    gf_timeShiftControls(false);
    for (const WindowControl* control :
         Controls{&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS, &SIM_TIME, &KEEP_SIM_TIME_PAR})
        EXPECT_FALSE(ui::isEnabled(control->controlId));
    EXPECT_EQ(g_statusWindow.timeShiftAvailable.load(), 0);
    const auto invalidated = ui::headless::takeInvalidated();
    // Searches instead of comparing the whole list, because disabling the controls may invalidate
    // other rectangles too.
    EXPECT_NE(std::find(invalidated.begin(), invalidated.end(), gf_bandRect(StatusBand::status)),
              invalidated.end());
}

// Each comparison is with a complete list, so a change must invalidate its own band and nothing
// else: the third count going from 2 to 4 touches the parking band, the first going from 3 to 5
// the status band.
TEST_F(WindowControlsTest, UnchangedCountsInvalidateNothing) {
    gf_showStatusCounters(3, 1, 2);
    ui::headless::takeInvalidated();
    gf_showStatusCounters(3, 1, 2);
    EXPECT_TRUE(ui::headless::takeInvalidated().empty());
    gf_showStatusCounters(3, 1, 4);
    EXPECT_EQ(ui::headless::takeInvalidated(), std::vector<ui::Rect>{gf_bandRect(StatusBand::parking)});
    gf_showStatusCounters(5, 1, 4);
    EXPECT_EQ(ui::headless::takeInvalidated(), std::vector<ui::Rect>{gf_bandRect(StatusBand::status)});
}

TEST_F(WindowControlsTest, ClearingTheTimeShiftSavesZerosAndLeavesTheBoxes) {
    TIME_SHIFT_DAYS.store(3);
    ui::setText(TIME_SHIFT_DAYS.controlId, "3");
    gf_clearTimeShift();
    EXPECT_EQ(TIME_SHIFT_DAYS.get(), 0);
    EXPECT_EQ(saved("TIME_SHIFT_DAYS"), "0");
    // The box keeps its old text on purpose of this check: clearing resets the setting and the
    // file, and the caller has to refresh the display.
    EXPECT_EQ(ui::text(TIME_SHIFT_DAYS.controlId), "3");
}

} // namespace

/*
 * Tests what the status window paints for a given state, without a real screen. Each test sets
 * values in g_statusWindow, the settings or the message line, lets the headless window paint into
 * a list of operations, and looks for fills at fixed points and for texts by their exact wording,
 * colour or place. A painted list is a snapshot, so every change of state needs a new paint before
 * it can be checked. The last tests cover the writers, which mark a band for repainting only when
 * its value changes, and the reset at a restart.
 */
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "platform/ui/headless.h"
#include "shell/status_window.h"
#include "support/headless_window.h"
#include "support/test_folders.h"
#include "traffic/parking/park_airport_choice.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using ui::headless::PaintOp;
using namespace colours;

// The state under test is global, so SetUp brings it to a known start for each test and opens a
// window with the real paint function.
class StatusWindowTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        // The window's values as a restart leaves them, no park airport
        // (its texts go with it), and the livery count a start shows before
        // the scan.
        gf_resetStatusWindow();
        gf_leaveParkAirport();
        // The reset keeps the livery count, so the count of an earlier test would survive without
        // this line.
        g_statusWindow.liveryCount.store(-1);
        ui::WindowHandlers handlers;
        // The control is made while the window is being created. The label test needs it to exist,
        // since it disables the control and expects the label to turn grey.
        handlers.create = [] { gf_createCheckBox(LIGHT_AIRCRAFT, 323); };
        handlers.paint = [](ui::Painter& painter) { gf_paintStatusWindow(painter); };
        ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
        // Opening the window may already have marked areas for repainting. Taking them out here
        // leaves only those caused by the test itself.
        ui::headless::takeInvalidated();
    }
    void TearDown() override {
        ui::destroyMainWindow();
        test::FolderTest::TearDown();
    }

    // The one text op with this text; fails the test when there is not
    // exactly one.
    static std::optional<PaintOp> textOp(const std::vector<PaintOp>& ops, std::string_view text) {
        // Whole texts are compared, so a wrong number or padding counts as not found. A text
        // painted twice fails as well, because its colour or place would then be ambiguous.
        const auto found = ui::headless::textsEqual(ops, text);
        EXPECT_EQ(found.size(), 1u) << text;
        return found.size() == 1 ? std::optional(found[0]) : std::nullopt;
    }
    static ui::Colour textColour(const std::vector<PaintOp>& ops, std::string_view text) {
        const auto op = textOp(ops, text);
        // Without a match the test has already failed in textOp; this value only lets the
        // remaining checks go on.
        return op ? op->colour : 0xFFFFFFFF;
    }
    static bool hasText(const std::vector<PaintOp>& ops, std::string_view text) {
        return !ui::headless::textsEqual(ops, text).empty();
    }
    // Text ops whose top edge lies in the band.
    static int textsInBand(const std::vector<PaintOp>& ops, StatusBand band) {
        // The top edge belongs to the band and the bottom edge does not, so a text exactly on a
        // border counts once, for the lower band. The kind is tested first, so only text
        // operations have their first point read.
        const ui::Rect r = gf_bandRect(band);
        int n = 0;
        for (const auto& op : ops)
            n += op.kind == PaintOp::Kind::text && op.points[0].y >= r.top && op.points[0].y < r.bottom;
        return n;
    }
    // The file flag is set before the airport, and name and publisher are filled in either way. A
    // test with a failed file can thus show that they are held back and not just empty.
    static void setParkAirport(bool fileOk) {
        g_statusWindow.airportFileOk = fileOk;
        gf_setStatusParkAirport("EHAM", "EHAM");
        gf_setStatusText(&StatusWindowState::parkAirportName, "Schiphol", StatusBand::parking);
        gf_setStatusText(&StatusWindowState::parkAirportPublisher, "stock", StatusBand::parking);
    }
};

TEST_F(StatusWindowTest, StartStatePaintsTheBandsAndTheIdleTexts) {
    const auto ops = ui::headless::paint();
    // The point 411,100 lies in the simulator light and 439,100 in the service light; the other
    // points lie in the backgrounds of the bands. Before any contact the first light is red and
    // the second black, which means that the service has not been asked yet.
    const struct {
        int x, y;
        ui::Colour colour;
    } fills[] = {{200, 10, black},  {200, 50, black}, {860, 130, lightBlue}, {860, 420, black},
                 {860, 465, green}, {411, 100, red},  {439, 100, black}};
    for (const auto& f : fills)
        EXPECT_EQ(ui::headless::fillColourAt(ops, f.x, f.y), f.colour) << f.x << "," << f.y;
    EXPECT_EQ(textColour(ops, "Version 10.7.1"), green);
    EXPECT_EQ(textOp(ops, "ORVL")->points[0], (ui::Point{390, 7}));
    EXPECT_EQ(textColour(ops, "MSFS 2020 mode"), green);
    // The livery count of -1 from SetUp is painted as dots in red, not as a number.
    EXPECT_EQ(textColour(ops, "# liveries: ..."), red);
    EXPECT_EQ(textColour(ops, "# simaddon: ..."), yellow);
    EXPECT_EQ(textColour(ops, "# thirdp: ..."), yellow);
    EXPECT_FALSE(hasText(ops, "Weather"));
    EXPECT_EQ(textsInBand(ops, StatusBand::parking), 0);
    EXPECT_EQ(textsInBand(ops, StatusBand::message), 0);
}

// One state of the simulator link with the colours expected for it: the light and the aircraft
// title are separate, since an unknown model changes only the title.
struct SimLightCase {
    bool connected, running;
    const char* title;
    bool modelKnown;
    ui::Colour light, titleColour;
};

class SimLightTest : public StatusWindowTest, public ::testing::WithParamInterface<SimLightCase> {};

TEST_P(SimLightTest, LightAndTextsFollowTheSimulatorState) {
    const auto& c = GetParam();
    g_statusWindow.simConnected = c.connected;
    g_statusWindow.flightRunning = c.running;
    g_statusWindow.userModelKnown = c.modelKnown;
    gf_setStatusText(&StatusWindowState::userAircraftTitle, c.title, StatusBand::status);
    // The simulator is named MSFS 2024 while the settings say 2020, so the two sources can be told
    // apart in the painted text.
    gf_setStatusText(&StatusWindowState::simulatorText, "MSFS 2024", StatusBand::status);
    gf_setStatusText(&StatusWindowState::userStand, "GATE 7", StatusBand::status);
    const auto ops = ui::headless::paint();
    EXPECT_EQ(ui::headless::fillColourAt(ops, 411, 100), c.light);
    // Only a connected simulator is shown by its own name, with the stand. Otherwise the mode from
    // the settings is painted, even though the simulator text is filled in.
    if (c.connected) {
        EXPECT_EQ(textColour(ops, "MSFS 2024, user stand GATE 7"), c.light);
        EXPECT_EQ(textColour(ops, c.title), c.titleColour);
    } else {
        EXPECT_TRUE(hasText(ops, "MSFS 2020 mode"));
    }
}

// Red without a connection, yellow when connected, green only when a flight runs and the title is
// not empty. The third row has a running flight with an empty title and stays yellow; the last has
// everything but a known model, so the light is green and the title yellow.
INSTANTIATE_TEST_SUITE_P(States, SimLightTest,
                         ::testing::Values(SimLightCase{false, false, "A320", true, red, red},
                                           SimLightCase{true, false, "A320", true, yellow, yellow},
                                           SimLightCase{true, true, "", true, yellow, yellow},
                                           SimLightCase{true, true, "A320", true, green, green},
                                           SimLightCase{true, true, "A320", false, green, yellow}));

// The expected colours are optional: an empty one means that the text must not be painted at all,
// which differs from being painted in another colour.
struct LampCase {
    std::uint32_t weather, traffic;
    int qnh;
    const char* qnhText; // nullptr: not drawn
    std::optional<ui::Colour> weatherColour, trafficColour;
};

class LampTest : public StatusWindowTest, public ::testing::WithParamInterface<LampCase> {};

TEST_P(LampTest, LampsAndServiceValuesFollowTheReaders) {
    const auto& c = GetParam();
    // These two values together turn the service light green. They are the same in every row, so
    // the rows differ only in the lamps and the pressure.
    g_statusWindow.serviceNotYet = 0;
    g_statusWindow.rtConnected = 1;
    g_statusWindow.weatherLamp = c.weather;
    g_statusWindow.trafficLamp = c.traffic;
    g_statusWindow.qnh = c.qnh;
    g_statusWindow.liveCount = 5;
    const auto ops = ui::headless::paint();
    EXPECT_EQ(ui::headless::fillColourAt(ops, 439, 100), green);
    // The pressure needs a value other than zero and a weather lamp that is shown. The third row
    // fails the first condition, and the fourth, with 1013 but lamp value 3, fails the second. The
    // number is four wide, so a zero would read "qnh:    0".
    if (c.qnhText)
        EXPECT_EQ(textColour(ops, c.qnhText), green);
    else
        EXPECT_FALSE(hasText(ops, "qnh: 1013") || hasText(ops, "qnh:    0"));
    if (c.weatherColour)
        EXPECT_EQ(textColour(ops, "Weather"), *c.weatherColour);
    else
        EXPECT_FALSE(hasText(ops, "Weather"));
    if (c.trafficColour) {
        EXPECT_EQ(textColour(ops, "Traffic"), *c.trafficColour);
        // The live count appears and disappears with the Traffic text. It is three wide, so 5 gets
        // two extra spaces.
        EXPECT_TRUE(hasText(ops, "live:   5"));
    } else {
        EXPECT_FALSE(hasText(ops, "Traffic") || hasText(ops, "live:   5"));
    }
}

// Lamp value 1 paints green, 2 yellow, and 3 leaves the text out. The last two rows give 3 to one
// reader at a time, which shows that the readers do not hide each other.
INSTANTIATE_TEST_SUITE_P(Lamps, LampTest,
                         ::testing::Values(LampCase{1, 1, 1013, "qnh: 1013", green, green},
                                           LampCase{2, 2, 1013, "qnh: 1013", yellow, yellow},
                                           LampCase{1, 3, 0, nullptr, green, std::nullopt},
                                           LampCase{3, 1, 1013, nullptr, std::nullopt, green}));

// A reader whose requests get no answer (the service cannot be reached):
// the RT light is red at once and that reader's text yellow, though the
// lamps still hold what the last answers said.
struct UnansweredCase {
    std::uint8_t weatherUnanswered, trafficUnanswered;
    ui::Colour light, weather, traffic;
};

class UnansweredTest : public StatusWindowTest, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(UnansweredTest, AServiceThatStopsAnsweringShowsAsAFailure) {
    const auto& c = GetParam();
    g_statusWindow.serviceNotYet = 0;
    g_statusWindow.rtConnected = 1;
    // Both lamps say that all is well, so any red or yellow below comes from the unanswered counts
    // alone.
    g_statusWindow.weatherLamp = g_lampOk;
    g_statusWindow.trafficLamp = g_lampOk;
    g_statusWindow.weatherUnanswered = c.weatherUnanswered;
    g_statusWindow.trafficUnanswered = c.trafficUnanswered;
    const auto ops = ui::headless::paint();
    EXPECT_EQ(ui::headless::fillColourAt(ops, 439, 100), c.light);
    EXPECT_EQ(textColour(ops, "Weather"), c.weather);
    EXPECT_EQ(textColour(ops, "Traffic"), c.traffic);
    // The counts are global, so they go back to zero for the tests that follow.
    g_statusWindow.weatherUnanswered = 0;
    g_statusWindow.trafficUnanswered = 0;
}

// One unanswered request of either reader is enough for a red light, but only the text of that
// reader turns yellow. In the second row traffic fails and Weather stays green.
INSTANTIATE_TEST_SUITE_P(Readers, UnansweredTest,
                         ::testing::Values(UnansweredCase{0, 0, green, green, green},
                                           UnansweredCase{0, 1, red, green, yellow},
                                           UnansweredCase{1, 0, red, yellow, green},
                                           UnansweredCase{1, 1, red, yellow, yellow}));

TEST_F(StatusWindowTest, ServiceRefusedShowsARedLightAndNoServiceTexts) {
    // The service has been asked, but the connection flag is still as the reset left it. That is
    // the difference between this red light and the black one of the start state.
    g_statusWindow.serviceNotYet = 0;
    gf_setStatusText(&StatusWindowState::serviceText, "RT standard license, 3 days left", StatusBand::status);
    const auto ops = ui::headless::paint();
    EXPECT_EQ(ui::headless::fillColourAt(ops, 439, 100), red);
    EXPECT_FALSE(hasText(ops, "RT standard license, 3 days left"));
}

TEST_F(StatusWindowTest, LiveryCountShowsOnlyAPositiveNumber) {
    // Zero is treated like -1, so a scan that found nothing does not show as a finished count.
    for (std::int64_t count : {-1, 0}) {
        g_statusWindow.liveryCount = count;
        EXPECT_EQ(textColour(ui::headless::paint(), "# liveries: ..."), red);
    }
    g_statusWindow.liveryCount = 1;
    EXPECT_EQ(textColour(ui::headless::paint(), "# liveries: 1"), green);
}

TEST_F(StatusWindowTest, ParkingBandWithoutAParkAirportStaysEmpty) {
    // A value that would otherwise be painted is set on purpose: without a park airport the band
    // must ignore it.
    g_statusWindow.maxPark = 10;
    EXPECT_EQ(textsInBand(ui::headless::paint(), StatusBand::parking), 0);
}

TEST_F(StatusWindowTest, ParkAirportWhoseFileFailedShowsOnlyItsLabelInYellow) {
    setParkAirport(false);
    const auto ops = ui::headless::paint();
    // Exactly one text is allowed, so the name and publisher stored by the helper must not be
    // painted.
    EXPECT_EQ(textsInBand(ops, StatusBand::parking), 1);
    EXPECT_EQ(textColour(ops, "EHAM"), yellow);
}

TEST_F(StatusWindowTest, ParkingBandShowsTheStatisticsOfALoadedAirport) {
    // The test paints three times from one state that grows: first without a limit for parked
    // aircraft, then with one, then with the setting for park traffic only.
    setParkAirport(true);
    StatusWindowState& w = g_statusWindow;
    w.handmadeFile = 1;
    w.trafficWeek = 23;
    w.standCount = 140;
    w.parkedLive = 4;
    w.avgFitLive = 2.5f;
    gf_setStatusText(&StatusWindowState::reservedStand, "D7", StatusBand::parking);
    const auto noMaxPark = ui::headless::paint();
    EXPECT_EQ(textColour(noMaxPark, "EHAM"), green);
    EXPECT_TRUE(hasText(noMaxPark, " Schiphol, stock (h), wk=23"));
    // A reserved stand is red until it is marked as valid, which the second paint does.
    EXPECT_EQ(textColour(noMaxPark, "reserved stand: D7"), red);
    EXPECT_TRUE(hasText(noMaxPark, "# stands: 140"));
    EXPECT_TRUE(hasText(noMaxPark, "parked live:   4"));
    EXPECT_TRUE(hasText(noMaxPark, "average fit: 2.5"));
    EXPECT_TRUE(hasText(noMaxPark, "no max park live"));
    // The line for static aircraft belongs to the maximum, so without one it is missing and not
    // shown as zero.
    EXPECT_FALSE(hasText(noMaxPark, "parked static:   0"));

    w.maxPark = 60;
    w.maxParkPercent = 30;
    w.parkedStatic = 37;
    // The static average is 3 while the live one stays 2.5. Equal values would give two identical
    // texts, and textOp below accepts only one. The whole number is painted as "3", without a
    // decimal.
    w.avgFitStatic = 3.0f;
    w.reservedStandValid = 1;
    const auto withMaxPark = ui::headless::paint();
    EXPECT_TRUE(hasText(withMaxPark, "max park:  60 (=30 %)"));
    EXPECT_TRUE(hasText(withMaxPark, "parked static:  37"));
    EXPECT_EQ(textOp(withMaxPark, "average fit: 3")->points[0], (ui::Point{571, 427}));
    EXPECT_EQ(textColour(withMaxPark, "reserved stand: D7"), green);

    // With this setting the maximum text goes even though its value is still 60. The setting is
    // global and is put back after the paint.
    RT_PARKTRAFFIC_ONLY.store(true);
    const auto parkOnly = ui::headless::paint();
    EXPECT_FALSE(hasText(parkOnly, "max park:  60 (=30 %)"));
    RT_PARKTRAFFIC_ONLY.store(false);
}

// Zero takes the plural as well. The search compares whole texts, so "day" is not found inside
// "days" and the opposite label can be ruled out.
TEST_F(StatusWindowTest, TimeShiftLabelsTakeThePluralSUnlessOne) {
    const struct {
        int days;
        const char* label;
    } cases[] = {{0, "days"}, {1, "day"}, {2, "days"}};
    for (const auto& c : cases) {
        TIME_SHIFT_DAYS.store(c.days);
        const auto ops = ui::headless::paint();
        EXPECT_TRUE(hasText(ops, c.label)) << c.days;
        EXPECT_FALSE(hasText(ops, c.days == 1 ? "days" : "day")) << c.days;
    }
}

TEST_F(StatusWindowTest, LabelColoursFollowSettingsAndControls) {
    auto ops = ui::headless::paint();
    EXPECT_EQ(textColour(ops, "generic max park:"), grey);
    EXPECT_EQ(textColour(ops, "Light aircraft"), black);
    EXPECT_EQ(textColour(ops, "Fake"), black);
    EXPECT_EQ(textColour(ops, "Scan for liveries"), yellow);

    // All the changes are made before one paint, so each label has to take its colour from its own
    // source: a setting, the state of a control or a value of the window. The maximum label goes
    // from grey to yellow once it has a value, and the others turn grey.
    CUSTOM_MAX_PARK.store(50);
    RT_PARKTRAFFIC_ONLY.store(true);
    INITIAL_LOAD_ONLY.store(true);
    // This disables the control itself and not its setting, and the painted label has to follow.
    ui::enable(LIGHT_AIRCRAFT.controlId, false);
    g_statusWindow.timeShiftAvailable = 0;
    ops = ui::headless::paint();
    EXPECT_EQ(textColour(ops, "generic max park:"), yellow);
    EXPECT_EQ(textColour(ops, "Light aircraft"), grey);
    EXPECT_EQ(textColour(ops, "Fake"), grey);
    EXPECT_EQ(textColour(ops, "ILO"), grey);
    EXPECT_EQ(textColour(ops, "Time shift:"), grey);
}

TEST_F(StatusWindowTest, MessageBandShowsInformationOnGreenAndErrorsOnRed) {
    gf_showMessage("The new MAX_LIVE is 20", false);
    auto ops = ui::headless::paint();
    EXPECT_EQ(ui::headless::fillColourAt(ops, 860, 465), green);
    EXPECT_EQ(textColour(ops, "The new MAX_LIVE is 20"), yellow);
    EXPECT_EQ(textOp(ops, "The new MAX_LIVE is 20")->points[0], (ui::Point{3, 455}));

    // There is one message line, so the error replaces the information text and the background
    // changes with it.
    gf_showError("899: no license file");
    ops = ui::headless::paint();
    EXPECT_EQ(ui::headless::fillColourAt(ops, 860, 465), red);
    EXPECT_EQ(textColour(ops, "899: no license file"), yellow);
    EXPECT_FALSE(hasText(ops, "The new MAX_LIVE is 20"));
}

TEST_F(StatusWindowTest, WritersInvalidateTheirBandOnlyWhenTheValueChanged) {
    // Every write is made twice with the same value, and only the first may mark its band. Six
    // calls thus give three rectangles, in the order of the calls: status for the live count, then
    // parking for the quality text and parking again for the airport.
    gf_setStatusValue(g_statusWindow.liveCount, 5, StatusBand::status);
    gf_setStatusValue(g_statusWindow.liveCount, 5, StatusBand::status);
    gf_setStatusText(&StatusWindowState::qualityText, "61/48", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::qualityText, "61/48", StatusBand::parking);
    gf_setStatusParkAirport("EHAM", "EHAM");
    gf_setStatusParkAirport("EHAM", "EHAM");
    EXPECT_EQ(ui::headless::takeInvalidated(),
              (std::vector<ui::Rect>{gf_bandRect(StatusBand::status), gf_bandRect(StatusBand::parking),
                                     gf_bandRect(StatusBand::parking)}));
}

TEST_F(StatusWindowTest, RestartResetsTheRunsValuesAndKeepsTheCounts) {
    // Values from a run are mixed with values that must survive it, so a reset that clears too
    // much fails just as one that clears too little.
    StatusWindowState& w = g_statusWindow;
    w.simConnected = 1;
    w.qnh = 1013;
    w.trafficLamp = g_lampOk;
    w.avgFitLive = 2.0f;
    w.liveryCount = 900;
    w.serviceNotYet = 0;
    gf_setStatusText(&StatusWindowState::serviceText, "RT", StatusBand::status);
    gf_setStatusText(&StatusWindowState::selectedObjectText, "KLM12: 512", StatusBand::parameters);
    gf_showError("E");
    gf_resetStatusWindow();
    EXPECT_EQ(w.simConnected.load(), 0);
    EXPECT_EQ(w.qnh.load(), 0);
    EXPECT_EQ(w.trafficLamp.load(), g_lampStopped);
    // The average goes back to -1 and not to 0, so "no average" stays different from an average of
    // zero.
    EXPECT_EQ(w.avgFitLive.load(), -1.0f);
    EXPECT_EQ(w.serviceNotYet.load(), 1);
    // The liveries remain loaded across a restart, so their count has to stay.
    EXPECT_EQ(w.liveryCount.load(), 900);
    EXPECT_EQ(gf_statusText(&StatusWindowState::serviceText), "");
    // The selected object belongs to the parameters band and is kept, while the service text in
    // the status band is emptied.
    EXPECT_EQ(gf_statusText(&StatusWindowState::selectedObjectText), "KLM12: 512");
    EXPECT_EQ(textsInBand(ui::headless::paint(), StatusBand::message), 0);
}

} // namespace

/*
 * Types text into the edit boxes with enter() and checks what comes of it: the parsed and limited
 * setting, the text the box shows afterwards, the message line, the settings file and the request
 * flags raised for other parts of the program. Taking a request with gf_takeRequest also clears
 * it, so a later check sees only what was raised since. Several boxes behave differently once a
 * park airport is loaded, which the tests choose through g_parkAirportLoaded. The install path
 * tests add a folder tree of their own and look at the exit that a new path requests.
 */
#include "airport_data/park_airport_load.h"
#include "core/airports.h"
#include "core/folders.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "platform/ui/ui.h"
#include "shell/edit_boxes.h"
#include "shell/time_shift.h"
#include "shell/window_controls.h"
#include "support/shell_test.h"
#include "traffic/live_limit.h"
#include "traffic/parking/park_airport.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test::ShellTest;

class EditBoxesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gf_enableControls();
        gf_showIntParameter(LATERAL_RANGE);
        ui::enable(LATERAL_RANGE.controlId, true);
        ui::enable(DESTINATION.controlId, true);
    }
};

// One integer box: what is typed, what is stored and shown, what the
// message line says and whether the file holds the value.
struct IntCase {
    TextBoxIntParameter* setting;
    std::int32_t before;
    std::string typed;
    // Expected both in the setting and as the text of the box, also after input that was refused.
    std::int32_t stored;
    std::string message;
    bool savedToFile;
};

// Numbers are limited to the setting's bounds (150 becomes 100, -5 becomes 2), and an empty box
// gives a fallback: 40 for the range, 0 for the parking percentage. Parsing skips leading blanks
// and stops at the first character that is no digit, so "  12abc" is 12. Text without a leading
// number, or with one too large for 32 bits, keeps the old value.
const IntCase kIntCases[] = {
    {&LATERAL_RANGE, 40, "150", 100, "The new LATERAL_RANGE is 100", true},
    {&LATERAL_RANGE, 100, "100", 100, "Same LATERAL_RANGE value 100, no changes made", false},
    {&LATERAL_RANGE, 40, "  12abc", 12, "The new LATERAL_RANGE is 12", true},
    {&LATERAL_RANGE, 40, "abc", 40, "invalid input: abc", false},
    {&LATERAL_RANGE, 12, "", 40, "The new LATERAL_RANGE is 40", true},
    {&LATERAL_RANGE, 40, "99999999999", 40, "", false},
    {&LATERAL_RANGE, 40, "-5", 2, "The new LATERAL_RANGE is 2", true},
    {&LATERAL_RANGE, 40,
     "\xff"
     "50",
     40, "", false}, // no UTF-16 for it: unchanged
    // The parking renewal that follows announces itself.
    {&parking_percentage, 30, "", 0, "ORVL will respond in 15 seconds ...", false},
    {&parking_percentage, 30, "45", 45, "ORVL will respond in 15 seconds ...", false},
    {&MAX_LIVE, -1, "+250", 250, "The new MAX_LIVE is 250", true},
};

TEST_F(EditBoxesTest, IntegerBoxesParseClampAndSave) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.setting->name + " typed \"" + c.typed + "\"");
        c.setting->store(c.before);
        ui::enable(c.setting->controlId, true);
        // With the file gone before each entry, a saved value can only come from the entry under
        // test.
        std::filesystem::remove(g_parametersPath);
        enter(c.setting->controlId, c.typed);
        EXPECT_EQ(c.setting->get(), c.stored);
        EXPECT_EQ(ui::text(c.setting->controlId), std::to_string(c.stored));
        EXPECT_EQ(information(), c.message);
        EXPECT_EQ(saved(c.setting->name).has_value(), c.savedToFile);
    }
}

// The table above expects an empty message line for this input, so the log is where the overflow
// is looked for.
TEST_F(EditBoxesTest, ANumberOutsideThirtyTwoBitsIsAnErrorLineOfTheLog) {
    enter(LATERAL_RANGE.controlId, "99999999999");
    EXPECT_NE(test::logText().find("===> procesTbInt exception stoi, h=99999999999 "), std::string::npos);
}

TEST_F(EditBoxesTest, ANewLateralRangeSetsTheWorkingRanges) {
    enter(LATERAL_RANGE.controlId, "150");
    EXPECT_EQ(g_rangeNm.load(), 100.0);
    // The working range uses the limited value, not the typed one: 100 * 1852 + 10000 = 195200.
    EXPECT_EQ(g_rangeMetres.load(), 195200);
    EXPECT_TRUE(g_parkingChanged.load());
}

// Without a park airport the typed number also becomes the saved limit. With one loaded the saved
// limit stays at 50 and the parking is marked as changed instead. Trimming the live aircraft is
// requested both times.
TEST_F(EditBoxesTest, MaxLiveWithoutAParkAirportBecomesTheLimitAndTrims) {
    enter(MAX_LIVE.controlId, "50");
    EXPECT_EQ(g_savedMaxLive.load(), 50);
    EXPECT_FALSE(g_parkingChanged.load());
    EXPECT_TRUE(gf_takeRequest(g_trimLiveRequest));

    g_parkAirportLoaded.store(true);
    enter(MAX_LIVE.controlId, "60");
    EXPECT_EQ(g_savedMaxLive.load(), 50) << "the park airport's parking keeps the limit";
    EXPECT_TRUE(g_parkingChanged.load());
    EXPECT_TRUE(gf_takeRequest(g_trimLiveRequest));
}

// Only a step to a greater depth drops the cache, since a key without a match so far may find one
// in a deeper search. Going from 2 to 1 leaves it alone; going from 1 to 3 clears it.
TEST_F(EditBoxesTest, ADeeperMatchingSearchClearsTheUnmatchedKeys) {
    ui::enable(MATCHING_DEPTH.controlId, true);
    MATCHING_DEPTH.store(2);
    enter(MATCHING_DEPTH.controlId, "1");
    EXPECT_FALSE(gf_takeRequest(g_clearMatchCache));
    enter(MATCHING_DEPTH.controlId, "3");
    EXPECT_TRUE(gf_takeRequest(g_clearMatchCache));
}

struct MaxFitCase {
    std::string typed;
    // Counts half hours from zero, so the hours shown are (maxFit + 1) / 2: 6 stands for 3.5
    // hours, 0 for 0.5 and 47 for 24.
    std::int32_t maxFit;
    std::string shown;
};

TEST_F(EditBoxesTest, MaxFitHoursBecomeHalfHours) {
    g_parkAirportLoaded.store(true);
    ui::enable(MAX_FIT_FL.controlId, true);
    // 3.3 hours move up to the half hour 3.5, and 0.2 and 30 end at the limits 0.5 and 24. An
    // empty box means the full 24 hours.
    const MaxFitCase cases[] = {{"3.3", 6, "3.5"}, {"0.2", 0, "0.5"}, {"30", 47, "24"}, {"", 47, "24"}};
    for (const MaxFitCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // 7 hours is none of the expected texts, so the box must have been rewritten by this
        // entry.
        MAX_FIT_FL.store(7.0f);
        enter(MAX_FIT_FL.controlId, c.typed);
        EXPECT_EQ(MAX_FIT.get(), c.maxFit);
        EXPECT_EQ(saved("MAX_FIT"), std::to_string(c.maxFit));
        EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), c.shown);
        EXPECT_TRUE(gf_takeRequest(g_renewParkingRequest));
    }
    EXPECT_EQ(information(), "ORVL will respond in 15 seconds ...");
}

// The standard conversions from text accept "nan" and "inf" as floating-point values, so parsing
// without an error is not enough to let a value through. 1e99 is beyond the range of a float.
// After each of them the setting and the box are at the full 24 hours.
TEST_F(EditBoxesTest, MaxFitRejectsTextThatIsNoNumberOfHours) {
    g_parkAirportLoaded.store(true);
    ui::enable(MAX_FIT_FL.controlId, true);
    for (const char* typed : {"abc", "nan", "inf", "1e99"}) {
        SCOPED_TRACE(typed);
        enter(MAX_FIT_FL.controlId, typed);
        EXPECT_EQ(MAX_FIT.get(), 47);
        EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "24");
    }
    EXPECT_NE(test::logText().find("procesTbFloat exception"), std::string::npos);
    // None of the four refused entries may have asked for new parking; one request among them
    // would still be pending here.
    EXPECT_FALSE(gf_takeRequest(g_renewParkingRequest));
}

// With no park airport loaded the entry is not processed: the setting keeps its value and the box
// keeps the typed text, not even rounded to 3.5.
TEST_F(EditBoxesTest, MaxFitWaitsForAParkAirport) {
    ui::enable(MAX_FIT_FL.controlId, true);
    enter(MAX_FIT_FL.controlId, "3.3");
    EXPECT_EQ(MAX_FIT.get(), 47);
    EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "3.3");
}

// 30 days are cut to 28, which is 28 * 1440 = 40320 minutes. The traffic and the weather client
// must get the same offset, or the two would show different times.
TEST_F(EditBoxesTest, TimeShiftBoxesShiftBothClients) {
    enter(TIME_SHIFT_DAYS.controlId, "30");
    EXPECT_EQ(TIME_SHIFT_DAYS.get(), 28);
    EXPECT_EQ(saved("TIME_SHIFT_DAYS"), "28");
    EXPECT_EQ(g_rtTrafficClient.toffset.load(), 28 * 1440);
    EXPECT_EQ(g_rtWeatherClient.toffset.load(), 28 * 1440);
    EXPECT_TRUE(g_timeShiftOn.load());
    EXPECT_EQ(information(), "Time shifted 40320 minutes");
    EXPECT_TRUE(gf_takeRequest(g_timeShiftRemovalRequest));
}

TEST_F(EditBoxesTest, ALongShiftIsLimitedToFourWeeks) {
    // 50000 minutes exceed the 40320 of four weeks. The limited total is then split over the three
    // settings, which gives 28 days, 0 hours and 0 minutes.
    gf_applyTimeShift(50000, false);
    EXPECT_NE(test::logText().find("Time shifting is limited to 4 weeks"), std::string::npos);
    EXPECT_EQ(TIME_SHIFT_DAYS.get(), 28);
    EXPECT_EQ(TIME_SHIFT_HOURS.get(), 0);
    EXPECT_EQ(TIME_SHIFT_MINS.get(), 0);
    EXPECT_EQ(g_rtTrafficClient.toffset.load(), 40320);
}

TEST_F(EditBoxesTest, TheShiftMessageCountsMinutes) {
    enter(TIME_SHIFT_MINS.controlId, "1");
    EXPECT_EQ(information(), "Time shifted 1 minute");
    enter(TIME_SHIFT_MINS.controlId, "0");
    EXPECT_EQ(information(), "Time shift = 0");
    EXPECT_FALSE(g_timeShiftOn.load());
    // A shift of zero leaves the three boxes blank instead of showing "0".
    for (const TextBoxIntParameter* box : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
        EXPECT_EQ(ui::text(box->controlId), "");
}

// With true as second argument the boxes are still filled, 90 minutes becoming 1 hour and 30
// minutes, but no message appears and no removal is requested. A shift of zero is the exception:
// it is announced even then, still without a removal request.
TEST_F(EditBoxesTest, TheQuietShiftShowsNothingButANullShift) {
    gf_applyTimeShift(90, true);
    EXPECT_EQ(information(), "");
    EXPECT_EQ(ui::text(TIME_SHIFT_HOURS.controlId), "1");
    EXPECT_EQ(ui::text(TIME_SHIFT_MINS.controlId), "30");
    EXPECT_FALSE(gf_takeRequest(g_timeShiftRemovalRequest));
    gf_applyTimeShift(0, true);
    EXPECT_EQ(information(), "Time shift = 0");
    EXPECT_FALSE(gf_takeRequest(g_timeShiftRemovalRequest));
}

TEST_F(EditBoxesTest, BlockingACallsign) {
    // Three characters are too few. The refused text is wiped from the box and nothing is
    // requested.
    enter(BLOCK_CALLSIGN.controlId, "abc");
    EXPECT_EQ(information(), "callsign \"abc\" is not valid");
    EXPECT_EQ(ui::text(BLOCK_CALLSIGN.controlId), "");
    EXPECT_FALSE(gf_takeRequest(g_blockRequest));

    enter(BLOCK_CALLSIGN.controlId, "klm1234");
    EXPECT_EQ(BLOCK_CALLSIGN.get(), "KLM1234");
    EXPECT_EQ(saved("BLOCK_CALLSIGN"), "KLM1234");
    EXPECT_EQ(ui::text(BLOCK_CALLSIGN.controlId), "KLM1234");
    EXPECT_TRUE(ui::isEnabled(g_unblockButton.controlId));
    EXPECT_EQ(information(), "live aircraft with callsign \"KLM1234\" will be blocked");
    EXPECT_TRUE(gf_takeRequest(g_blockRequest));

    // The stored callsign is in upper case, so the same one typed again is recognised and raises
    // no second request.
    enter(BLOCK_CALLSIGN.controlId, "KLM1234");
    EXPECT_EQ(information(), "callsign \"KLM1234\" was already set ...");
    EXPECT_FALSE(gf_takeRequest(g_blockRequest));

    // Emptying the box lifts the block: the message names the callsign that was blocked until now,
    // the file gets an empty value, the unblock button goes grey, and a request is raised just as
    // for a new block.
    enter(BLOCK_CALLSIGN.controlId, "");
    EXPECT_EQ(information(), "no more blocking of live aircraft \"KLM1234\"");
    EXPECT_EQ(saved("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(ui::isEnabled(g_unblockButton.controlId));
    EXPECT_TRUE(gf_takeRequest(g_blockRequest));
}

struct TypedLengthCase {
    std::uint16_t controlId;
    const char* typed;
    const char* message;
};

// Lengths count the characters typed, however many bytes each takes.
TEST_F(EditBoxesTest, LengthsCountCharactersNotBytes) {
    // The cases put a callsign at 4 to 8 characters and a destination at exactly 4. Three
    // characters of three bytes each are refused although they fill 9 bytes, while a four-byte
    // character in front of EHA counts as one and passes the length check. A destination that
    // passes is then reported as unknown, which tells the two checks apart. Some literals are
    // split because a hex escape takes in each hex digit that follows, so B or E right after it
    // would become part of the escape.
    const TypedLengthCase cases[] = {
        {BLOCK_CALLSIGN.controlId,
         "\xc3\x85"
         "BC",
         "callsign \"\xc3\x85"
         "BC\" is not valid"},
        {BLOCK_CALLSIGN.controlId,
         "\xc3\x85"
         "BCD",
         "live aircraft with callsign \"\xc3\x85"
         "BCD\" will be blocked"},
        {BLOCK_CALLSIGN.controlId, "KLM1234\xc3\xa9",
         "live aircraft with callsign \"KLM1234\xc3\xa9\" will be blocked"},
        {BLOCK_CALLSIGN.controlId, "KLM12345\xc3\xa9", "callsign \"KLM12345\xc3\xa9\" is not valid"},
        {BLOCK_CALLSIGN.controlId, "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
         "callsign \"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\" is not valid"},
        {DESTINATION.controlId, "\xc3\x89HAM", "destination \"\xc3\x89HAM\" is unknown ..."},
        {DESTINATION.controlId, "\xc3\x89HA", "destination \"\xc3\x89HA\" is not valid"},
        {DESTINATION.controlId,
         "\xf0\x9f\x9b\xab"
         "EHA",
         "destination \"\xf0\x9f\x9b\xab"
         "EHA\" is unknown ..."},
    };
    for (const TypedLengthCase& c : cases) {
        SCOPED_TRACE(c.typed);
        enter(c.controlId, c.typed);
        EXPECT_EQ(information(), c.message);
    }
}

// The length is checked first, then the upper-case text is looked up in g_airports, and only a
// known airport is stored, saved and requested. The re-read button is disabled while a destination
// is set and enabled again when it is emptied.
TEST_F(EditBoxesTest, ADestinationMustBeAKnownAirport) {
    g_airports.push_back({"EHAM", "AMS", 52.31, 4.76, -11.0});
    enter(DESTINATION.controlId, "EHA");
    EXPECT_EQ(information(), "destination \"EHA\" is not valid");
    enter(DESTINATION.controlId, "zzzz");
    EXPECT_EQ(information(), "destination \"ZZZZ\" is unknown ...");
    // Covers both refused entries above: neither may leave a request behind.
    EXPECT_FALSE(gf_takeRequest(g_destinationRequest));

    ui::enable(g_reReadButton.controlId, true);
    enter(DESTINATION.controlId, "eham");
    EXPECT_EQ(DESTINATION.get(), "EHAM");
    EXPECT_EQ(saved("DESTINATION"), "EHAM");
    EXPECT_EQ(information(), "New destination: EHAM");
    EXPECT_TRUE(gf_takeRequest(g_destinationRequest));
    EXPECT_FALSE(ui::isEnabled(g_reReadButton.controlId));

    enter(DESTINATION.controlId, "EHAM");
    EXPECT_EQ(information(), "destination \"EHAM\" was already set ...");

    enter(DESTINATION.controlId, "");
    EXPECT_EQ(DESTINATION.get(), "");
    EXPECT_EQ(saved("DESTINATION"), "EHAM") << "an emptied destination is not saved";
    EXPECT_EQ(information(), "destination set to empty");
    EXPECT_TRUE(ui::isEnabled(g_reReadButton.controlId));
}

// The typed callsign serves a single lookup: it is kept in the setting in upper case but not
// written to the file, and an empty box clears it without asking for a lookup.
TEST_F(EditBoxesTest, ATypedCallsignIsLookedUpInUpperCase) {
    ui::enable(CALLSIGN_2_OBJECTID.controlId, true);
    enter(CALLSIGN_2_OBJECTID.controlId, "dlh4ab");
    EXPECT_EQ(CALLSIGN_2_OBJECTID.get(), "DLH4AB");
    EXPECT_EQ(ui::text(CALLSIGN_2_OBJECTID.controlId), "DLH4AB");
    EXPECT_TRUE(gf_takeRequest(g_callsignLookupRequest));
    EXPECT_FALSE(saved("CALLSIGN_2_OBJECTID"));
    enter(CALLSIGN_2_OBJECTID.controlId, "");
    EXPECT_EQ(CALLSIGN_2_OBJECTID.get(), "");
    EXPECT_FALSE(gf_takeRequest(g_callsignLookupRequest));
}

struct AnnouncementCase {
    std::uint32_t seconds;
    std::string message;
};

// The wait is 15 - seconds % 15, so it runs from 15 down to 1 and is never 0: second 14 gives 1,
// second 15 gives 15 again.
TEST_F(EditBoxesTest, TheParkingAnnouncementCountsToTheNextQuarterMinute) {
    const AnnouncementCase cases[] = {{0, "ORVL will respond in 15 seconds ..."},
                                      {14, "ORVL will respond in 1 second ..."},
                                      {15, "ORVL will respond in 15 seconds ..."}};
    for (const AnnouncementCase& c : cases) {
        g_seconds.store(c.seconds);
        gf_announceParkingChange();
        EXPECT_EQ(information(), c.message);
        EXPECT_TRUE(gf_takeRequest(g_renewParkingRequest));
    }
    EXPECT_FALSE(g_parkingChanged.load()) << "no park airport is loaded";
    // With parking loaded only once at the start, a change is still marked in g_parkingChanged,
    // but no renewal is requested and so none is announced.
    INITIAL_LOAD_ONLY.store(true);
    g_parkAirportLoaded.store(true);
    gf_announceParkingChange();
    EXPECT_EQ(information(), "");
    EXPECT_TRUE(g_parkingChanged.load());
    EXPECT_FALSE(gf_takeRequest(g_renewParkingRequest));
}

// Builds Packages/Community below the test's own root folder, so that the path checks run against
// real directories.
class InstallPathTest : public EditBoxesTest {
protected:
    void SetUp() override {
        EditBoxesTest::SetUp();
        packages = folders.root() / "Packages";
        std::filesystem::create_directories(packages / "Community");
        ui::enable(ALL_INSTALL_PATH.controlId, true);
    }
    std::filesystem::path packages;
};

// Either the Community folder or the folder that holds it may be typed; the setting always
// receives the holding folder. The new path takes effect through a restart, requested with a delay
// of 3.
TEST_F(InstallPathTest, TheCommunityFolderStoresItsParent) {
    enter(ALL_INSTALL_PATH.controlId, (packages / "Community").string());
    EXPECT_EQ(MSFS_INSTALL_PATH.get(), packages.string());
    EXPECT_EQ(saved("MSFS_INSTALL_PATH"), packages.string());
    EXPECT_EQ(information(), "Community path found, ORVL will restart ...");
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::restartIpp);
    EXPECT_EQ(request->delay, 3u);
}

// MSFS_2020 decides which of the two path settings is written; the other one must stay untouched.
TEST_F(InstallPathTest, ThePackagesFolderIsStoredAsTyped) {
    MSFS_2020.store(false);
    enter(ALL_INSTALL_PATH.controlId, packages.string());
    EXPECT_EQ(MSFS_2024_INSTALL_PATH.get(), packages.string());
    EXPECT_TRUE(MSFS_INSTALL_PATH.empty());
    EXPECT_TRUE(exitRequest());
}

TEST_F(InstallPathTest, PathsThatLeadToNoCommunityFolderAreReported) {
    const std::filesystem::path other = folders.root() / "Other";
    std::filesystem::create_directories(other);
    // A plain file whose name merely begins with Community must not make its folder pass as a
    // packages folder.
    test::writeFile(other / "Community.old", "x");
    struct Case {
        std::string typed;
        std::string message;
    };
    const Case cases[] = {
        {(folders.root() / "missing").string(),
         "This install path does not exist: " + (folders.root() / "missing").string()},
        {other.string(), "This path exists but is not a path to Community ..."},
        {(other / "Community.old").string(), "This path exists but is not a path to Community ..."},
    };
    // The run goes on with the path it has: the box shows that one again.
    ALL_INSTALL_PATH.store("/games/msfs_2020/packages");
    for (const Case& c : cases) {
        enter(ALL_INSTALL_PATH.controlId, c.typed);
        EXPECT_EQ(information(), c.message);
        EXPECT_EQ(ui::text(ALL_INSTALL_PATH.controlId), "/games/msfs_2020/packages");
    }
    EXPECT_TRUE(MSFS_INSTALL_PATH.empty());
    EXPECT_FALSE(exitRequest());
}

// Clearing the path empties the setting and its entry in the file but, unlike a new valid path,
// asks for no restart.
TEST_F(InstallPathTest, AnEmptyPathClearsTheSetting) {
    gf_setStringParameter(MSFS_INSTALL_PATH, "/old/path");
    enter(ALL_INSTALL_PATH.controlId, "");
    EXPECT_TRUE(MSFS_INSTALL_PATH.empty());
    EXPECT_EQ(saved("MSFS_INSTALL_PATH"), "");
    EXPECT_FALSE(exitRequest());
}

} // namespace

/*
 * Checks a complete load of the park airport, from fetching or opening the file to what the rest
 * of the program reads afterwards. A source under archive/stock comes from the test download
 * server, one under airports is read in place; the learned file is then merged in, and stands,
 * settings, quality factors, elevation, controls and log are compared. These results are global,
 * so tests store other values first to show that the load really sets them. Later tests cover
 * loads that fail, by a returned text or by an exception.
 */
#include "airport_data/park_airport_load.h"

#include "airport_data/airport_file.h"
#include "airport_data/airport_locator.h"
#include "core/exceptions.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "platform/ui/ui.h"
#include "support/park_airport_test.h"
#include "support/process_limits.h"
#include "traffic/parking/park_airport.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using ParkAirportLoadTest = test::ParkAirportTest;

// With the platform's separators, as the program joins its folders.
const fs::path g_stockLearned = fs::path("airports/learned2024/stock/EHAM.xml").make_preferred();

// Compares the hours as text, such as "14,15,16", so a failure shows the half hours and not a bit
// pattern. Callsigns are not compared; tests that need them check them separately.
void lf_expectOption(const StandOption& option, std::uint32_t number, const char* airline, std::uint32_t day,
                     const char* hours, bool open, bool soft) {
    EXPECT_EQ(option.number, number);
    EXPECT_EQ(option.airline, airline);
    EXPECT_EQ(option.day, day);
    EXPECT_EQ(gf_bitsetToHours(option.hours), hours);
    EXPECT_EQ(option.open, open ? 1 : 0);
    EXPECT_EQ(option.soft, soft ? 1 : 0);
}

// The stock file from the download server merged with its learned file.
class StockAndLearnedTest : public test::ParkAirportTest {
protected:
    // The server file and the learned file must both exist before load(). The stored settings are
    // chosen to differ from the outcome or to be recognised in it: the range 40 has to come back,
    // the 12 and the 30 have to be replaced, and the changed flag has to be cleared.
    void SetUp() override {
        ParkAirportTest::SetUp();
        server.put("MSFS/archive/stock/EHAM.xml", test::readFile(test::airportFixture("stock_EHAM.xml")));
        test::writeFile(g_stockLearned, test::readFile(test::airportFixture("learned_EHAM.xml")));
        g_manualLateralRange.store(40);
        MAX_LIVE.store(12);
        parking_percentage.store(30);
        g_parkingChanged.store(true);
    }
    // A member of the derived fixture is built after the base and destroyed before it, so the
    // folders it serves from exist for its whole life.
    test::DownloadServer server{folders.root() / "server"};
};

// Follows one merge through all its results. A1 to A5 come from the stock file and M1 is added
// from the learned file, while the learned entries for a second A5, for M2, M3 and the unknown ZZ9
// are refused, each with its own log line.
TEST_F(StockAndLearnedTest, MergeGivesTheExpectedStandsOptionsSettingsAndFactors) {
    ASSERT_EQ(load("archive/stock/EHAM.xml"), "");
    EXPECT_TRUE(fs::exists("airports/park_airport.xml"));

    std::vector<std::string> ids;
    for (const Stand& s : g_stands)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5", "M1"}));
    // Stand numbers start at 1 and follow the list order, so M1 at index 5 has number 6.
    for (std::uint32_t i = 0; i < g_stands.size(); ++i)
        EXPECT_EQ(g_stands[i].number, i + 1);

    const Stand& a1 = *stand("A1");
    // The radius is kept in nautical miles; times 1852 it gives metres, and 45 metres is about
    // 0.0243 miles. The product is rounded, hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(a1.radius * 1852.0, 45.0);
    EXPECT_EQ(a1.radiusChange, 1);
    ASSERT_EQ(a1.options.size(), 3u); // the Monday 16,17 repeat was dropped
    // Options are numbered from 1 without a gap, also after a repeat has been dropped: the "30,31"
    // option is number 3.
    lf_expectOption(a1.options[0], 1, "KLM", 1, "14,15,16", false, false);
    lf_expectOption(a1.options[1], 2, "KLM", 3, "14,15,16", true, false);
    lf_expectOption(a1.options[2], 3, "KLM", 1, "30,31", true, false);
    EXPECT_EQ(a1.options[2].callsign2, "KLM1251");
    EXPECT_EQ(a1.neighbours, std::vector<std::uint32_t>{2});

    EXPECT_EQ(stand("A2")->cargo, 1);
    EXPECT_EQ(stand("A2")->cargoChange, 1);
    EXPECT_DOUBLE_EQ(stand("A3")->radius * 1852.0, 24.0); // radius_change without a radius
    EXPECT_EQ(stand("A3")->radiusChange, 0);

    const Stand& a4 = *stand("A4");
    ASSERT_EQ(a4.options.size(), 3u); // both repeats dropped, the soft TRA added
    lf_expectOption(a4.options[2], 3, "TRA", 2, "20", true, true);

    const Stand& m1 = *stand("M1");
    EXPECT_EQ(m1.manual, 1);
    EXPECT_EQ(m1.ramp, 1);
    // The heading is kept in radians, so a half turn is compared with pi.
    EXPECT_DOUBLE_EQ(m1.heading, g_pi);
    ASSERT_EQ(m1.options.size(), 1u);
    lf_expectOption(m1.options[0], 1, "KLC", 5, "10,11", true, false);

    // Settings carried by the learned file.
    EXPECT_FALSE(LEARN_SOFT.get());
    EXPECT_EQ(MAX_LIVE.get(), -1);      // absent: no limit
    EXPECT_EQ(LATERAL_RANGE.get(), 40); // AUTO_RANGE false puts the hand-chosen range back
    EXPECT_EQ(g_rangeNm.load(), 40.0);
    EXPECT_FALSE(g_autoRangeAtAirport.load());
    EXPECT_TRUE(PARK_FAKE.get());
    EXPECT_TRUE(WEEK.get());
    EXPECT_FALSE(PARK_SOFT.get());
    EXPECT_EQ(parking_percentage.get(), 100); // 150 clamped
    EXPECT_TRUE(INITIAL_LOAD_ONLY.get());
    EXPECT_EQ(MAX_FIT.get(), 20); // from MAX_FIT_WEEK
    // Twenty half hours give (20 + 1) / 2 = 10.5 hours, which binary floating point holds exactly,
    // so an exact comparison is right.
    EXPECT_EQ(MAX_FIT_FL.get(), 10.5f);
    EXPECT_TRUE(RT_PARKTRAFFIC_ONLY.get());
    // The controls must follow the loaded settings, or the user would see values that are not in
    // force.
    EXPECT_TRUE(ui::isChecked(WEEK.controlId));
    EXPECT_FALSE(ui::isChecked(LEARN_SOFT.controlId));
    EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "10.5");
    EXPECT_EQ(ui::text(parking_percentage.controlId), "100");
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "-1");
    EXPECT_TRUE(ui::isEnabled(LATERAL_RANGE.controlId));

    // Factors recomputed from the merged stands: 32 real, 11 soft.
    EXPECT_EQ(gf_realQuality(quality), 32);
    EXPECT_EQ(gf_softQuality(quality), 11);

    // What the rest of the program reads.
    EXPECT_EQ(summary.name, "Amsterdam Schiphol");
    EXPECT_EQ(summary.publisher, "stock");
    EXPECT_EQ(summary.altitude, -11);
    EXPECT_EQ(g_parkAirportElevation.load(), -11.0);
    // The elevation can be zero or negative, as the -11 here, so a separate flag tells that it has
    // been set.
    EXPECT_TRUE(g_rtTrafficClient.parkElevationValid.load());
    EXPECT_EQ(g_rtTrafficClient.parkElevation.load(), -11.0);
    EXPECT_EQ(g_rtTrafficWeek.load(), 44u);
    EXPECT_TRUE(g_parkAirportLoaded.load());
    // SetUp stored true, so this shows that a finished load clears the flag.
    EXPECT_FALSE(g_parkingChanged.load());
    EXPECT_FALSE(g_apfHandmade.load());
    EXPECT_EQ(g_statusWindow.standCount.load(), 6u);
    EXPECT_EQ(gf_statusText(&StatusWindowState::qualityText), "32/11");
    EXPECT_EQ(gf_statusText(&StatusWindowState::parkAirportPublisher), "stock");
    EXPECT_TRUE(ui::isEnabled(g_flushStaticButton.controlId));

    // The log tells the story of the merge.
    const fs::path learned = fs::path(g_stockLearned);
    EXPECT_TRUE(test::logHas("Read from learned airport file: \"" + learned.string() + "\""));
    EXPECT_TRUE(test::logHas("===> manually created standid A5 already exists in " + learned.string()));
    EXPECT_TRUE(
        test::logHas("===> manually created standid M2 misses correct attributes in " + learned.string()));
    EXPECT_TRUE(
        test::logHas("===> manually created standid M3 misses correct attributes in " + learned.string()));
    EXPECT_TRUE(test::logHas("learned stand ZZ9 in " + learned.string() + " not found?"));
    EXPECT_TRUE(test::logHas("MAX_FIT                 : 20 (max number of half hours, is 10.5 hrs decimal)"));
    EXPECT_TRUE(test::logHas("parking_percentage      : 100"));
    EXPECT_TRUE(test::logHas("Airport file read from \"archive/stock/EHAM.xml\" for Amsterdam Schiphol"));
    EXPECT_TRUE(test::logHas("quality factor          : 32/11"));
    EXPECT_TRUE(test::logHas("altitude                : -11 ft"));
    EXPECT_TRUE(test::logHas("RT traffic week         : 44"));
}

// Saving and loading must reach a fixed point, or learned data would drift a little with each
// session. The test saves, loads, compares the stands field by field, and then wants the second
// save to be byte for byte the first.
TEST_F(StockAndLearnedTest, LearnedRoundTripIsStable) {
    ASSERT_EQ(load("archive/stock/EHAM.xml"), "");
    // Save what was learned the way the traffic manager does, load again:
    // the same stands come back and a second save is the same file.
    ASSERT_TRUE(gf_saveAirportFile(test::learnedRecord(g_stands, summary), g_stockLearned, true));
    const std::string first = test::readFile(g_stockLearned);
    // A copy, because the next load fills g_stands anew.
    const std::vector<Stand> before = g_stands;

    ASSERT_EQ(load("archive/stock/EHAM.xml"), "");
    ASSERT_EQ(g_stands.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(g_stands[i].id, before[i].id);
        // Compared exactly, unlike the metre values above: a radius that is written and read back
        // must not change in its last digits.
        EXPECT_EQ(g_stands[i].radius, before[i].radius);
        EXPECT_EQ(g_stands[i].cargo, before[i].cargo);
        EXPECT_EQ(g_stands[i].manual, before[i].manual);
        EXPECT_EQ(g_stands[i].radiusChange, before[i].radiusChange);
        EXPECT_EQ(g_stands[i].cargoChange, before[i].cargoChange);
        // An assertion that stops the test, because the loop below indexes both lists by the
        // length of the old one.
        ASSERT_EQ(g_stands[i].options.size(), before[i].options.size()) << before[i].id;
        for (std::size_t j = 0; j < before[i].options.size(); ++j) {
            EXPECT_EQ(g_stands[i].options[j].hours, before[i].options[j].hours);
            EXPECT_EQ(g_stands[i].options[j].number, before[i].options[j].number);
            EXPECT_EQ(g_stands[i].options[j].callsign2, before[i].options[j].callsign2);
        }
    }
    ASSERT_TRUE(gf_saveAirportFile(test::learnedRecord(g_stands, summary), g_stockLearned, true));
    EXPECT_EQ(test::readFile(g_stockLearned), first);
}

// The server has no KJFK file. The caller gets the bare text, and only the log adds which file it
// was. The stand added beforehand must be gone, so a failed download does not leave the stands of
// an earlier airport in place.
TEST_F(ParkAirportLoadTest, AFailedDownloadReturnsItsOwnText) {
    test::DownloadServer server{folders.root() / "server"};
    lf_appendStand("OLD", {}, StandPosition{}, 10.0, false, false, false);
    EXPECT_EQ(gf_readApf("archive/stock/KJFK.xml", summary, quality, gf_apfLoadFrame()),
              "error downloading from on line");
    EXPECT_TRUE(g_stands.empty());
    EXPECT_TRUE(
        test::logHas("airport file \"archive/stock/KJFK.xml\" not loaded: error downloading from on line"));
}

// The server runs only to prove that it is not asked: its request list has to stay empty. A file
// in my_thirdparty2024 is matched with the learned folder named after its publisher, one in
// my_simaddon2024 with the simaddon folder.
TEST_F(ParkAirportLoadTest, LocalFilesAreReadInPlaceWithTheirPublishersLearnedFile) {
    test::DownloadServer server{folders.root() / "server"};
    test::writeFile(
        "airports/my_thirdparty2024/EHAM.xml",
        test::airportFile(test::parameter("publisher", "Some Publisher") + test::parameter("altitude", "5"),
                          "<parkpos id=\"T1\" latitude=\"52.3\" longitude=\"4.7\" radius=\"20\" />\n"));
    test::writeFile(
        "airports/learned2024/thirdparty/Some Publisher/EHAM.xml",
        test::airportFile(
            test::parameter("parking_percentage", "45"),
            "<parkpos id=\"T1\"><opt airl=\"KLM\" type=\"B738\" day=\"2\" hh=\"3\"/></parkpos>\n"));
    ASSERT_EQ(gf_findAirportFile("EHAM"), "airports/my_thirdparty2024/EHAM.xml");
    ASSERT_EQ(load("airports/my_thirdparty2024/EHAM.xml"), "");
    ASSERT_EQ(g_stands.size(), 1u);
    EXPECT_EQ(g_stands[0].options.size(), 1u);
    EXPECT_EQ(parking_percentage.get(), 45);
    EXPECT_TRUE(server.requests().records().empty());

    test::writeFile(
        "airports/my_simaddon2024/LFPG.xml",
        test::airportFile(test::parameter("publisher", "simaddon") + test::parameter("altitude", "392"),
                          "<parkpos id=\"S1\" latitude=\"49.0\" longitude=\"2.5\" radius=\"20\" />\n"));
    test::writeFile("airports/learned2024/simaddon/LFPG.xml",
                    test::airportFile("", "<parkpos id=\"S1\" cargo_change=\"true\" cargo=\"true\" />\n"));
    ASSERT_EQ(load("airports/my_simaddon2024/LFPG.xml"), "");
    EXPECT_EQ(g_stands[0].cargoChange, 1);
    EXPECT_EQ(g_parkAirportElevation.load(), 392.0);
    // The first load left 45 here, so 30 shows that a learned file without the parameter resets it
    // instead of keeping the value of the previous airport.
    EXPECT_EQ(parking_percentage.get(), 30); // the learned file carries none
}

TEST_F(ParkAirportLoadTest, WithoutALearnedFileTheFilesOwnFactorsStand) {
    test::writeFile(
        "airports/my_simaddon2024/EHAM.xml",
        test::airportFile(test::parameter("altitude", "1"),
                          "<parkpos id=\"S1\" latitude=\"49.0\" longitude=\"2.5\" radius=\"20\" />\n"));
    // A value other than the default, so that the 30 below can only come from the load.
    parking_percentage.store(70);
    ASSERT_EQ(load("airports/my_simaddon2024/EHAM.xml"), "");
    // The file brings no factors of its own and there is no merge to compute them, so the status
    // shows blanks instead of "0/0" and the percentage control is disabled.
    EXPECT_EQ(quality, g_noQuality);
    EXPECT_EQ(gf_statusText(&StatusWindowState::qualityText), "  ");
    EXPECT_EQ(parking_percentage.get(), 30);
    EXPECT_FALSE(ui::isEnabled(parking_percentage.controlId));
    EXPECT_EQ(ui::text(parking_percentage.controlId), "30");
    EXPECT_TRUE(test::logHas("parking_percentage      : 30%"));
    // The airport file has no airport_name, so the line ends directly after "for ".
    EXPECT_TRUE(test::logHas("Airport file read from \"airports/my_simaddon2024/EHAM.xml\" for \r\n"));
}

// A text returned by load() does not always mean that nothing was loaded: here it reports the
// empty list, yet the loaded flag and the elevation are set as after a normal load.
TEST_F(ParkAirportLoadTest, AFileWithoutStandsStillCompletesTheLoad) {
    test::writeFile("airports/my_simaddon2024/EHAM.xml",
                    test::airportFile(test::parameter("altitude", "1"), ""));
    g_parkAirportLoaded.store(false);
    EXPECT_EQ(load("airports/my_simaddon2024/EHAM.xml"), "no stands found");
    EXPECT_TRUE(g_parkAirportLoaded.load());
    EXPECT_TRUE(g_rtTrafficClient.parkElevationValid.load());
}

// No airport file is written here, so the text has to come from the check of the name and not from
// a failed open.
TEST_F(ParkAirportLoadTest, NoParkAirportNoLoad) {
    g_parkAirportName.clear();
    EXPECT_EQ(load("airports/my_simaddon2024/EHAM.xml"), "gf_readApf, no park airport set");
}

// A bad file and the way it is reported. Either result holds the start of the returned text, or it
// is empty and userError holds the full text of the exception.
struct BadFileCase {
    const char* name;
    std::string text;
    const char* result; // empty: a user error is raised
    const char* userError;
    const char* logLine;
};

// Errors in the content, a missing altitude or a repeated id, are raised as user errors; a missing
// meta block or broken XML comes back as a text. Both ways must leave the stand list empty, the
// loaded flag false and a log line that names the file.
TEST_F(ParkAirportLoadTest, BadFilesLeaveNoStandsAndSayWhy) {
    const std::string source = "airports/my_thirdparty2024/EHAM.xml";
    const BadFileCase cases[] = {
        {"no altitude", test::airportFile("", "<parkpos id=\"A\" />\n"), "",
         "65: Parameter altitude not found", "not loaded: 65: Parameter altitude not found"},
        {"repeated id",
         test::airportFile(test::parameter("altitude", "1"),
                           "<parkpos id=\"A\" />\n<parkpos id=\"B\" />\n<parkpos id=\"A\" />\n"),
         "", "94: Parking position A appears more than once?", "not loaded: 94: Parking position A appears"},
        {"no meta",
         "<parameters>" + test::parameter("altitude", "1") +
             "</parameters><parkpositions><parkpos id=\"A\"/></parkpositions>",
         "airports/my_thirdparty2024/EHAM.xml but refused to load, copyright problem", "",
         "meta data incorrect?"},
        {"not XML", test::metaBlock() + "<parameters><parameter name=\"altitude\" value=\"1\"></parameters>",
         "airports/my_thirdparty2024/EHAM.xml could not be loaded: ", "", "not loaded: "},
    };
    for (const BadFileCase& c : cases) {
        test::writeFile(source, c.text);
        // The flag and a leftover stand are set again for each case, so that the checks at the end
        // of the loop cannot pass on the state left by the case before.
        g_parkAirportLoaded.store(false);
        lf_appendStand("LEFTOVER", {}, StandPosition{}, 10.0, false, false, false);
        if (*c.result) {
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix. The text after it, such as the details of the XML error, is left open.
            EXPECT_EQ(load(source).rfind(c.result, 0), 0u) << c.name;
        } else {
            try {
                // Reaching the next line means that nothing was thrown, which is the failure here.
                // An exception of another type is not caught and ends the whole test.
                load(source);
                ADD_FAILURE() << c.name << ": no user error";
            } catch (const orv::UserErrorException& e) {
                EXPECT_STREQ(e.what(), c.userError) << c.name;
            }
        }
        EXPECT_TRUE(g_stands.empty()) << c.name;
        EXPECT_FALSE(g_parkAirportLoaded.load()) << c.name;
        EXPECT_TRUE(test::logHas(c.logLine)) << c.name;
        EXPECT_TRUE(test::logHas("===> airport file \"" + source + "\" not loaded: ")) << c.name;
    }
}

} // namespace

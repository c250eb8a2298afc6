/*
 * Checks what loading an airport file does when a learned file belongs to it: which stands and
 * settings are taken over, which are refused, and what the log and the controls show. SetUp writes
 * an airport file with two stands, a test puts a learned file in place and then calls load(), and
 * the outcome is read from the global stand list, the settings and the log. The learned file has
 * to be there before load(). Settings keep their values between loads, so tests store a telling
 * value first. The last test calls the merge helpers directly, without loading.
 */
#include "airport_data/learned_file.h"

#include "airport_data/learned_settings.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "platform/ui/ui.h"
#include "sim_link/user_aircraft.h"
#include "support/park_airport_test.h"
#include "support/process_limits.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// With the platform's separators, as the program joins its folders.
const fs::path g_learned = fs::path("airports/learned2024/simaddon/EHAM.xml").make_preferred();
// The publisher "simaddon" in this file goes with the simaddon folder in g_learned; that pair is
// how load() comes to the learned file.
const std::string g_source = "airports/my_simaddon2024/EHAM.xml";

// An airport file of two stands, A and B, each with one Monday option.
class LearnedFileTest : public test::ParkAirportTest {
protected:
    void SetUp() override {
        ParkAirportTest::SetUp();
        test::writeFile(
            g_source,
            test::airportFile(
                test::parameter("airport_name", "Schiphol") + test::parameter("publisher", "simaddon") +
                    test::parameter("altitude", "-11"),
                R"(<parkpos id="A" latitude="52.30" longitude="4.76" radius="30"><opt airl="KLM" type="B738" day="1" hh="1"/></parkpos>
<parkpos id="B" latitude="52.31" longitude="4.76" radius="30"><opt airl="KLM" type="B738" day="1" hh="2"/></parkpos>
)"));
    }
    void learned(const std::string& parameters, const std::string& parkpositions) {
        test::writeFile(g_learned, test::airportFile(parameters, parkpositions));
    }
};

// The parameter counts by being present: "false" still makes the file handmade, and the log
// repeats the value as written. H1 and H2 take the place of A and B and are numbered from 1 in
// file order.
TEST_F(LearnedFileTest, AHandmadeFileReplacesTheStandsWhateverItsValue) {
    learned(test::parameter("airport_name", "Schiphol") + test::parameter("handmade", "false"),
            "<parkpos id=\"H1\" latitude=\"52.3\" longitude=\"4.7\" radius=\"25\" />\n"
            "<parkpos id=\"H2\" latitude=\"52.4\" longitude=\"4.7\" radius=\"25\" />\n");
    ASSERT_EQ(load(g_source), "");
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_EQ(g_stands[0].id, "H1");
    EXPECT_EQ(g_stands[1].number, 2u);
    EXPECT_TRUE(g_apfHandmade.load());
    EXPECT_EQ(g_statusWindow.handmadeFile.load(), 1);
    const std::string log = test::logText();
    const auto overruled = log.find("A handmade airport file overruled the archived file!");
    const auto readFrom = log.find("Airport file read from \"" + g_learned.string() + "\" for Schiphol");
    ASSERT_NE(overruled, std::string::npos);
    ASSERT_NE(readFrom, std::string::npos);
    EXPECT_LT(overruled, readFrom);
    EXPECT_TRUE(test::logHas("handmade                : false"));
}

// The first H1 is good by itself but is not kept either. The refusal does not fail the load, which
// returns an empty text and goes on with A and B.
TEST_F(LearnedFileTest, AHandmadeFileWithARepeatedIdIsRefusedWhole) {
    learned(test::parameter("airport_name", "Schiphol") + test::parameter("handmade", "true"),
            "<parkpos id=\"H1\" latitude=\"52.3\" longitude=\"4.7\" radius=\"25\" />\n"
            "<parkpos id=\"H1\" latitude=\"52.4\" longitude=\"4.7\" radius=\"25\" />\n");
    ASSERT_EQ(load(g_source), "");
    ASSERT_EQ(g_stands.size(), 2u); // the airport file's own stands
    EXPECT_EQ(g_stands[0].id, "A");
    EXPECT_FALSE(g_apfHandmade.load());
    EXPECT_TRUE(test::logHas("exception in lf_readLearned: 94: Parking position H1 appears more than once?"));
    EXPECT_TRUE(test::logHas("===> learned file " + g_learned.string() + " refused: 94:"));
    // The message line is guarded by its own mutex, so the error text is read under the lock.
    std::lock_guard lock(g_messageLine.mutex);
    EXPECT_EQ(g_messageLine.error, "94: Parking position H1 appears more than once?");
}

// The unreadable file stays where it is and its content replaces the older EHAM0.xml, so only the
// latest bad file is kept as a copy.
TEST_F(LearnedFileTest, AnUnreadableFileIsKeptAsItsZeroCopy) {
    test::writeFile(g_learned, "<parameters><unclosed>");
    test::writeFile("airports/learned2024/simaddon/EHAM0.xml", "older copy");
    ASSERT_EQ(load(g_source), "");
    EXPECT_EQ(test::readFile(g_learned), "<parameters><unclosed>");
    EXPECT_EQ(test::readFile("airports/learned2024/simaddon/EHAM0.xml"), "<parameters><unclosed>");
    EXPECT_TRUE(test::logHas(g_learned.string() + " found, but could not be loaded, saved as *.0.xml: "));
    EXPECT_EQ(g_stands.size(), 2u);
}

TEST_F(LearnedFileTest, AFileWithoutMetaIsKeptAndIgnored) {
    // Written without learned(), because test::airportFile would supply the meta block. The rest
    // is well formed and carries a setting and a radius change, so a merge that went ahead would
    // show.
    test::writeFile(g_learned, "<parameters>" + test::parameter("WEEK", "true") +
                                   "</parameters><parkpositions><parkpos id=\"A\" radius_change=\"true\" "
                                   "radius=\"99\"/></parkpositions>");
    WEEK.store(false);
    ASSERT_EQ(load(g_source), "");
    EXPECT_TRUE(fs::exists("airports/learned2024/simaddon/EHAM0.xml"));
    EXPECT_FALSE(WEEK.get());
    EXPECT_EQ(g_stands[0].radiusChange, 0);
    EXPECT_TRUE(test::logHas("===> meta data incorrect?"));
}

TEST_F(LearnedFileTest, ADifferentAirportNameIsAWarningOnly) {
    learned(test::parameter("airport_name", "Other"),
            "<parkpos id=\"A\" cargo_change=\"true\" cargo=\"1\" />\n");
    ASSERT_EQ(load(g_source), "");
    EXPECT_TRUE(test::logHas("Warning: learned file airport name: \"Other\" differs from archived file "
                             "airport name: \"Schiphol\""));
    EXPECT_EQ(g_stands[0].cargoChange, 1);
}

// The first N1 is accepted with a negative latitude near the origin, N2 at the mirrored positive
// latitude is not. The second N1 has a good position and fails on its id alone, which leaves A, B
// and one manual stand.
TEST_F(LearnedFileTest, ManualStandsNeedAPositionAwayFromTheOriginAndARadius) {
    learned(test::parameter("airport_name", "Schiphol"),
            "<parkpos id=\"N1\" latitude=\"-0.0005\" longitude=\"0.01\" radius=\"20\" manual=\"1\" />\n"
            "<parkpos id=\"N2\" latitude=\"0.0005\" longitude=\"0.01\" radius=\"20\" manual=\"1\" />\n"
            "<parkpos id=\"N1\" latitude=\"1\" longitude=\"1\" radius=\"20\" manual=\"1\" />\n");
    ASSERT_EQ(load(g_source), "");
    ASSERT_EQ(g_stands.size(), 3u);
    EXPECT_EQ(g_stands[2].id, "N1");
    EXPECT_EQ(g_stands[2].manual, 1);
    EXPECT_TRUE(test::logHas("manually created standid N2 misses correct attributes"));
    EXPECT_TRUE(test::logHas("manually created standid N1 already exists"));
}

// The hours follow from the half hours as (maxFit + 1) / 2: 20 gives 10.5, 47 gives 24 and 0 gives
// 0.5.
struct MaxFitCase {
    std::string parameters;
    std::int32_t maxFit;
    float hours;
};

// MAX_FIT is clamped to 0 to 47 and goes before MAX_FIT_WEEK when both are present, as the third
// case shows; the weekly value counts only when MAX_FIT is absent.
TEST_F(LearnedFileTest, MaxFitAndItsWeeklyStandIn) {
    const MaxFitCase cases[] = {
        {test::parameter("MAX_FIT_WEEK", "20"), 20, 10.5f},
        {test::parameter("MAX_FIT", "60"), 47, 24.0f},
        {test::parameter("MAX_FIT", "-3") + test::parameter("MAX_FIT_WEEK", "20"), 0, 0.5f},
        {"", 7, 4.0f}, // neither: unchanged
    };
    for (const MaxFitCase& c : cases) {
        // Each case starts from 7 again, with the hours derived anew, or the case without
        // parameters would see the result of the one before it.
        MAX_FIT.store(7);
        gf_deriveMaxFitHours();
        learned(c.parameters, "");
        ASSERT_EQ(load(g_source), "");
        EXPECT_EQ(MAX_FIT.get(), c.maxFit) << c.parameters;
        EXPECT_EQ(MAX_FIT_FL.get(), c.hours) << c.parameters;
    }
    // The last case carries no value and leaves the control alone, so it still shows the 0.5 of
    // the third case although the setting is back at 4 hours.
    EXPECT_EQ(ui::text(MAX_FIT_FL.controlId), "0.5");
    EXPECT_TRUE(test::logHas("MAX_FIT                 : 47 (max number of half hours, is 24 hrs decimal)"));
}

TEST_F(LearnedFileTest, AutomaticRangeFromTheFile) {
    LATERAL_RANGE.store(33);
    g_userOnGround.store(1); // the automatic range at an airport
    learned(test::parameter("LATERAL_RANGE", "25") + test::parameter("AUTO_RANGE", "true"), "");
    ASSERT_EQ(load(g_source), "");
    EXPECT_TRUE(AUTO_RANGE.get());
    EXPECT_EQ(g_manualLateralRange.load(), 25); // the file's range, taken as the user's
    EXPECT_FALSE(ui::isEnabled(LATERAL_RANGE.controlId));
    // The control shows the automatic range at an airport, while the 25 from the file is kept only
    // as the manual range.
    EXPECT_EQ(ui::text(LATERAL_RANGE.controlId), "10");
    EXPECT_TRUE(g_autoRangeAtAirport.load());
    g_userOnGround.store(0);

    // With AUTO_RANGE false the hand-chosen 18 wins and the 25 of the file reaches only the log.
    // In metres that is 18 * 1852 + 10000 = 43336.
    g_manualLateralRange.store(18);
    learned(test::parameter("LATERAL_RANGE", "25") + test::parameter("AUTO_RANGE", "false"), "");
    ASSERT_EQ(load(g_source), "");
    EXPECT_EQ(LATERAL_RANGE.get(), 18);
    EXPECT_EQ(g_rangeMetres.load(), 18 * 1852 + 10000);
    EXPECT_TRUE(ui::isEnabled(LATERAL_RANGE.controlId));
    EXPECT_TRUE(test::logHas("LATERAL_RANGE           : 25"));
    EXPECT_TRUE(test::logHas("AUTO_RANGE              : false"));
}

// Absence means different things: MAX_LIVE falls back to -1 and parking_percentage to 30, whatever
// they held before, while LEARN_SOFT keeps its value.
TEST_F(LearnedFileTest, AbsentLimitsAreReset) {
    MAX_LIVE.store(50);
    parking_percentage.store(80);
    LEARN_SOFT.store(true);
    learned(test::parameter("MAX_LIVE", "400"), "");
    ASSERT_EQ(load(g_source), "");
    EXPECT_EQ(MAX_LIVE.get(), 300); // clamped
    EXPECT_EQ(parking_percentage.get(), 30);
    EXPECT_TRUE(LEARN_SOFT.get()); // absent: unchanged
    learned("", "");
    ASSERT_EQ(load(g_source), "");
    EXPECT_EQ(MAX_LIVE.get(), -1);
}

TEST_F(LearnedFileTest, MergeHelpers) {
    EXPECT_FALSE(gf_isValidPosition(0.0, 0.0));
    // Just inside the limits on both axes; the next two checks each pass one limit, at 0.001
    // degrees of latitude and 0.051 of longitude. The last two lie closer to the origin but have a
    // negative coordinate, which makes them valid.
    EXPECT_FALSE(gf_isValidPosition(0.0009, 0.05));
    EXPECT_TRUE(gf_isValidPosition(0.001, 0.0));
    EXPECT_TRUE(gf_isValidPosition(0.0, 0.051));
    EXPECT_TRUE(gf_isValidPosition(-0.0005, 0.01));
    EXPECT_TRUE(gf_isValidPosition(0.0005, -0.01));

    StandOption a;
    a.airline = "KLM";
    a.type = "B738";
    a.day = 1;
    a.hours.set(3);
    StandOption b = a;
    b.number = 9;
    b.callsign = "different";
    b.open = 1;
    EXPECT_TRUE(lf_optionsOverlap(a, b)); // numbers, callsigns and open flags play no part
    // Half hour 3 against half hour 4 leaves nothing in common. From here on b is copied from a
    // before each change, so each check differs in one field.
    b.hours.reset(3);
    b.hours.set(4);
    EXPECT_FALSE(lf_optionsOverlap(a, b));
    b = a;
    b.day = 2;
    EXPECT_FALSE(lf_optionsOverlap(a, b));
    b = a;
    b.soft = 1;
    EXPECT_FALSE(lf_optionsOverlap(a, b));
    b = a;
    b.registration = "PH-BXA";
    EXPECT_FALSE(lf_optionsOverlap(a, b));

    EXPECT_EQ(gf_zeroCopyPath("airports/learned/stock/EHAM.xml").generic_string(),
              "airports/learned/stock/EHAM0.xml");
    // The dot belongs to the folder, not to a file extension, so there is no place for the zero
    // and the result is empty.
    EXPECT_EQ(gf_zeroCopyPath("a.b/EHAM"), "");
}

} // namespace

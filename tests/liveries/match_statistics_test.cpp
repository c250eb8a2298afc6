/*
 * Checks the counting and logging of liveries that the simulator refused and of aircraft that
 * found no match. gf_recordFailedLivery adds each refusal to global lists and throws once there
 * are too many; the summary and the list of unmatched aircraft are then written from those
 * globals.
 */
#include "core/exceptions.h"
#include "core/log.h"
#include "liveries/match_statistics.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

class MatchStatisticsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        gf_openLog();
    }
};

// The aircraft whose title the simulator refused.
AircraftDescriptor lf_refused() {
    AircraftDescriptor aircraft;
    aircraft.callsign = "DLH123";
    aircraft.airline = "DLH";
    aircraft.type = "A320";
    return aircraft;
}

TEST_F(MatchStatisticsTest, TheTwentiethRefusalIsUserError81) {
    // T0 to T18 are nineteen refusals that must pass quietly; T19 is the twentieth and throws.
    for (int i = 0; i < 19; ++i)
        EXPECT_NO_THROW(gf_recordFailedLivery(lf_refused(), fmt::format("T{}", i)));
    try {
        gf_recordFailedLivery(lf_refused(), "T19");
        FAIL();
    } catch (const orv::UserErrorException& e) {
        EXPECT_STREQ(e.what(),
                     "81: there are too many liveries that could not be created by MSFS!, see Log.txt");
    }
    // The refusal is recorded before the exception leaves, and later calls keep throwing. T0 to
    // T20 therefore give 21 entries.
    EXPECT_THROW(gf_recordFailedLivery(lf_refused(), "T20"), orv::UserErrorException);
    EXPECT_EQ(g_uncreatableLiveries.size(), 21u);
    EXPECT_TRUE(lf_isRefusedTitle("T3"));
    const std::string log = test::logText();
    EXPECT_NE(log.find("DLH123 \"T0\" could not be created by your Sim!"), std::string::npos);
    EXPECT_NE(
        log.find("\r\n===> Error 81, there are too many liveries that could not be created by MSFS!\r\n\r\n"),
        std::string::npos);
}

TEST_F(MatchStatisticsTest, Summary) {
    g_matchStepCounts = {5, 4, 3, 2, 1, 0};
    gf_recordFailedLivery(lf_refused(), "X");
    // The same refusal again adds no second line: the summary lists type and airline, and "A320
    // DLH" is kept once.
    gf_recordFailedLivery(lf_refused(), "X");
    gf_logMatchingSummary();
    const std::string stars31(31, '*');
    // Every line end on disk is CR LF, also those inside a text.
    const std::string expected =
        "\r\n\r\n" + stars31 + " live traffic livery matching summary " + stars31 +
        "\r\nMatches at step: \r\n  1: 5\r\n  2: 4\r\n  3: 3\r\n  4: 2\r\n  5: 1\r\n  6: 0\r\n"
        "\r\nCould not be created by MSFS:\r\n  A320 DLH\r\n" +
        std::string(100, '*') + "\r\n";
    // Searching for the block in one piece checks the order of its lines and each line end as
    // well.
    EXPECT_NE(test::logText().find(expected), std::string::npos) << test::logText();
    EXPECT_EQ(g_failedLiveryKeys.size(), 1u);
}

TEST_F(MatchStatisticsTest, SummaryWithoutRefusals) {
    gf_logMatchingSummary();
    EXPECT_EQ(test::logText().find("Could not be created"), std::string::npos);
}

TEST_F(MatchStatisticsTest, Unmatched) {
    gf_logUnmatched();
    EXPECT_EQ(test::logText().find("No match found"), std::string::npos);
    // The keys are given with DLH first but are logged in sorted order, BAW first. The blank after
    // "BAW A320" belongs to the key and has to stay.
    g_unmatchedKeys = {"DLH A320 D-AIPA", "BAW A320 "};
    gf_logUnmatched();
    EXPECT_NE(test::logText().find("\nNo match found for: \r\nBAW A320 \r\nDLH A320 D-AIPA\r\n\r\n"),
              std::string::npos);
    // Logging only reads the keys; they are still there afterwards.
    EXPECT_EQ(g_unmatchedKeys.size(), 2u);
}

} // namespace

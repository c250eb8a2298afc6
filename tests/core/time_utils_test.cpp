/*
 * Covers the conversions between clock time, half-hour slots and text, and the choice of time
 * source. A slot is a day from 1 (Monday) to 7 (Sunday) with a half hour from 0 to 47. Tests that
 * look at log lines use the folder fixture and open the log themselves; those that switch the time
 * source set globals, which their fixture resets.
 */
#include "core/log.h"
#include "core/time_utils.h"
#include "support/test_folders.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

// 2026-12-14 is a Monday.
constexpr std::int64_t kMonday0230 = 1797215409; // Mon Dec 14 02:30:09 2026 UTC

TEST(TimeUtils, UtcTimeText) {
    EXPECT_EQ(gf_utcTimeText(kMonday0230), "Mon Dec 14 02:30:09 2026");
    EXPECT_EQ(gf_utcTimeText(0), "Thu Jan 01 00:00:00 1970");
    // The day of the month is two digits.
    EXPECT_EQ(gf_utcTimeText(86400 * 3), "Sun Jan 04 00:00:00 1970");
}

TEST(TimeUtils, HalfHourOf) {
    const std::int64_t midnight = 1797206400; // Mon Dec 14 00:00:00 2026
    // The half hour is twice the hour, plus one from minute 30 on: 23:45 gives 2 * 23 + 1 = 47,
    // and 12:29:59 still gives 24.
    EXPECT_EQ(gf_halfHourOf(midnight + 23 * 3600 + 45 * 60), 47);
    EXPECT_EQ(gf_halfHourOf(midnight + 10 * 60), 0);
    EXPECT_EQ(gf_halfHourOf(midnight + 12 * 3600 + 30 * 60), 25);
    EXPECT_EQ(gf_halfHourOf(midnight + 12 * 3600 + 29 * 60 + 59), 24);
}

TEST(TimeUtils, DayNamesAndSlotText) {
    EXPECT_EQ(gf_dayName(1), "Monday");
    EXPECT_EQ(gf_dayName(7), "Sunday");
    EXPECT_EQ(gf_dayName(0), "wrong day");
    EXPECT_EQ(gf_dayName(8), "wrong day");
    EXPECT_EQ(gf_halfHourSlotText({3, 17}), "day=3 hh=17");
}

class TimeLogTest : public test::FolderTest {};

TEST_F(TimeLogTest, DecodeDayIsCaseSensitiveAndLogsUnknownTexts) {
    gf_openLog();
    EXPECT_EQ(lf_decodeDay("Mon"), 1u);
    EXPECT_EQ(lf_decodeDay("Sun"), 7u);
    // 0 is no day number and so marks a text that was not recognised.
    EXPECT_EQ(lf_decodeDay("mon"), 0u);
    EXPECT_NE(test::logText().find("lf_decodeDay ?  mon\r\n"), std::string::npos);
}

struct DistanceCase {
    HalfHourSlot a, b;
    std::uint32_t distance;
};

TEST(TimeUtils, SlotDistanceAcrossMidnightAndWeekEnd) {
    // Monday and Sunday are measured across the week end: {1, 47} to {7, 0} is 47 + 48 = 95.
    // Saturday to Monday is counted within the week, so {6, 10} to {1, 10} is 5 * 48 = 240 and not
    // the 96 over Sunday.
    const DistanceCase cases[] = {
        {{1, 0}, {7, 47}, 1},    {{2, 0}, {1, 47}, 1},  {{4, 20}, {4, 20}, 0},
        {{6, 10}, {1, 10}, 240}, {{1, 47}, {7, 0}, 95}, {{3, 5}, {3, 9}, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gf_slotDistance(c.a, c.b), c.distance)
            << gf_halfHourSlotText(c.a) << " " << gf_halfHourSlotText(c.b);
        // The distance has no direction, so swapping the slots must not change it.
        EXPECT_EQ(gf_slotDistance(c.b, c.a), c.distance);
    }
}

TEST_F(TimeLogTest, HalfHourSetText) {
    gf_openLog();
    HalfHourSet expected;
    expected.set(1).set(2).set(47);
    EXPECT_EQ(lf_hours2bitset("1,2,47"), expected);
    expected.reset(47).set(3);
    EXPECT_EQ(lf_hours2bitset("1,2,3,"), expected);
    EXPECT_EQ(lf_hours2bitset(""), HalfHourSet{});
    // None of the texts so far, not even the empty one or the one with a trailing comma, may log
    // an exception.
    EXPECT_EQ(test::logText().find("===>"), std::string::npos);

    // Reading stops at the first bad piece: 1 was already set and stays, while the 3 after the x
    // is not reached.
    EXPECT_EQ(lf_hours2bitset("1,x,3"), HalfHourSet{}.set(1));
    EXPECT_EQ(lf_hours2bitset("48"), HalfHourSet{});
    EXPECT_EQ(lf_hours2bitset("99999999999"), HalfHourSet{});
    const std::string log = test::logText();
    EXPECT_NE(log.find("===> exception invalid stoi argument in lf_hours2bitset"), std::string::npos);
    EXPECT_NE(log.find("===> exception invalid bitset position in lf_hours2bitset"), std::string::npos);
    EXPECT_NE(log.find("===> exception stoi argument out of range in lf_hours2bitset"), std::string::npos);

    EXPECT_EQ(gf_bitsetToHours(HalfHourSet{}.set(0).set(47)), "0,47");
    EXPECT_EQ(gf_bitsetToHours(HalfHourSet{}), "");
}

// The time source follows the replayed traffic only for a professional
// account with a time shift, and only once a sane report time is known.
class TimeSourceTest : public ::testing::Test {
protected:
    // These globals outlive the test, so they go back to the state in which the real clock is
    // used.
    void TearDown() override {
        g_rtProfessional = false;
        g_timeShiftOn = false;
        g_rtTrafficClient.timeStamp = 0.0;
    }
};

TEST_F(TimeSourceTest, FollowsTrafficTimeOnlyWhenShifted) {
    const std::int64_t clock = std::time(nullptr);
    // The fraction of 0.75 shows that the time is cut to whole seconds; rounding would give one
    // second more than the exact value expected below.
    const double hourAgo = static_cast<double>(clock - 3600) + 0.75;
    g_rtTrafficClient.timeStamp = hourAgo;
    g_rtProfessional = true;
    g_timeShiftOn = false;
    // Starts as true, so the check for false proves that the call writes the flag.
    bool simulated = true;
    // The clock may move on between the two readings, so two seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(gf_timeNow(&simulated)), static_cast<double>(clock), 2);
    EXPECT_FALSE(simulated);

    g_timeShiftOn = true;
    EXPECT_EQ(gf_timeNow(&simulated), clock - 3600);
    EXPECT_TRUE(simulated);
    // Characters 11 to 18 of the time text are the clock part, as in "02:30:09". The "<<< " prefix
    // appears only while the shifted time is in use, which is why the last check expects eight
    // characters.
    EXPECT_EQ(gf_logTimeStamp(), "<<< " + gf_utcTimeText(clock - 3600).substr(11, 8));
    EXPECT_EQ(gf_utcClockText().size(), 8u);

    // Before the first entry, and with damaged times, the clock stands in.
    for (double bad : {0.0, -5.0, 1e300, std::nan(""), 12.0}) {
        // The zero, negative, huge and not-a-number values are joined by 12.0, a valid time but
        // far too early to be accepted.
        g_rtTrafficClient.timeStamp = bad;
        EXPECT_NEAR(static_cast<double>(gf_timeNow(&simulated)), static_cast<double>(clock), 2);
        EXPECT_FALSE(simulated);
    }
    EXPECT_EQ(gf_logTimeStamp().size(), 8u);
}

TEST_F(TimeSourceTest, NowSlotIsStoredWhole) {
    gf_storeNowSlot({6, 41});
    EXPECT_EQ(gf_loadNowSlot(), (HalfHourSlot{6, 41}));
    const HalfHourSlot now = gf_currentDaySlot();
    EXPECT_GE(now.day, 1u);
    EXPECT_LE(now.day, 7u);
    EXPECT_EQ(now.hh, gf_currentHalfHour());
}

TEST(TimeUtils, DateText) {
    const std::string text = lf_dateText();
    // The text depends on the day the test runs, so only its layout is checked. The length of 12
    // requires a two-digit day.
    ASSERT_EQ(text.size(), 12u); // "Dec 14, 2026"
    EXPECT_EQ(text.substr(6, 2), ", ");
}

} // namespace

/*
 * Checks how the automatic lateral range follows from the user's ground state, altitude and
 * distance to a park airport. The fixture stores the height thresholds and writes the user and the
 * airport list into globals; the tests then call gf_autoLateralRange and read back the setting,
 * the working ranges, the edit box and the airport flag. Because this state is global, the fixture
 * clears the user and the airports again after each test.
 */
#include "core/settings.h"
#include "platform/ui/ui.h"
#include "sim_link/user_aircraft.h"
#include "support/shell_test.h"
#include "traffic/auto_range.h"
#include "traffic/parking/park_airports.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct RangeCase {
    const char* name;
    bool onGround;
    double altitudeFt;
    std::optional<double> parkAirportNm; // due south of the user; none: no park airport
    int expectedNm;
};

class AutoRangeTest : public test::ShellTest, public ::testing::WithParamInterface<RangeCase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AUTO_RANGE.store(true);
        AUTO_RANGE_ABOVE_HEIGHT.store(40000);
        AIRPORT_HEIGHT.store(3000);
    }
    void TearDown() override {
        g_userOnGround.store(0);
        g_userState.store(UserState{});
        g_parkAirports.clear();
        ShellTest::TearDown();
    }
    // The user aircraft at latitude 50; one nautical mile is one minute of
    // arc along the meridian.
    static void place(bool onGround, double altitudeFt, std::optional<double> parkAirportNm) {
        g_userOnGround.store(onGround ? 1 : 0);
        UserState user;
        user.latitude = 50.0;
        user.longitude = 8.0;
        user.altitude = altitudeFt;
        g_userState.store(user);
        g_parkAirports.clear();
        // A southward distance becomes a lower latitude: 36.9 miles give 50 - 36.9 / 60 = 49.385
        // degrees.
        if (parkAirportNm)
            g_parkAirports.push_back(ParkAirport{"EDDF", "", 50.0 - *parkAirportNm / 60.0, 8.0, 0.0});
    }
};

TEST_P(AutoRangeTest, FollowsTheUsersSituation) {
    const RangeCase& c = GetParam();
    // 55 is none of the expected ranges, so a call that changes nothing fails in each case.
    gf_setLateralRange(55);
    place(c.onGround, c.altitudeFt, c.parkAirportNm);
    gf_autoLateralRange();
    EXPECT_EQ(LATERAL_RANGE.get(), c.expectedNm);
    EXPECT_EQ(g_rangeNm.load(), c.expectedNm);
    // The metres carry a fixed margin of 10000: a range of 40 gives 40 * 1852 + 10000 = 84080.
    EXPECT_EQ(g_rangeMetres.load(), c.expectedNm * 1852 + 10000);
    EXPECT_EQ(ui::text(LATERAL_RANGE.controlId), std::to_string(c.expectedNm));
    EXPECT_EQ(g_autoRangeAtAirport.load(), c.expectedNm == 10);
}

// Being on the ground wins over the altitude, and exactly 40000 feet does not yet count as cruise.
// Near an airport the values fit rounding to a whole mile and adding 3: 7.4 gives 7 + 3 = 10, and
// 20.5001 gives 21 + 3 = 24.
INSTANTIATE_TEST_SUITE_P(Situations, AutoRangeTest,
                         ::testing::Values(RangeCase{"OnTheGround", true, 40001.0, 100.0, 10},
                                           RangeCase{"Cruise", false, 40001.0, 1.0, 100},
                                           RangeCase{"AtTheCruiseHeightExactly", false, 40000.0, 1.0, 40},
                                           RangeCase{"AtTheAirportHeightExactly", false, 3000.0, 7.0, 10},
                                           RangeCase{"SevenMilesOut", false, 2000.0, 7.0, 10},
                                           RangeCase{"SevenPointFourRoundsToSeven", false, 2000.0, 7.4, 10},
                                           RangeCase{"TwentyAndAHalf", false, 2000.0, 20.5001, 24},
                                           RangeCase{"JustInside", false, 2000.0, 36.9, 40},
                                           RangeCase{"ThirtySeven", false, 2000.0, 37.0, 40},
                                           RangeCase{"NoParkAirport", false, 2000.0, std::nullopt, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box is rewritten only when the range changes, so text the user is still typing survives. The
// airport flag is set all the same.
TEST_F(AutoRangeTest, AnUnchangedRangeLeavesTheEditBoxAlone) {
    place(true, 0.0, std::nullopt);
    gf_setLateralRange(10);
    ui::setText(LATERAL_RANGE.controlId, "typed");
    gf_autoLateralRange();
    EXPECT_EQ(ui::text(LATERAL_RANGE.controlId), "typed");
    EXPECT_TRUE(g_autoRangeAtAirport.load());
}

// The range is 10 here too, so the flag cannot be derived from the range alone: the setting must
// be on as well.
TEST_F(AutoRangeTest, TheAirportFlagNeedsTheAutomaticRange) {
    AUTO_RANGE.store(false);
    place(true, 0.0, std::nullopt);
    gf_autoLateralRange();
    EXPECT_EQ(g_rangeNm.load(), 10.0);
    EXPECT_FALSE(g_autoRangeAtAirport.load());
}

} // namespace

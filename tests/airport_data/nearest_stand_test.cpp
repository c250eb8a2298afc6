/*
 * Checks the lookup that names the stand nearest to a position while the user is on the ground.
 * SetUp puts one stand, D4, at the reference position, and the tests ask from there or from a few
 * metres away. The lookup remembers its last position and answer, so the order of calls matters,
 * and clearing or refilling the stand list must make it forget.
 */
#include "airport_data/nearest_stand.h"

#include "airport_data/stands.h"
#include "support/airport_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double g_lat = 52.3;
constexpr double g_lon = 4.76;

class NearestStandTest : public test::AirportDataTest {
protected:
    void SetUp() override {
        AirportDataTest::SetUp();
        lf_appendStand("D4", {}, StandPosition{g_lat, g_lon, 0.0}, 30.0, false, false, false);
    }
};

TEST_F(NearestStandTest, FiftyFiveMetresIsTheLimit) {
    EXPECT_EQ(gf_nearestStandName(g_lat + test::degreesNorth(54.0), g_lon, true), "D4");
    EXPECT_EQ(gf_nearestStandName(g_lat + test::degreesNorth(56.0), g_lon, true), "");
    EXPECT_EQ(gf_nearestStandName(g_lat - test::degreesNorth(54.0), g_lon, true), "D4");
}

// Both stands share one position 20 metres away. Swapping the order they are added in shows that
// the place in the list decides, not the name.
TEST_F(NearestStandTest, TheEarlierOfEquallyNearStandsWins) {
    const StandPosition north{g_lat + test::degreesNorth(20.0), g_lon, 0.0};
    gf_clearStands();
    lf_appendStand("E1", {}, north, 30.0, false, false, false);
    lf_appendStand("E2", {}, north, 30.0, false, false, false);
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "E1");
    gf_clearStands();
    lf_appendStand("E2", {}, north, 30.0, false, false, false);
    lf_appendStand("E1", {}, north, 30.0, false, false, false);
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "E2");
}

TEST_F(NearestStandTest, NothingWhileTheUserIsAirborneOrTheListIsEmpty) {
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, false), "");
    // The airborne answer is not remembered for the position.
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "D4");
    gf_clearStands();
    // The position is the one just answered with D4, so clearing the list must also drop the
    // remembered answer.
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "");
}

TEST_F(NearestStandTest, TheSamePositionIsAnsweredFromMemory) {
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "D4");
    // Moving the stand without a membership change is not seen for the same
    // position, but is for a position one bit away.
    g_stands[0].latitude = 10.0;
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "D4");
    // The smallest possible step in either coordinate forces a new search, and D4 now lies at
    // latitude 10, far beyond the limit.
    EXPECT_EQ(gf_nearestStandName(std::nextafter(g_lat, 90.0), g_lon, true), "");
    EXPECT_EQ(gf_nearestStandName(g_lat, std::nextafter(g_lon, 0.0), true), "");
}

TEST_F(NearestStandTest, AReloadNeverAnswersAnOldName) {
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "D4");
    gf_clearStands();
    lf_appendStand("F9", {}, StandPosition{g_lat, g_lon, 0.0}, 30.0, false, false, false);
    EXPECT_EQ(gf_nearestStandName(g_lat, g_lon, true), "F9");
}

} // namespace

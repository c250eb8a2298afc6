/*
 * Checks how stands are built, numbered and tied to the stands they overlap. gf_numberStands has
 * to run before lf_computeStandNeighbours, because the neighbour lists hold stand numbers that
 * start at 1, not positions in the vector. The last test works on the global g_stands, the others
 * on local objects.
 */
#include "airport_data/stands.h"

#include "support/airport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using StandsTest = test::AirportDataTest;

// Two stands of radius 20 m, the second one `metres` north of the first.
std::vector<Stand> lf_pair(double metres) {
    std::vector<Stand> stands;
    stands.emplace_back("A1", StandOptions{}, StandPosition{52.0, 4.0, 0.0}, 20.0, false, false, false);
    stands.emplace_back("A2", StandOptions{}, StandPosition{52.0 + test::degreesNorth(metres), 4.0, 0.0},
                        20.0, false, false, false);
    return stands;
}

TEST_F(StandsTest, NeighboursOverlapWithAMarginOfTenPercent) {
    std::vector<Stand> near = lf_pair(35.0); // 40 m > 38.5 m
    gf_numberStands(near);
    lf_computeStandNeighbours(near);
    EXPECT_EQ(near[0].neighbours, std::vector<std::uint32_t>{2});
    EXPECT_EQ(near[1].neighbours, std::vector<std::uint32_t>{1});

    std::vector<Stand> apart = lf_pair(39.0); // 40 m < 42.9 m
    gf_numberStands(apart);
    lf_computeStandNeighbours(apart);
    EXPECT_TRUE(apart[0].neighbours.empty());
    EXPECT_TRUE(apart[1].neighbours.empty());
}

// Both stands lie on the same spot, so distance cannot tell a stand from itself; the numbers must.
// While they are all 0, neither gets a neighbour.
TEST_F(StandsTest, NoStandIsItsOwnNeighbourAndUnnumberedStandsHaveNone) {
    std::vector<Stand> stands = lf_pair(0.0);
    lf_computeStandNeighbours(stands); // all numbers 0
    EXPECT_TRUE(stands[0].neighbours.empty());
    EXPECT_TRUE(stands[1].neighbours.empty());

    gf_numberStands(stands);
    lf_computeStandNeighbours(stands);
    EXPECT_EQ(stands[0].neighbours, std::vector<std::uint32_t>{2});
    EXPECT_EQ(stands[1].neighbours, std::vector<std::uint32_t>{1});
}

// The radius comes in metres and is kept in nautical miles, so 1852 becomes 1.
TEST_F(StandsTest, ConstructionConvertsTheRadiusAndStartsClear) {
    StandOptions options(3);
    const Stand stand("B7", std::move(options), StandPosition{1.0, 2.0, 3.0}, 1852.0, true, false, true);
    EXPECT_EQ(stand.radius, 1.0);
    EXPECT_EQ(stand.options.size(), 3u);
    EXPECT_EQ(stand.number, 0u);
    EXPECT_EQ(stand.cargo, 1);
    EXPECT_EQ(stand.heli, 1);
    EXPECT_EQ(stand.ramp, 0);
    // One flag that starts set is enough to move the sum away from 0.
    EXPECT_EQ(stand.manual + stand.radiusChange + stand.cargoChange + stand.taken + stand.occupied +
                  stand.blocked + stand.neighbourTaken + stand.duplicateName,
              0);
    EXPECT_GE(stand.neighbours.capacity(), 8u);
}

TEST_F(StandsTest, AppendAndClearWorkOnTheGlobalList) {
    lf_appendStand("C1", {}, StandPosition{1.0, 2.0, 0.0}, 30.0, false, true, false);
    lf_appendStand("C2", {}, StandPosition{1.0, 2.1, 0.0}, 30.0, false, true, false);
    // ASSERT stops the test before g_stands[1] is read from a shorter list.
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_EQ(g_stands[1].id, "C2");
    gf_clearStands();
    EXPECT_TRUE(g_stands.empty());
}

} // namespace

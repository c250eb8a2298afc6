// The week's half-hour arithmetic of the parking and the window's parked
// counts and average-fit gauges built on it.
#include "core/settings.h"
#include "core/status_values.h"
#include "traffic/parking/parking_statistics.h"
#include "traffic/parking/static_parking_slots.h"
#include "traffic/support/parking_test_support.h"

#include <gtest/gtest.h>

namespace {

// Checks week-slot arithmetic on plain values, then the parked counts and average gauges that
// depend on it. A slot is a weekday 1 to 7 with a half-hour 0 to 47, so a week has 336 slots and
// wraps from 7/47 to 1/0. The gauge tests fill the shared aircraft lists, call a count function
// and then read the gauge that call stored, so the count must come first.
struct SlotCase {
    HalfHourSlot since;
    HalfHourSlot now;
    std::int32_t age;     // gf_parkedAge
    bool nowIsLater;      // gf_slotIsLater(now, since)
    std::int32_t between; // gf_halfHourDistance(since, now) when later
};

TEST(ParkingSlots, AgesOrderAndDistancesAcrossMidnightAndTheWeekEnd) {
    // Age counts forward modulo the week: 7/46 to 1/4 is 2 + 4 = 6. From 2/0 to 1/47 it is 335,
    // yet that slot is not later but one half-hour earlier.
    const SlotCase cases[] = {
        {{1, 20}, {1, 20}, 0, false, 0},  {{1, 18}, {1, 20}, 2, true, 2},   {{7, 46}, {1, 4}, 6, true, 6},
        {{7, 47}, {1, 1}, 2, true, 2},    {{1, 2}, {1, 4}, 2, true, 2},     {{3, 40}, {4, 2}, 10, true, 10},
        {{1, 4}, {7, 46}, 330, false, 0}, {{2, 0}, {1, 47}, 335, false, 0},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.since.day << "/" << c.since.hh << " -> " << c.now.day << "/" << c.now.hh);
        EXPECT_EQ(gf_parkedAge(c.since, c.now), c.age);
        EXPECT_EQ(gf_slotIsLater(c.now, c.since), c.nowIsLater);
        // The distance is checked only for a later slot; the 0 in the other rows is a filler.
        if (c.nowIsLater) {
            EXPECT_EQ(gf_halfHourDistance(c.since, c.now), c.between);
        }
    }
}

TEST(ParkingSlots, MovingBackAndForwardWrapsDaysAndWeeks) {
    EXPECT_EQ(gf_slotMovedBack({2, 12}, 2), (HalfHourSlot{2, 10}));
    // 1/1 less three half-hours passes midnight twice over: 1/0, 7/47, 7/46.
    EXPECT_EQ(gf_slotMovedBack({1, 1}, 3), (HalfHourSlot{7, 46}));
    EXPECT_EQ(gf_slotMovedBack({0, 0}, 1), (HalfHourSlot{6, 47})); // weekday 0 reads as 7
    EXPECT_EQ(gf_nextSlot({3, 47}), (HalfHourSlot{4, 0}));
    EXPECT_EQ(gf_nextSlot({7, 47}), (HalfHourSlot{1, 0}));
}

class ParkingStatisticsTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        addStand("A1", 0.0, 0.0, 40.0);
        addStand("A2", 100.0, 0.0, 40.0);
        finishStands();
    }
};

TEST_F(ParkingStatisticsTest, StaticCountAndGaugeSkipAircraftStillBeingCreated) {
    addStatic("KLM1*", "B738", stand("A1"), AI_IN_SIM, {1, 20});
    addStatic("KLM2*", "B738", stand("A2"), AI_CREATION_QUEUED, {1, 10});
    EXPECT_EQ(gf_countParkedAircraft(1), 1);
    // Age 0 reads as 0.5: the gauge is the mean age in hours plus half an hour.
    EXPECT_FLOAT_EQ(g_statusWindow.avgFitStatic.load(), 0.5f);

    // Being removed still counts; ages 0 and 4 half-hours average 1.5 hours.
    addStatic("KLM3*", "B738", stand("A2"), AI_REMOVING, {1, 16});
    EXPECT_EQ(gf_countParkedAircraft(1), 2);
    EXPECT_FLOAT_EQ(g_statusWindow.avgFitStatic.load(), 1.5f);

    // WEEK on: counted, the gauge left as it was.
    WEEK.store(true);
    // Leaves KLM1 and the queued KLM2. A recalculated gauge would fall to 0.5, so the 1.5 below
    // shows it was not written.
    g_parkedAircraft.pop_back();
    EXPECT_EQ(gf_countParkedAircraft(1), 1);
    EXPECT_FLOAT_EQ(g_statusWindow.avgFitStatic.load(), 1.5f);
}

TEST_F(ParkingStatisticsTest, LiveGaugeAcrossTheWeekEndAndWithoutAircraft) {
    setNow(1, 1);
    LiveAircraft& parked = addLiveParked(1, "KLM1", "B738", stand("A1"), 10);
    // 7/47 to 1/1 is two half-hours across the week end, giving 1 + 0.5 hours.
    parked.parkedSince = {7, 47};
    addLive(2, "KLM2", "B738", 0.0, 0.0, PHASE_TAXI_TO_STAND, AI_IN_SIM);
    EXPECT_EQ(gf_countLiveParked(1), 1);
    EXPECT_FLOAT_EQ(g_statusWindow.avgFitLive.load(), 1.5f);

    g_liveAircraft.clear();
    // An empty list resets the gauge to 0 instead of keeping the old 1.5.
    EXPECT_EQ(gf_countLiveParked(1), 0);
    EXPECT_FLOAT_EQ(g_statusWindow.avgFitLive.load(), 0.0f);
}

} // namespace

#include "sim_link/sim_ids.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test::kLat;
using test::kLon;

class VerticalProfileTest : public test::FolderTest {
protected:
    void SetUp() override { test::resetMotionRun(); }
};

// Above 100 ft the reported descent is made steeper by 6 ft/min per hPa of
// QNH above standard, and never shallower than 601 ft/min.
TEST_F(VerticalProfileTest, DescentRateFollowsTheReportsCorrectedForTheQnh) {
    struct Case {
        double height;
        std::int32_t qnh;
        double rate1;
        double rate2;
        double expected;
    };
    const Case cases[] = {
        {50.0, 1030, -1200.0, -1200.0, -600.0},
        {500.0, 1013, -900.0, -700.0, -800.0},
        {500.0, 1023, -300.0, -300.0, -601.0},
        {500.0, 1033, -900.0, -900.0, -1020.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TrafficSample current = test::sampleAt(kLat, kLon, gf_tickNow(), 2000.0, 150.0);
        TrafficSample next = test::sampleAt(kLat, kLon + 0.01, gf_tickNow() + 1000, 1800.0, 150.0);
        current.verticalRate = c.rate1;
        next.verticalRate = c.rate2;
        LiveAircraft& aircraft = test::aircraftInSim("B738", {current, next});
        aircraft.heightAboveGround = c.height;
        g_qnh.store(c.qnh);
        EXPECT_DOUBLE_EQ(lf_descentRate(aircraft), c.expected);
    }
}

// Low and not (yet) on approach: levelling off still climbs a little, but a
// descent the reports show is followed, as for a landing aircraft created on
// short final whose approach is only seen at its first step.
TEST_F(VerticalProfileTest, LowAircraftClimbWhileLevellingOffAndFollowAReportedDescent) {
    struct Case {
        const char* name;
        double nextAltitude;
        double nextRate;
        double expectedStep; // feet per tick over the 1000-tick leg
    };
    const Case cases[] = {
        {"levelling off", 200.0, 0.0, 0.2},
        {"slightly lower, no descent reported", 190.0, -64.0, 0.2},
        {"descending at 768 ft/min", 100.0, -768.0, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        TrafficSample current = test::sampleAt(kLat, kLon, gf_tickNow(), 200.0, 140.0);
        TrafficSample next = test::sampleAt(kLat, kLon + 0.01, gf_tickNow() + 1000, c.nextAltitude, 140.0);
        current.verticalRate = c.nextRate;
        next.verticalRate = c.nextRate;
        LiveAircraft& aircraft = test::aircraftInSim("B738", {current, next});
        aircraft.heightAboveGround = 200.0;
        lf_stepToNextSample(aircraft);
        EXPECT_NEAR(aircraft.altitudeStep, c.expectedStep, 1e-9);
    }
}

// An approaching aircraft flares in four stages as the simulator reports
// it lower: each sinks more slowly, and the power comes off in the third.
TEST_F(VerticalProfileTest, FlareStagesSlowTheSinkBeforeTouchdown) {
    test::useParkAirport("LSZH", "ZRH", kLat, kLon, 0.0);
    LiveAircraft& aircraft =
        test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000, 100.0, 140.0)});
    aircraft.approach = true;
    aircraft.staticCgHeightFt = 5.0;
    aircraft.throttleStep = 2;
    struct Step {
        double height;
        std::uint32_t stage;
        double altitudeStep;
    };
    const Step steps[] = {
        {100.0, 0, 0.0},   {34.0, 1, -0.1},  {30.0, 1, -0.1},
        {24.0, 2, -0.075}, {14.0, 3, -0.05}, {7.0, 4, -0.025},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.height);
        aircraft.heightAboveGround = s.height;
        aircraft.position.altitude = s.height;
        lf_verticalTick(aircraft);
        EXPECT_EQ(aircraft.landingStage, s.stage);
        EXPECT_DOUBLE_EQ(aircraft.altitudeStep, s.altitudeStep);
    }
    EXPECT_EQ(test::eventsOf(aircraft.objectId, CLIENT_EVENT_THROTTLE_SET), std::vector<std::uint32_t>{0});
    EXPECT_LT(aircraft.position.pitch, 0.0) << "nose up in the flare";
}

// Airborne with the next report on the ground at the park airport: gear
// down and straight down to the airport's elevation by the next report.
TEST_F(VerticalProfileTest, LandingReportTakesTheAircraftDownToTheAirport) {
    test::useParkAirport("LSZH", "ZRH", kLat, kLon, 1400.0);
    const std::int32_t t = gf_tickNow();
    TrafficSample low = test::sampleAt(kLat, kLon - 0.02, t, 1700.0, 140.0);
    low.verticalRate = -700.0;
    LiveAircraft& approaching =
        test::aircraftInSim("B738", {low, test::sampleAt(kLat, kLon, t + 1000, 0.0, 130.0),
                                     test::sampleAt(kLat, kLon + 0.01, t + 2000, 0.0, 100.0)});
    approaching.position.heading = 90.0 * test::kDegrees;
    approaching.heightAboveGround = 300.0;
    const std::uint32_t id = approaching.objectId;
    test::runTicks(1);
    const LiveAircraft& aircraft = *gf_findLiveByObjectId(id);
    const std::vector<std::uint32_t> gear = test::eventsOf(id, CLIENT_EVENT_GEAR_SET);
    ASSERT_FALSE(gear.empty());
    EXPECT_EQ(std::count(gear.begin(), gear.end(), 1u), static_cast<std::ptrdiff_t>(gear.size()))
        << "gear down";
    EXPECT_LT(aircraft.altitudeStep, 0.0);
    const double ticksLeft = aircraft.samples.front().dueTick - gf_tickNow();
    EXPECT_NEAR(aircraft.position.altitude + aircraft.altitudeStep * ticksLeft, 1400.0, 5.0);
}

} // namespace

#include "sim_link/sim_ids.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test::kDegrees;

using test::kLat;
using test::kLon;

class FlightPhasesTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetMotionRun();
        test::useParkAirport("LSZH", "ZRH", kLat, kLon, 0.0);
    }
    // A report along the runway (heading east) the metres from its start.
    static TrafficSample runway(double metres, std::int32_t due, double altitude, double speed,
                                double rate = 0.0) {
        const LatLon at = test::offset(kLat, kLon, 90.0, metres);
        TrafficSample sample = test::sampleAt(at.lat, at.lon, due, altitude, speed);
        sample.verticalRate = rate;
        return sample;
    }
};

// Reports accelerating along the runway and then climbing away: the roll
// starts, the aircraft rotates and lifts off, raises the gear and climbs
// out into the airborne phase.
TEST_F(FlightPhasesTest, TakeOffRollLiftsOffAndClimbsOut) {
    const std::int32_t t = gf_tickNow();
    LiveAircraft& rolling = test::aircraftInSim(
        "B738",
        {runway(0.0, t, 0.0, 40.0), runway(400.0, t + 1000, 0.0, 100.0), runway(1400.0, t + 2000, 0.0, 150.0),
         runway(2500.0, t + 3000, 300.0, 160.0, 2000.0), runway(3700.0, t + 4000, 700.0, 165.0, 2200.0),
         runway(5000.0, t + 5000, 1100.0, 170.0, 2200.0), runway(6400.0, t + 6000, 1500.0, 175.0, 2200.0),
         runway(7900.0, t + 7000, 1900.0, 180.0, 2200.0), runway(9500.0, t + 8000, 2300.0, 185.0, 2200.0)});
    rolling.position.heading = 90.0 * kDegrees;
    const std::uint32_t id = rolling.objectId;
    lf_startTakeOffRoll(rolling);
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_FLAPS_SET), std::vector<std::uint32_t>{3072});

    std::vector<std::uint32_t> phases;
    double lowestPitch = 0.0;
    for (int tick = 0; tick < 8000; ++tick) {
        test::runTicks(1);
        LiveAircraft& aircraft = *gf_findLiveByObjectId(id);
        // The simulator's ground data: the runway is at sea level.
        aircraft.heightAboveGround = aircraft.position.altitude;
        if (phases.empty() || phases.back() != aircraft.phase)
            phases.push_back(aircraft.phase);
        lowestPitch = std::min(lowestPitch, aircraft.position.pitch);
    }
    const LiveAircraft& aircraft = *gf_findLiveByObjectId(id);
    EXPECT_EQ(phases, (std::vector<std::uint32_t>{PHASE_TAXI, PHASE_LIFT_OFF, PHASE_AIRBORNE}));
    EXPECT_FALSE(aircraft.onGround);
    EXPECT_LT(lowestPitch, -5.0 * kDegrees) << "nose up";
    EXPECT_GT(aircraft.position.altitude, 1000.0);
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_GEAR_SET).front(), 0u);
    const std::vector<std::uint32_t> throttle = test::eventsOf(id, CLIENT_EVENT_THROTTLE_SET);
    ASSERT_FALSE(throttle.empty());
    EXPECT_EQ(throttle.back(), 11468u) << "climb power after the climb-out";
}

// Slow reports on the runway never lift an aircraft off.
TEST_F(FlightPhasesTest, RollingReportsBelowLiftOffSpeedStayOnTheGround) {
    const std::int32_t t = gf_tickNow();
    LiveAircraft& rolling = test::aircraftInSim(
        "B738", {runway(0.0, t, 0.0, 50.0), runway(400.0, t + 1000, 0.0, 80.0),
                 runway(900.0, t + 2000, 0.0, 100.0), runway(1400.0, t + 3000, 200.0, 100.0, 100.0)});
    rolling.position.heading = 90.0 * kDegrees;
    const std::uint32_t id = rolling.objectId;
    lf_startTakeOffRoll(rolling);
    test::runTicks(2500);
    const LiveAircraft& aircraft = *gf_findLiveByObjectId(id);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_TRUE(aircraft.takeOffRoll);
}

// Reports on the runway that end: a take-off roll (its speed grew) goes on
// on invented samples, which climb from 100 kt on, lifts off and climbs
// away; a landing roll-out with a speed kept from the touchdown starts no
// take-off roll, and a roll whose last report is back at a taxi's pace is
// no take-off: neither leaves the ground, and each is removed when the
// invented samples run out.
TEST_F(FlightPhasesTest, ARollWhoseReportsStopClimbsOnlyWhenItIsATakeOff) {
    struct Case {
        const char* name;
        double speeds[3];
        bool liftsOff;
    };
    const Case cases[] = {
        {"take-off roll", {60.0, 80.0, 100.0}, true},
        {"landing roll-out, speed kept", {104.0, 104.0, 104.0}, false},
        // Rolling at 45 and 50 kt, then back at a taxi's pace: no take-off.
        {"take-off roll fallen back to a taxi", {45.0, 50.0, 20.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        test::useParkAirport("LSZH", "ZRH", kLat, kLon, 0.0);
        const std::int32_t t = gf_tickNow();
        LiveAircraft& rolling = test::aircraftInSim("B738", {runway(0.0, t, 0.0, c.speeds[0]),
                                                             runway(110.0, t + 200, 0.0, c.speeds[1]),
                                                             runway(220.0, t + 400, 0.0, c.speeds[2])});
        rolling.position.heading = 90.0 * kDegrees;
        const std::uint32_t id = rolling.objectId;
        bool lifted = false;
        double highest = 0.0;
        for (int tick = 0; tick < 15000; ++tick) {
            test::runTicks(1);
            LiveAircraft* aircraft = gf_findLiveByObjectId(id);
            if (!aircraft || aircraft->state != AI_IN_SIM)
                break;
            // The simulator's ground data: the runway is at sea level.
            aircraft->heightAboveGround = aircraft->position.altitude;
            lifted = lifted || aircraft->phase == PHASE_LIFT_OFF;
            highest = std::max(highest, aircraft->position.altitude);
        }
        EXPECT_EQ(lifted, c.liftsOff);
        if (c.liftsOff)
            EXPECT_GT(highest, 100.0);
        else
            EXPECT_EQ(highest, 0.0);
        const LiveAircraft* aircraft = gf_findLiveByObjectId(id);
        ASSERT_NE(aircraft, nullptr);
        EXPECT_EQ(aircraft->state, AI_REMOVING);
    }
}

// Lift-off needs a report that says airborne; climb rates of reports on the
// ground (kept from another message) do not lift an aircraft off, a heavy
// reported airborne a little below its table speed does.
TEST_F(FlightPhasesTest, OnlyAirborneReportsLiftOff) {
    struct Case {
        const char* name;
        const char* type;
        double altitude; // of the later reports
        double speed;
        double rate;
        bool liftOff;
    };
    const Case cases[] = {
        {"ground reports climbing", "B738", 0.0, 150.0, 600.0, false},
        {"airborne, climbing", "B738", 300.0, 150.0, 600.0, true},
        {"heavy airborne at 140 kt", "B77W", 30.0, 140.0, 64.0, true},
        {"heavy airborne at 110 kt", "B77W", 30.0, 110.0, 64.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        test::useParkAirport("LSZH", "ZRH", kLat, kLon, 0.0);
        const std::int32_t t = gf_tickNow();
        LiveAircraft& aircraft = test::aircraftInSim(
            c.type, {runway(0.0, t, 0.0, 130.0), runway(140.0, t + 200, c.altitude, c.speed, c.rate),
                     runway(290.0, t + 400, c.altitude + 10.0, c.speed, c.rate)});
        aircraft.position.heading = 90.0 * kDegrees;
        lf_startTakeOffRoll(aircraft);
        lf_stepToNextSample(aircraft);
        EXPECT_EQ(aircraft.phase == PHASE_LIFT_OFF, c.liftOff);
    }
}

// Reports of a roll queued before the aircraft came into the simulator:
// the ground step starts the take-off roll.
TEST_F(FlightPhasesTest, QueuedRollReportsStartTheTakeOffRoll) {
    const std::int32_t t = gf_tickNow();
    LiveAircraft& aircraft =
        test::aircraftInSim("B738", {runway(0.0, t, 0.0, 45.0), runway(50.0, t + 200, 0.0, 55.0),
                                     runway(110.0, t + 400, 0.0, 65.0)});
    aircraft.position.heading = 90.0 * kDegrees;
    EXPECT_FALSE(aircraft.takeOffRoll);
    lf_stepToNextSample(aircraft);
    EXPECT_TRUE(aircraft.takeOffRoll);
}

TEST_F(FlightPhasesTest, LiftOffSpeedsByCategory) {
    const std::pair<std::uint32_t, double> cases[] = {
        {CATEGORY_LIGHT, 90.0},  {CATEGORY_BUZJET, 110.0},    {CATEGORY_LARGE, 140.0},
        {CATEGORY_HEAVY, 150.0}, {CATEGORY_HIGH_PERF, 220.0}, {CATEGORY_ROTORCRAFT, 0.0},
    };
    for (const auto& [category, speed] : cases)
        EXPECT_EQ(gf_liftOffSpeed(category), speed) << category;
}

// The landing roll slows down with spoilers out and ends when the aircraft
// turns off the runway.
TEST_F(FlightPhasesTest, LandingRollEndsWhenTheAircraftTurnsOff) {
    struct Case {
        const char* name;
        double speed;
        double headingDegrees;
        bool rolling;
        std::vector<std::uint32_t> spoilers;
        std::vector<std::uint32_t> flaps;
    };
    const Case cases[] = {
        {"fast on the runway", 120.0, 92.0, true, {}, {}},
        {"slow on the runway", 60.0, 95.0, true, {0}, {3072}},
        {"turned off", 20.0, 105.0, false, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        const std::int32_t t = gf_tickNow();
        LiveAircraft& aircraft =
            test::aircraftInSim("B738", {runway(0.0, t, 0.0, c.speed), runway(200.0, t + 500, 0.0, c.speed)});
        aircraft.flapsStep = 3;
        aircraft.landingRoll = true;
        aircraft.touchdownHeading = 90.0 * kDegrees;
        aircraft.position.heading = c.headingDegrees * kDegrees;
        lf_landingRollStep(aircraft);
        EXPECT_EQ(aircraft.landingRoll, c.rolling);
        EXPECT_EQ(test::eventsOf(aircraft.objectId, CLIENT_EVENT_SPOILERS_SET), c.spoilers);
        EXPECT_EQ(test::eventsOf(aircraft.objectId, CLIENT_EVENT_FLAPS_SET), c.flaps);
    }
}

} // namespace

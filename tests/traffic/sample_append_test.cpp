#include "airport_data/stands.h"
#include "sim_link/sim_link.h"
#include "traffic/intake.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"

#include <gtest/gtest.h>

namespace {

using test::sampleAt;

// One metre of latitude in degrees.
constexpr double kMetre = 1.0 / 111132.95;

class SampleAppendTest : public test::TrafficTest {
protected:
    // An aircraft in the simulator on the ground, taxiing, last sample at
    // 52.0/4.0 due at tick 1000.
    LiveAircraft& taxiing(double lastSpeed = 10.0, bool lastStationary = false) {
        TrafficSample last = sampleAt(52.0, 4.0, 1000, 0.0, lastSpeed);
        last.stationary = lastStationary;
        LiveAircraft& aircraft = addLive(0x484001, "KLM1", "B738", {last});
        aircraft.state = AI_IN_SIM;
        aircraft.objectId = 40;
        aircraft.onGround = true;
        aircraft.phase = PHASE_TAXI;
        return aircraft;
    }
};

struct StationaryCase {
    const char* name;
    double north;     // metres from the last sample
    double speed;     // knots
    double lastSpeed; // knots
    bool airborne;
    bool takeOffRoll;
    bool appended;
    bool stationary;
    double speedAfter;
};

TEST_F(SampleAppendTest, StationaryTestOnTheGround) {
    const StationaryCase cases[] = {
        {"same place", 0, 3, 10, false, false, true, true, 0},
        {"same place in the take-off roll after 30 kt", 0, 3, 35, false, true, false, false, 0},
        {"same place in the take-off roll, stopped", 0, 0, 35, false, true, true, true, 0},
        {"jitter within 0.00015 degrees", 10, 3, 10, false, false, true, true, 0},
        {"jitter in the take-off roll after 50 kt", 10, 3, 55, false, true, false, false, 0},
        {"farther and moving", 100, 12, 10, false, false, true, false, 12},
        {"farther, stopped, taxiing", 100, 0, 10, false, false, true, false, 0},
        {"farther, stopped in the take-off roll after 50 kt", 100, 0, 60, false, true, false, false, 0},
    };
    for (const StationaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(c.lastSpeed);
        aircraft.takeOffRoll = c.takeOffRoll;
        TrafficSample sample = sampleAt(52.0 + c.north * kMetre, 4.0, 1300, c.airborne ? 500 : 0, c.speed);
        lf_appendSample(aircraft, sample);
        ASSERT_EQ(aircraft.samples.size(), c.appended ? 2u : 1u);
        if (!c.appended)
            continue;
        const TrafficSample& added = aircraft.samples.back();
        EXPECT_EQ(added.stationary, c.stationary);
        EXPECT_EQ(added.groundSpeed, c.speedAfter);
        if (c.north == 10) {
            // The jitter is taken back to where the aircraft stands.
            EXPECT_EQ(added.latitude, 52.0);
        }
    }
}

TEST_F(SampleAppendTest, DueTicksKeepTheirOrder) {
    LiveAircraft& aircraft = taxiing();
    lf_appendSample(aircraft, sampleAt(52.001, 4.0, 900, 0.0, 12));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples.back().dueTick, 1001);
}

TEST_F(SampleAppendTest, AStopAfterTaxiingIsKeptShort) {
    // Moving, then stationary reports for 10 s; the next movement drops the
    // short stop.
    LiveAircraft& aircraft = taxiing();
    aircraft.samples.push_back(sampleAt(52.0001, 4.0, 1500, 0.0, 0.0));
    aircraft.samples.back().stationary = true;
    aircraft.samples.push_back(sampleAt(52.0001, 4.0, 2000, 0.0, 0.0));
    aircraft.samples.back().stationary = true;
    lf_appendSample(aircraft, sampleAt(52.0011, 4.0, 2300, 0.0, 12));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples[0].dueTick, 1000);
    EXPECT_EQ(aircraft.samples[1].dueTick, 2300);
}

TEST_F(SampleAppendTest, StandingStillOnlyTheOldestStopIsKept) {
    g_tick.store(500);
    LiveAircraft& aircraft = taxiing(0.0, true);
    aircraft.samples.push_back(sampleAt(52.0, 4.0, 1500, 0.0, 0.0));
    aircraft.samples.back().stationary = true;
    lf_appendSample(aircraft, sampleAt(52.0, 4.0, 2300, 0.0, 0.0));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    // Two stationary samples: the first is due now with the second's speed.
    EXPECT_EQ(aircraft.samples[0].dueTick, 501);
    EXPECT_EQ(aircraft.samples[1].dueTick, 2300);
}

TEST_F(SampleAppendTest, TaxiingAt43KnotsAndGettingFasterStartsTheTakeOffRoll) {
    struct Case {
        const char* name;
        double lastSpeed;
        double speed;
        double altitude;
        bool roll;
    };
    const Case cases[] = {
        {"faster", 45, 50, 0, true},
        {"airborne", 30, 35, 200, true},
        {"below 43 kt", 40, 42, 0, false},
        // A landing roll seen without its touchdown, and the speed a feed
        // keeps from it.
        {"slowing down", 60, 50, 0, false},
        {"the same speed", 104, 104, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(c.lastSpeed);
        lf_appendSample(aircraft, sampleAt(52.002, 4.0, 1300, c.altitude, c.speed));
        EXPECT_EQ(aircraft.takeOffRoll, c.roll);
    }
}

TEST_F(SampleAppendTest, AirborneReportsInTheLandingRollAreAGoAround) {
    LiveAircraft& aircraft = taxiing(120.0);
    aircraft.samples.back().airborne = true;
    aircraft.samples.back().altitude = 200;
    aircraft.landingRoll = true;
    aircraft.landed = true;
    aircraft.position.heading = 0.0; // north, towards the new report
    lf_appendSample(aircraft, sampleAt(52.01, 4.0, 1300, 300, 130));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_TRUE(aircraft.takeOffRoll);
    EXPECT_FALSE(aircraft.landed);
    EXPECT_EQ(aircraft.throttleStep, 3u);
    EXPECT_EQ(aircraft.flapsStep, 1u);
    EXPECT_EQ(aircraft.maxDelay, 5000);
    std::lock_guard lock(g_simConnectMutex);
    const bool spoilers = std::any_of(g_clientEvents.begin(), g_clientEvents.end(), [](const ClientEvent& e) {
        return e.eventId == CLIENT_EVENT_SPOILERS_SET && e.data == 16383;
    });
    EXPECT_TRUE(spoilers);
}

TEST_F(SampleAppendTest, LandingRollRefusesReportsBehindTheAircraft) {
    LiveAircraft& aircraft = taxiing(100.0);
    aircraft.samples.push_back(sampleAt(52.01, 4.0, 1300, 0.0, 90));
    aircraft.landingRoll = true;
    aircraft.position.heading = 0.0; // rolling north
    // Behind the last sample: it is dropped, the new one appended.
    lf_appendSample(aircraft, sampleAt(52.005, 4.0, 1600, 0.0, 60));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples.back().dueTick, 1600);
    // Faster than the last sample and above 40 kt: its speed is the last's.
    lf_appendSample(aircraft, sampleAt(52.006, 4.0, 1900, 0.0, 70));
    EXPECT_EQ(aircraft.samples.back().groundSpeed, 60.0);
}

TEST_F(SampleAppendTest, PushBackEndsWhenTheAircraftIsClearlyAway) {
    LiveAircraft& aircraft = taxiing();
    aircraft.phase = PHASE_PUSH_BACK_DONE;
    aircraft.pushBackCountdown = 3;
    aircraft.position.latitude = 52.0;
    aircraft.position.longitude = 4.0;
    const double span = aircraft.halfWingspanNm * 1852.0; // metres
    lf_appendSample(aircraft, sampleAt(52.0 + 2.0 * span * kMetre, 4.0, 1300, 0.0, 5));
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.phase, PHASE_PUSH_BACK_DONE);
    lf_appendSample(aircraft, sampleAt(52.0 + 7.0 * span * kMetre, 4.0, 1600, 0.0, 8));
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_EQ(aircraft.previousPhase, PHASE_PUSH_BACK_DONE);
    EXPECT_EQ(aircraft.pushBackCountdown, 0u);
}

class StandArrivalTest : public SampleAppendTest {
protected:
    LiveAircraft& parked() {
        lf_appendStand("A12", {}, StandPosition{52.0, 4.0, 0.0}, 30.0, false, false, false);
        {
            std::lock_guard lock(g_standsMutex);
            gf_numberStands(g_stands);
        }
        g_stands[0].occupied = 1;
        LiveAircraft& aircraft = taxiing(0.0, true);
        aircraft.phase = PHASE_PARKED;
        aircraft.previousPhase = PHASE_TAXI_TO_STAND;
        aircraft.standId = 1;
        aircraft.parkedLatitude = 52.0;
        aircraft.parkedLongitude = 4.0;
        gf_resetStandDistances(aircraft);
        return aircraft;
    }
};

TEST_F(StandArrivalTest, ReportsAtTheStandAreNotFlownToUntilTheAircraftMovesAway) {
    LiveAircraft& aircraft = parked();
    aircraft.previousPhase = PHASE_AIRBORNE;
    const double wingspan = 2.0 * aircraft.halfWingspanNm * 1852.0; // metres
    lf_appendSample(aircraft, sampleAt(52.0 + 5 * kMetre, 4.0, 1300));
    EXPECT_TRUE(aircraft.standApproach);
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_NEAR(aircraft.firstStandDistance * 1852.0, 5.0, 0.01);
    // Each 4 m farther counts; only more than half a wingspan away leaves.
    lf_appendSample(aircraft, sampleAt(52.0 + 9 * kMetre, 4.0, 1600));
    EXPECT_EQ(aircraft.standArrivalCount, 1u);
    EXPECT_EQ(aircraft.samples.size(), 1u);
    lf_appendSample(aircraft, sampleAt(52.0 + (6 + 0.55 * wingspan) * kMetre, 4.0, 1900, 0.0, 3));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_FALSE(aircraft.samples.back().stationary);
    EXPECT_TRUE(aircraft.movedWhileParked);
    EXPECT_EQ(g_stands[0].occupied, 0);
    EXPECT_EQ(aircraft.phase, PHASE_PARKED);
}

TEST_F(StandArrivalTest, FarFromItsStandTheAircraftIsRemoved) {
    LiveAircraft& aircraft = parked();
    lf_appendSample(aircraft, sampleAt(52.0 + 250 * kMetre, 4.0, 1300, 0.0, 10));
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.state, AI_REMOVING);
    EXPECT_EQ(g_stands[0].occupied, 0);
}

TEST_F(StandArrivalTest, TaxiingToAStandAndPassingItReturnsToTaxiing) {
    LiveAircraft& aircraft = parked();
    aircraft.phase = PHASE_TAXI_TO_STAND;
    aircraft.previousPhase = PHASE_TAXI;
    lf_appendSample(aircraft, sampleAt(52.0 + 120 * kMetre, 4.0, 1300, 0.0, 10));
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_EQ(aircraft.previousPhase, PHASE_TAXI_TO_STAND);
}

} // namespace

#include "sim_link/sim_ids.h"
#include "traffic/stand_arrival.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using test::kDegrees;
using test::kMetreLat;

using test::kLat;
using test::kLon;

class ArrivalAtStandTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetMotionRun();
        test::useParkAirport("LSZH", "ZRH", kLat, kLon, 1400.0);
    }
    // A taxiing aircraft the metres south of the stand, heading north,
    // standing at its only sample; its stand is the given one.
    static LiveAircraft& taxiingTowards(const Stand& stand, double metresSouth,
                                        const std::string& type = "B738") {
        LiveAircraft& aircraft = test::aircraftInSim(
            type, {test::sampleAt(stand.latitude - metresSouth * kMetreLat, stand.longitude, gf_tickNow())});
        aircraft.position.heading = 0.0;
        aircraft.standId = stand.number;
        aircraft.parkedLatitude = stand.latitude;
        aircraft.parkedLongitude = stand.longitude;
        aircraft.parkedHeading = stand.heading;
        aircraft.phase = PHASE_TAXI_TO_STAND;
        return aircraft;
    }
};

TEST_F(ArrivalAtStandTest, FinalLegEndsOnTheStandAndStopsThere) {
    const Stand& stand = test::addStand("E12", kLat, kLon, 30.0, 30.0);
    LiveAircraft& aircraft = taxiingTowards(stand, 0.5);
    const std::int32_t due = aircraft.samples.front().dueTick;
    lf_appendStandLeg(aircraft, stand.latitude, stand.longitude, stand.heading);
    ASSERT_EQ(aircraft.samples.size(), 3u);
    const TrafficSample& onStand = aircraft.samples[1];
    const TrafficSample& stopped = aircraft.samples[2];
    EXPECT_EQ(onStand.latitude, stand.latitude);
    EXPECT_FALSE(onStand.stationary);
    // A short leg still takes a second.
    EXPECT_EQ(onStand.dueTick, due + 100);
    EXPECT_TRUE(stopped.stationary);
    EXPECT_EQ(stopped.groundSpeed, 0.0);
    EXPECT_EQ(stopped.dueTick, onStand.dueTick + 50);
    EXPECT_DOUBLE_EQ(aircraft.targetHeading, stand.heading);
}

// Driven by the motion pass: the aircraft rolls onto the stand, turns to its
// heading, parks and shuts down.
TEST_F(ArrivalAtStandTest, AircraftRollsOntoItsStandAndParks) {
    const Stand& stand = test::addStand("E12", kLat, kLon, 30.0, 30.0);
    LiveAircraft& taxiing = taxiingTowards(stand, 40.0);
    const std::uint32_t objectId = taxiing.objectId;
    const std::uint32_t hexId = taxiing.hexId;
    lf_appendStandLeg(taxiing, stand.latitude, stand.longitude, stand.heading);
    test::runTicks(3000);
    const LiveAircraft& aircraft = *gf_findLiveByObjectId(objectId);
    EXPECT_EQ(aircraft.state, AI_IN_SIM);
    EXPECT_EQ(aircraft.phase, PHASE_PARKED);
    EXPECT_LT(gf_distanceNm(LatLon{aircraft.position.latitude, aircraft.position.longitude},
                            LatLon{stand.latitude, stand.longitude}) *
                  1852.0,
              2.0);
    // Its reports have ended: it waits there a week.
    ASSERT_FALSE(aircraft.samples.empty());
    EXPECT_GT(aircraft.samples.back().dueTick, gf_tickNow() + 60000000);
    EXPECT_EQ(test::eventsOf(objectId, CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN).size(), 1u);
    EXPECT_NE(std::find(g_newLiveIds.begin(), g_newLiveIds.end(), hexId), g_newLiveIds.end());
}

// When the replay runs dry in phase 5 the aircraft parks only within 2 m
// of the stand; a cargo aircraft teaches its stand to take cargo.
TEST_F(ArrivalAtStandTest, ArrivalNeedsTheStandWithinTwoMetres) {
    struct Case {
        const char* name;
        double metresAway;
        bool cargo;
        std::uint32_t phase;
        std::uint8_t standCargo;
    };
    const Case cases[] = {
        {"one metre away", 1.0, false, PHASE_PARKED, 0},
        {"one metre away, cargo", 1.0, true, PHASE_PARKED, 1},
        {"five metres away", 5.0, true, PHASE_TAXI, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        const Stand& stand = test::addStand("C1", kLat, kLon, 0.0, 30.0);
        LiveAircraft& aircraft = taxiingTowards(stand, c.metresAway);
        aircraft.cargo = c.cargo ? 1 : 0;
        aircraft.position.latitude = aircraft.samples.front().latitude;
        const std::uint32_t updates = g_standUpdates;
        lf_checkStandArrival(aircraft);
        EXPECT_EQ(aircraft.phase, c.phase);
        EXPECT_EQ(g_stands.front().cargo, c.standCargo);
        EXPECT_EQ(g_standUpdates - updates, c.standCargo);
        EXPECT_EQ(g_stands.front().occupied, c.phase == PHASE_PARKED ? 1 : 0);
    }
}

TEST_F(ArrivalAtStandTest, StandIdsFindTheirStandWhereverItIsListed) {
    test::addStand("A1", kLat, kLon, 0.0, 30.0);
    test::addStand("A2", kLat + 0.001, kLon, 0.0, 30.0);
    EXPECT_EQ(gf_standWithId(0), nullptr);
    EXPECT_EQ(gf_standWithId(2)->id, "A2");
    std::swap(g_stands[0], g_stands[1]);
    EXPECT_EQ(gf_standWithId(2)->id, "A2");
    EXPECT_EQ(gf_standWithId(3), nullptr);
}

} // namespace

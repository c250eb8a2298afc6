#include "sim_link/sim_ids.h"
#include "sim_link/user_aircraft.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

struct TaxiSearchCase {
    const char* name;
    double metresAway;
    bool wideRadius;
    bool found;
};

// A taxiing aircraft that has stopped looks for a free stand within 20 m,
// or 55 m after a landing; found, it takes the stand's place and heading and
// rolls onto it on a final leg in phase 5.
TEST_F(ArrivalAtStandTest, AStoppedTaxiingAircraftTakesAFreeStandNearby) {
    const TaxiSearchCase cases[] = {
        {"15 m away", 15.0, false, true},
        {"25 m away", 25.0, false, false},
        {"25 m away after a landing", 25.0, true, true},
        {"50 m away after a landing", 50.0, true, true},
        {"60 m away after a landing", 60.0, true, false},
    };
    for (const TaxiSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        test::useParkAirport("LSZH", "ZRH", kLat, kLon, 1400.0);
        test::addStand("E12", kLat, kLon, 90.0, 30.0, true);
        const double lat = kLat - c.metresAway * kMetreLat;
        LiveAircraft& aircraft = test::aircraftInSim(
            "B738", {test::sampleAt(lat, kLon, gf_tickNow()), test::sampleAt(lat, kLon, gf_tickNow() + 100)});
        const Stand& stand = g_stands.front();
        EXPECT_EQ(lf_findStandForTaxiing(aircraft, c.wideRadius), c.found);
        if (!c.found) {
            EXPECT_EQ(aircraft.phase, PHASE_TAXI);
            EXPECT_EQ(aircraft.standId, 0u);
            EXPECT_EQ(aircraft.samples.size(), 2u);
            continue;
        }
        EXPECT_EQ(aircraft.phase, PHASE_TAXI_TO_STAND);
        EXPECT_EQ(aircraft.standId, stand.number);
        EXPECT_EQ(aircraft.parkedLatitude, stand.latitude);
        EXPECT_EQ(aircraft.parkedLongitude, stand.longitude);
        EXPECT_DOUBLE_EQ(aircraft.parkedHeading, 90.0 * kDegrees);
        EXPECT_EQ(aircraft.standCargo, 1);
        // The queue is cut to the current sample, then the leg onto the stand.
        ASSERT_EQ(aircraft.samples.size(), 3u);
        EXPECT_EQ(aircraft.samples[0].latitude, lat);
        EXPECT_EQ(aircraft.samples[1].latitude, stand.latitude);
        EXPECT_TRUE(aircraft.samples[2].stationary);
    }
}

// The reserved stand and the stand under the user aircraft are never taken;
// an aircraft that stopped where it searched before does not search again
// until its last sample moves.
TEST_F(ArrivalAtStandTest, UserStandsAreRefusedAndASpotIsTriedOnce) {
    test::useParkAirport("LSZH", "ZRH", kLat, kLon, 1400.0);
    test::addStand("E12", kLat, kLon, 0.0, 30.0);
    const double lat = kLat - 10.0 * kMetreLat;
    LiveAircraft& aircraft = test::aircraftInSim("B738", {test::sampleAt(lat, kLon, gf_tickNow())});

    g_reservedStand = "E12";
    EXPECT_FALSE(lf_findStandForTaxiing(aircraft, false));
    g_reservedStand.clear();
    // The same spot again: no new search, though the stand is free now.
    EXPECT_FALSE(lf_findStandForTaxiing(aircraft, false));
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);

    // Moved a metre on: searched again, but the user now stands there.
    aircraft.samples.back().latitude += kMetreLat;
    UserState user;
    user.latitude = kLat;
    user.longitude = kLon;
    g_userStateCache.store(user);
    g_userOnGround.store(1);
    EXPECT_FALSE(lf_findStandForTaxiing(aircraft, false));

    aircraft.samples.back().latitude += kMetreLat;
    g_userStateCache.store(UserState{});
    EXPECT_TRUE(lf_findStandForTaxiing(aircraft, false));
    EXPECT_EQ(aircraft.standId, g_stands.front().number);
    g_userOnGround.store(0);
}

// Aircraft parked at an adjacent stand whose wings would touch the newcomer's
// make place; live and static alike.
TEST_F(ArrivalAtStandTest, ParkedNeighboursWhoseWingsWouldTouchMakePlace) {
    test::useParkAirport("LSZH", "ZRH", kLat, kLon, 1400.0);
    test::addStand("E12", kLat, kLon, 0.0, 30.0);
    test::addStand("E14", kLat, kLon + 25.0 * kMetreLat / std::cos(kLat * kDegrees), 0.0, 30.0);
    test::addStand("E16", kLat, kLon - 25.0 * kMetreLat / std::cos(kLat * kDegrees), 0.0, 30.0);
    ASSERT_EQ(g_stands[0].neighbours.size(), 2u);
    const AiAircraft& parked = test::parkedInSim("B738", "KLM9*", g_stands[2]);
    const std::uint32_t parkedObject = parked.objectId;
    LiveAircraft& neighbour = test::aircraftInSim(
        "B738", {test::sampleAt(g_stands[1].latitude, g_stands[1].longitude, gf_tickNow())}, "DLH4");
    neighbour.phase = PHASE_PARKED;
    neighbour.standId = g_stands[1].number;
    const std::uint32_t neighbourObject = neighbour.objectId;
    LiveAircraft& taxiing =
        test::aircraftInSim("B738", {test::sampleAt(kLat - 5.0 * kMetreLat, kLon, gf_tickNow())}, "SWR1");
    ASSERT_TRUE(lf_findStandForTaxiing(taxiing, false));
    EXPECT_EQ(gf_findLiveByObjectId(neighbourObject)->state, AI_REMOVING);
    EXPECT_EQ(gf_findParkedByObjectId(parkedObject)->state, AI_REMOVING);
    EXPECT_EQ(std::count(g_removalQueue.begin(), g_removalQueue.end(), neighbourObject), 1);
    EXPECT_EQ(std::count(g_removalQueue.begin(), g_removalQueue.end(), parkedObject), 1);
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

/*
 * Places the user and some traffic around one reference point and checks which traffic gives way:
 * in flight, on final, on the ground, and as a new aircraft. Every test first writes the user's
 * state to globals with userAt, then creates the traffic, then calls the check, which reads both.
 * The outcome shows in an aircraft's state, in g_removalQueue or in the returned flag. What the
 * check remembers of its last look is global too, so the tests depend on SetUp clearing it.
 */
#include "core/settings.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/user_collision.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using test::kDegrees;

using test::kLat;
using test::kLon;

class UserCollisionTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetMotionRun();
        gf_resetUserCollisionCheck();
    }
    static void userAt(double lat, double lon, double altitude, double aboveGround, double headingDegrees,
                       bool onGround) {
        UserState user;
        user.latitude = lat;
        user.longitude = lon;
        user.altitude = altitude;
        user.altitudeAboveGround = aboveGround;
        user.heading = headingDegrees * kDegrees;
        g_userState.store(user);
        // Kept apart from the state and not derived from the height, so callers must pass a flag
        // that agrees with aboveGround.
        g_userOnGround.store(onGround ? 1 : 0);
    }
    // An aircraft in the simulator at the position (metres and bearing from
    // the reference point), flying or rolling on the heading.
    static LiveAircraft& aircraftAt(double bearing, double metres, double altitude, double headingDegrees) {
        const LatLon at = test::offset(kLat, kLon, bearing, metres);
        LiveAircraft& aircraft = test::aircraftInSim(
            "B738", {test::sampleAt(at.lat, at.lon, gf_tickNow() + 1000, altitude, 150.0)});
        // Current and target heading are set alike, so that the aircraft is not in a turn when the
        // check looks at it.
        aircraft.position.heading = headingDegrees * kDegrees;
        aircraft.targetHeading = aircraft.position.heading;
        return aircraft;
    }
};

// The air rule: removed when the user lies near the aircraft's line of
// flight, close by and at a similar altitude.
TEST_F(UserCollisionTest, AirborneAircraftOnTheUsersPathIsRemoved) {
    struct Case {
        const char* name;
        double bearing; // of the aircraft from the user
        double metres;
        double altitude;
        double heading;
        bool removed;
    };
    // The first row meets the whole rule. The third differs from it in altitude alone (6500
    // against the user's 5000 ft), the fourth in distance alone (9260 m / 1852 = 5 nm). In the
    // second the line of flight passes 2 nm beside the user.
    const Case cases[] = {
        {"head on, 2 nm ahead", 0.0, 3704.0, 5000.0, 180.0, true},
        {"crossing 2 nm to the side", 90.0, 3704.0, 5000.0, 0.0, false},
        {"head on, 1500 ft above", 0.0, 3704.0, 6500.0, 180.0, false},
        {"head on, 5 nm away", 0.0, 9260.0, 5000.0, 180.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        userAt(kLat, kLon, 5000.0, 4000.0, 0.0, false);
        LiveAircraft& aircraft = aircraftAt(c.bearing, c.metres, c.altitude, c.heading);
        gf_avoidUserAircraft();
        EXPECT_EQ(aircraft.state == AI_REMOVING, c.removed);
    }
}

TEST_F(UserCollisionTest, AircraftLinedUpAheadOfAUserLowOnFinalIsRemoved) {
    userAt(kLat, kLon, 300.0, 300.0, 90.0, false);
    const std::uint32_t lined = aircraftAt(90.0, 1200.0, 0.0, 90.0).objectId;
    const std::uint32_t beside = aircraftAt(0.0, 300.0, 0.0, 90.0).objectId;
    // Direction decides, not distance: this aircraft is 300 m away but square to the user's
    // heading of 90 and stays, while the one 1200 m straight ahead goes.
    EXPECT_FALSE(gf_removeLiveNearUserPath(*gf_findLiveByObjectId(beside)));
    EXPECT_TRUE(gf_removeLiveNearUserPath(*gf_findLiveByObjectId(lined)));
    EXPECT_EQ(gf_findLiveByObjectId(lined)->state, AI_REMOVING);
}

TEST_F(UserCollisionTest, OnTheGroundOverlappingAircraftGiveWay) {
    userAt(kLat, kLon, 0.0, 0.0, 0.0, true);
    // 17 m in nautical miles, about 0.0092.
    g_userHalfSpan.store(17.0 / 1852.0);
    test::addStand("A1", kLat + 20 * test::kMetreLat, kLon, 0.0, 40.0);
    test::addStand("A2", kLat + 200 * test::kMetreLat, kLon, 0.0, 40.0);
    const std::uint32_t parked = test::parkedInSim("B738", "DLH1", g_stands[0]).objectId;
    const std::uint32_t parkedAway = test::parkedInSim("B738", "DLH2", g_stands[1]).objectId;
    // Farther from the user than the parked aircraft (25 m against 20 m), yet expected first in
    // the queue, so live traffic goes before static whatever the distance.
    const std::uint32_t live = aircraftAt(180.0, 25.0, 0.0, 0.0).objectId;
    const std::uint32_t distant = aircraftAt(180.0, 300.0, 0.0, 0.0).objectId;

    // A live aircraft first, one a second.
    gf_avoidUserAircraft();
    EXPECT_EQ(g_removalQueue, std::deque<std::uint32_t>{live});
    gf_avoidUserAircraft();
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{live, parked}));
    gf_avoidUserAircraft();
    // Aircraft already being removed are not queued again, and those 200 m and 300 m away are out
    // of reach.
    EXPECT_EQ(g_removalQueue.size(), 2u);
    EXPECT_EQ(gf_findLiveByObjectId(distant)->state, AI_IN_SIM);
    EXPECT_NE(g_removalQueue.back(), parkedAway);

    // Without the setting nothing is removed.
    COLLISION_USER_GND.store(false);
    const std::uint32_t again = aircraftAt(180.0, 25.0, 0.0, 0.0).objectId;
    gf_avoidUserAircraft();
    EXPECT_EQ(gf_findLiveByObjectId(again)->state, AI_IN_SIM);
}

// A restart while the user stands still: the next run's static aircraft at
// the user's stand are examined, although the user has not moved since the
// last run looked at that spot.
TEST_F(UserCollisionTest, ANewRunExaminesTheStaticAircraftAtTheUsersSpotAfresh) {
    userAt(kLat, kLon, 0.0, 0.0, 0.0, true);
    g_userHalfSpan.store(17.0 / 1852.0);
    gf_avoidUserAircraft(); // the last run: nothing stood there
    // The check's own reset is not called here, so the traffic reset must be enough to make it
    // forget the spot.
    gf_resetTraffic();
    test::addStand("A1", kLat + 20 * test::kMetreLat, kLon, 0.0, 40.0);
    const std::uint32_t parked = test::parkedInSim("B738", "DLH1", g_stands[0]).objectId;
    gf_avoidUserAircraft();
    EXPECT_EQ(g_removalQueue, std::deque<std::uint32_t>{parked});
}

// The path test that holds back a new aircraft.
TEST_F(UserCollisionTest, NewAircraftAppearingOnTheUsersPathIsHeldBack) {
    userAt(kLat, kLon, 5000.0, 4000.0, 0.0, false);
    struct Case {
        const char* name;
        double bearing;
        double metres;
        double altitude;
        double track;
        bool near;
    };
    // The user flies north at 5000 ft. The first row is 9000 m (4.9 nm) ahead and 500 ft higher,
    // on a track back to the user; 5556 m is 3 nm and 12964 m is 7 nm.
    const Case cases[] = {
        {"flying towards the user", 0.0, 9000.0, 5500.0, 180.0, true},
        {"parallel, 3 nm aside", 90.0, 5556.0, 5000.0, 0.0, false},
        {"3000 ft above", 0.0, 9000.0, 8000.0, 180.0, false},
        {"7 nm away", 0.0, 12964.0, 5000.0, 180.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LatLon at = test::offset(kLat, kLon, c.bearing, c.metres);
        TrafficSample first = test::sampleAt(at.lat, at.lon, gf_tickNow() + 1000, c.altitude, 250.0);
        first.track = c.track;
        // A copy, so the phase changes on this object alone, and the path test must answer from
        // the object it is given.
        LiveAircraft aircraft = test::aircraftInSim("B738", {first});
        aircraft.phase = PHASE_NEW;
        EXPECT_EQ(gf_userNearAiTrack(aircraft), c.near);
    }
}

} // namespace

/*
 * Drives the traffic tick and the creation decision without a simulator and checks what they leave
 * in the queues. Reports become live aircraft, the decision either marks an aircraft for erasure,
 * lets it wait or queues it, and a later tick turns it into a request that is handed to the link
 * at fixed intervals. The tests set g_tick themselves, as due times are compared with it. Many
 * also cache a livery title, because the livery index is empty here. The user's position matters
 * to the collision and maximum-number tests, which measure distances from it.
 */
#include "core/numeric.h"
#include "core/settings.h"
#include "liveries/match_statistics.h"
#include "sim_link/sim_link.h"
#include "traffic/intake/intake.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using test::sampleAt;

const std::string kTitle = "Boeing 737-800 KLM";

// Starts each test with the user in the air at 47 N 8 E, no blocked callsign and both collision
// settings on, so a test changes only what it is about.
class TrafficTickTest : public test::TrafficTest {
protected:
    void SetUp() override {
        test::TrafficTest::SetUp();
        // With -1 the ten aircraft of the batch test can all be queued, whereas 0 means that no
        // live aircraft may stay.
        MAX_LIVE.store(-1);
        BLOCK_CALLSIGN.store("");
        COLLISION_USER_GND.store(true);
        COLLISION_USER_AIR.store(true);
        g_userOnGround.store(0);
        UserState user;
        user.latitude = 47.0;
        user.longitude = 8.0;
        user.altitudeAboveGround = 30000.0;
        g_userState.store(user);
    }
    // A new airborne aircraft with two samples north-east of the user,
    // first due at tick due, its title cached.
    LiveAircraft& flying(std::uint32_t hexId, const std::string& callsign, std::int32_t due,
                         double lat = 47.5) {
        // Without this entry a livery would be searched for in the empty index, and the aircraft
        // would be marked for erasure instead of created.
        g_liveTitleCache[hexId] = kTitle;
        return addLive(
            hexId, callsign, "B738",
            {sampleAt(lat, 8.5, due, 5000, 250), sampleAt(lat + 0.01, 8.51, due + 800, 5100, 250)});
    }
    // Gives back a copy made under the link's mutex, so a test can compare it after the lock is
    // gone. linkRemovals does the same for removals.
    static std::vector<CreationRequest> linkCreations() {
        std::lock_guard lock(g_simConnectMutex);
        return g_createQueue;
    }
    static std::vector<std::uint32_t> linkRemovals() {
        std::lock_guard lock(g_simConnectMutex);
        return g_removeQueue;
    }
};

// Tick 0 is a turn for both hand-overs, removals every 10 ticks and creations every 50. Each turn
// passes on one entry, and the live creation goes before the static one.
TEST_F(TrafficTickTest, TickZeroHandsOverOneRemovalAndOneCreation) {
    g_removalQueue = {31, 32};
    CreationRequest live;
    live.callsign = "KLM1";
    CreationRequest parked;
    parked.callsign = "KLM2*";
    g_liveCreationQueue = {live};
    g_parkedCreationQueue = {parked};
    gf_trafficTick();
    EXPECT_EQ(g_tick.load(), 1u);
    EXPECT_EQ(linkRemovals(), std::vector<std::uint32_t>{31});
    ASSERT_EQ(linkCreations().size(), 1u);
    EXPECT_EQ(linkCreations()[0].callsign, "KLM1");
    // The next removal after 10 ticks, the static creation after 50.
    for (int i = 1; i < 50; ++i)
        gf_trafficTick();
    // Ticks 0 to 49 have now run. The second removal went at tick 10 and the queue was then empty;
    // no creation turn has come since tick 0.
    EXPECT_EQ(linkRemovals().size(), 2u);
    EXPECT_EQ(linkCreations().size(), 1u);
    // This call runs at tick 50, the next creation turn, and with no live request left the static
    // one goes.
    gf_trafficTick();
    ASSERT_EQ(linkCreations().size(), 2u);
    EXPECT_EQ(linkCreations()[1].callsign, "KLM2*");
}

// The turns come at ticks 0, 50 and 100, and each round queues a live request just before its
// turn. So three live creations reach the link in 150 ticks and the static one is still waiting.
TEST_F(TrafficTickTest, StaticCreationsWaitWhileLiveOnesWait) {
    CreationRequest parked;
    parked.callsign = "KLM2*";
    g_parkedCreationQueue = {parked};
    for (int round = 0; round < 3; ++round) {
        g_liveCreationQueue.push_back(CreationRequest{});
        for (int i = 0; i < 50; ++i)
            gf_trafficTick();
    }
    EXPECT_EQ(linkCreations().size(), 3u);
    EXPECT_EQ(g_parkedCreationQueue.size(), 1u);
}

TEST_F(TrafficTickTest, PendingRecordsAreMatchedTwoPerTickFromTheEnd) {
    gf_setMainLoopActive(true);
    {
        std::lock_guard lock(g_liveItemsMutex);
        for (std::uint32_t i = 1; i <= 3; ++i) {
            g_pendingLiveItems.push_back(
                test::liveRecord(0x484000 + i, "KLM" + std::to_string(i), "B738", 47.5, 8.5, 5000, 250, 1.0));
            // Far beyond the first two ticks, so no creation is due yet and the test sees the
            // matching alone.
            g_pendingLiveItems.back().dueTick = 3000;
        }
    }
    gf_trafficTick();
    // Records 3 and 2 are taken in the first tick and record 1 in the second, since taking from
    // the end leaves the earlier ones in place.
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].hexId, 0x484003u);
    EXPECT_EQ(g_liveAircraft[1].hexId, 0x484002u);
    gf_trafficTick();
    EXPECT_EQ(g_liveAircraft.size(), 3u);
}

TEST_F(TrafficTickTest, CreationWaitsUntilShortlyBeforeTheFirstSampleIsDue) {
    // Moving on the ground: 3 s ahead; in the air: 1 s ahead.
    g_liveTitleCache[0x484001] = kTitle;
    LiveAircraft& taxiing = addLive(0x484001, "KLM1", "B738",
                                    {sampleAt(47.5, 8.5, 1000, 0, 12), sampleAt(47.501, 8.5, 1300, 0, 12)});
    LiveAircraft& airborne = flying(0x484002, "KLM2", 1000);
    // There are 100 ticks to a second, so with a first sample due at 1000 the limits are 700 on
    // the ground and 900 in the air. Each is tried on the tick before it and on the tick itself.
    g_tick.store(699);
    gf_decideCreation(taxiing);
    gf_decideCreation(airborne);
    EXPECT_EQ(taxiing.state, AI_NOT_CREATED);
    g_tick.store(700);
    gf_decideCreation(taxiing);
    EXPECT_EQ(taxiing.state, AI_CREATION_QUEUED);
    g_tick.store(899);
    gf_decideCreation(airborne);
    EXPECT_EQ(airborne.state, AI_NOT_CREATED);
    g_tick.store(900);
    gf_decideCreation(airborne);
    EXPECT_EQ(airborne.state, AI_CREATION_QUEUED);
}

TEST_F(TrafficTickTest, PreparedAircraftIsQueuedWithItsFirstPosition) {
    g_tick.store(1000);
    LiveAircraft& aircraft = flying(0x484001, "KLM1", 1000);
    aircraft.samples[0].verticalRate = 1200.0;
    gf_decideCreation(aircraft);
    ASSERT_EQ(aircraft.state, AI_CREATION_QUEUED);
    EXPECT_EQ(aircraft.phase, PHASE_AIRBORNE);
    EXPECT_EQ(aircraft.previousPhase, PHASE_NEW);
    EXPECT_EQ(aircraft.title, kTitle);
    EXPECT_EQ(aircraft.airline, "KLM"); // from the callsign
    EXPECT_DOUBLE_EQ(aircraft.position.altitude, 5000.0);
    // The report is in feet a minute and the position in feet a second: 1200 / 60 = 20.
    EXPECT_DOUBLE_EQ(aircraft.position.verticalSpeed, 20.0);
    // Climbing at 1200 ft/min: 3 + 4.4 degrees nose up.
    EXPECT_NEAR(aircraft.position.pitch, -7.4 * g_pi / 180.0, 1e-12);
    EXPECT_GT(aircraft.position.heading, 0.0); // towards the north-east
    EXPECT_LT(aircraft.position.heading, g_pi / 2.0);
    // The decision only notes the id; the request itself is made by the next tick.
    EXPECT_EQ(g_idsToCreate, std::vector<std::uint32_t>{0x484001});
    ASSERT_EQ(g_newLiveIds.size(), 1u);

    gf_trafficTick();
    // Tick 1000 was a hand-over turn, yet the request is still here, so it has to wait for the
    // turn at 1050.
    ASSERT_EQ(g_liveCreationQueue.size(), 1u);
    const CreationRequest& request = g_liveCreationQueue.front();
    EXPECT_EQ(request.callsign, "KLM1");
    EXPECT_EQ(request.title, kTitle);
    EXPECT_EQ(request.hexId, 0x484001u);
    // The aircraft keeps its heading in radians, while the request carries degrees.
    EXPECT_DOUBLE_EQ(request.position.Heading, aircraft.position.heading * 180.0 / g_pi);
    EXPECT_EQ(request.position.OnGround, 0u);
    EXPECT_TRUE(g_idsToCreate.empty());
    // It starts where its reports put it when it will move: after the next
    // hand-over (tick 1050) and the follow-up (200 ticks), a quarter of the
    // way to the second sample 800 ticks on.
    EXPECT_EQ(aircraft.samples.front().dueTick, 1250);
    // The start lies 250 of the 800 ticks along, 0.3125 of the way from 5000 to 5100 ft, which
    // gives 5031.25 ft.
    EXPECT_DOUBLE_EQ(request.position.Altitude, 5000.0 + 100.0 * 250.0 / 800.0);
}

// A batch of aircraft whose creations wait: each starts where its reports
// put it when its turn comes, one hand-over (50 ticks) after the other.
TEST_F(TrafficTickTest, CreationsThatWaitStartWhereTheReportsHaveMovedOn) {
    g_tick.store(1000);
    for (std::uint32_t i = 0; i < 10; ++i)
        flying(0x484001 + i, "KLM" + std::to_string(i + 1), 1000, 47.5 + 0.01 * i);
    // Ticks 1000 to 1009 are enough to queue all ten, and the next hand-over comes only at 1050,
    // so none has left the queue when it is checked.
    for (int tick = 0; tick < 10; ++tick)
        gf_trafficTick();
    ASSERT_EQ(g_liveCreationQueue.size(), 10u);
    std::vector<std::int32_t> starts;
    for (const CreationRequest& request : g_liveCreationQueue)
        starts.push_back(gf_findLiveByHexId(request.hexId)->samples.front().dueTick);
    // The first starts at 1050 + 200 = 1250 and each later one 50 ticks after the one before, up
    // to 1700 for the tenth. That is still ahead of the second sample at 1800, so every aircraft
    // keeps two samples to move between.
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], static_cast<std::int32_t>(1050 + 50 * i + 200)) << i;
    // The same ten samples still wait behind the first: none was given up.
    for (const LiveAircraft& aircraft : g_liveAircraft)
        EXPECT_EQ(aircraft.samples.size(), 2u);
}

// One reason for not showing an aircraft. The flags change an aircraft that would otherwise be
// created, so a case fails for its own reason.
struct DropCase {
    const char* name;
    const char* callsign;
    const char* registration;
    bool singleSample;
    bool unmatchedKey;
    bool listedGhost;
    const char* blocked;
};

TEST_F(TrafficTickTest, AircraftThatMayNotBeShownAreMarkedForErasure) {
    const DropCase cases[] = {
        {"a single report", "KLM1", "", true, false, false, ""},
        {"no callsign, no registration", "", "", false, false, false, ""},
        {"a placeholder callsign", "@@@@@@@@", "", false, false, false, ""},
        {"blocked callsign", "KLM1", "", false, false, false, "KLM1"},
        {"key without livery", "KLM1", "", false, true, false, ""},
        {"listed ghost", "KLM1_", "", false, false, true, ""},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the unmatched keys and ghost callsigns that an earlier case put in. The
        // aircraft is due at this very tick, so timing cannot be what holds it back.
        test::resetTrafficRun(1000);
        BLOCK_CALLSIGN.store(c.blocked);
        LiveAircraft& aircraft = flying(0x484001, c.callsign, 1000);
        aircraft.registration = c.registration;
        if (c.singleSample)
            aircraft.samples.pop_back();
        // The registration is empty here, so the key ends in the space that would precede it.
        // Without that space it would not match.
        if (c.unmatchedKey)
            g_unmatchedKeys.insert("KLM B738 ");
        if (c.listedGhost)
            g_ghostCallsigns.push_back(c.callsign);
        gf_decideCreation(aircraft);
        EXPECT_EQ(aircraft.eraseMark, 1);
        // Nothing was requested from the simulator, so erasing the record is all that is left to
        // do.
        EXPECT_EQ(aircraft.state, AI_NOT_CREATED);
    }
}

TEST_F(TrafficTickTest, RegistrationRecordDecidesAirlineTypeAndCallsign) {
    g_tick.store(1000);
    LiveAircraft& aircraft = flying(0x484001, "", 1000);
    // The record overrides the B738 that flying() sets, supplies the airline, and the registration
    // itself fills in for the missing callsign.
    aircraft.registration = "D-AECA"; // DLH E190 flown for KLM
    gf_decideCreation(aircraft);
    EXPECT_EQ(aircraft.airline, "KLM");
    EXPECT_EQ(aircraft.type, "E190");
    EXPECT_EQ(aircraft.callsign, "D-AECA");
    EXPECT_EQ(aircraft.state, AI_CREATION_QUEUED);
}

TEST_F(TrafficTickTest, WithoutLiveryTheKeyIsRememberedAsUnmatched) {
    g_tick.store(1000);
    LiveAircraft& aircraft = flying(0x484001, "KLM1", 1000);
    // Removes the title that flying() has just cached, which forces the search for a livery.
    g_liveTitleCache.clear(); // the livery index is empty
    gf_decideCreation(aircraft);
    EXPECT_EQ(aircraft.eraseMark, 1);
    // Once remembered, the key makes later aircraft with the same airline, type and registration
    // drop out, as the "key without livery" case above shows.
    EXPECT_EQ(g_unmatchedKeys.count("KLM B738 "), 1u);
}

TEST_F(TrafficTickTest, MixedAirAndGroundReportsAreShownFromTheFirst) {
    // A landing is shown from its approach, a take-off from its roll.
    struct Case {
        const char* name;
        double firstAltitude;
        double lastAltitude;
        std::uint32_t phase;
    };
    const Case cases[] = {{"landing", 5000, 0, PHASE_AIRBORNE}, {"take-off", 0, 5000, PHASE_TAXI}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetTrafficRun(1000);
        g_liveTitleCache[0x484001] = kTitle;
        LiveAircraft& aircraft = addLive(0x484001, "KLM1", "B738",
                                         {sampleAt(47.5, 8.5, 1000, c.firstAltitude, 130),
                                          sampleAt(47.51, 8.51, 1800, c.lastAltitude, 140)});
        gf_decideCreation(aircraft);
        EXPECT_EQ(aircraft.samples.size(), 2u);
        EXPECT_EQ(aircraft.state, AI_CREATION_QUEUED);
        // The first sample alone decides the phase: 5000 ft means airborne and 0 ft means taxi,
        // whatever the second one says.
        EXPECT_EQ(aircraft.phase, c.phase);
    }
}

// First seen on the ground at the park airport, by the reports at a
// holding point (standing), rolling out of a landing (fast, slowing down),
// standing with no track reported and then moving east, or rolling for a
// take-off (a second report a little slower, as speeds from positions are).
TEST_F(TrafficTickTest, GroundAircraftAwayFromStandsAreShownAtOnce) {
    struct Case {
        const char* name;
        double speeds[4]; // knots; 0 stands at the first position
        double eastMetres[4];
        bool landingRoll;
        double headingDegrees;
    };
    const Case cases[] = {
        {"standing at a holding point", {0, 0, 0, 0}, {0, 0, 0, 0}, false, 0.0},
        {"standing, then moving east", {0, 0, 5, 5}, {0, 0, 25, 50}, false, 90.0},
        {"rolling out of a landing", {110, 90, 70, 60}, {0, 100, 180, 250}, true, 90.0},
        {"taxiing at 43 kt and faster", {44, 50, 60, 70}, {0, 50, 110, 180}, false, 90.0},
        {"take-off roll, one slower report", {50, 48, 70, 90}, {0, 50, 110, 190}, false, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first report is due at 1300, 50 ticks from now and within the 300 allowed on the
        // ground, so each case is decided in one call.
        test::resetTrafficRun(1250);
        test::useParkAirport("LSZH", "ZRH", 47.5, 8.5, 1417.0);
        // The airport needs a stand for the question to arise, but this one is far outside its 40
        // m radius from the aircraft.
        test::addStand("A1", 47.51, 8.5, 0.0, 40.0); // 1.1 km north
        g_liveTitleCache[0x484001] = kTitle;
        std::vector<TrafficSample> samples;
        for (int i = 0; i < 4; ++i) {
            const LatLon at = test::offset(47.5, 8.5, 90.0, c.eastMetres[i]);
            TrafficSample sample = sampleAt(at.lat, at.lon, 1300 + 300 * i, 0.0, c.speeds[i]);
            // A report is stationary when it repeats the position before it; the first has none
            // before it. Offsets of 0, 0, 25 and 50 m mark only the second report.
            sample.stationary = i > 0 && c.eastMetres[i] == c.eastMetres[i - 1];
            // With no track reported the heading must come from the positions: 90 degrees once
            // they move east, and 0 when they never move.
            sample.trackKnown = false;
            samples.push_back(sample);
        }
        // The samples are listed one by one because addLive takes an initializer list, which a
        // vector does not convert to.
        LiveAircraft& aircraft =
            addLive(0x484001, "KLM1", "B738", {samples[0], samples[1], samples[2], samples[3]});
        gf_decideCreation(aircraft);
        EXPECT_EQ(aircraft.state, AI_CREATION_QUEUED);
        EXPECT_EQ(aircraft.phase, PHASE_TAXI);
        EXPECT_EQ(aircraft.samples.size(), 4u);
        // Speeds of 110, 90, 70 and 60 kt fall throughout and count as a landing roll. In the
        // take-off case 50 to 48 kt is a single dip before 70 and 90, and must not.
        EXPECT_EQ(aircraft.landingRoll, c.landingRoll);
        EXPECT_NEAR(aircraft.position.heading * 180.0 / g_pi, c.headingDegrees, 0.5);
        test::resetTrafficRun(1000);
    }
}

TEST_F(TrafficTickTest, CreationNearTheUserOnTheGroundWaits) {
    g_tick.store(1000);
    // The ground collision setting is the one tested here, so the user has to be on the ground as
    // well.
    g_userOnGround.store(1);
    UserState user;
    user.latitude = 47.5;
    user.longitude = 8.5;
    g_userState.store(user);
    g_liveTitleCache[0x484001] = kTitle;
    // 100 m from the user, on the ground.
    LiveAircraft& aircraft = addLive(0x484001, "KLM1", "B738",
                                     {sampleAt(47.5009, 8.5, 1000, 0, 0), sampleAt(47.5009, 8.5, 1300, 0, 0),
                                      sampleAt(47.5009, 8.5, 1600, 0, 0)});
    gf_decideCreation(aircraft);
    // The wait gives up the first of the three samples, so the next one, due at 1300, now leads.
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.state, AI_NOT_CREATED);
    // With the setting off the distance no longer matters, and at tick 1300 the new first sample
    // is due, so the same aircraft is queued.
    COLLISION_USER_GND.store(false);
    g_tick.store(1300);
    gf_decideCreation(aircraft);
    EXPECT_EQ(aircraft.state, AI_CREATION_QUEUED);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI); // no park airport
}

// The user is at latitude 47.0, so the aircraft are 0.2, 0.9 and 0.5 degrees away and the removals
// must come as 102, 103, 101.
TEST_F(TrafficTickTest, MaxLiveZeroRemovesEveryLiveAircraftFarthestFirst) {
    const double latitudes[] = {47.2, 47.9, 47.5};
    std::uint32_t id = 100;
    for (double lat : latitudes) {
        ++id;
        LiveAircraft& aircraft = flying(id, "KLM" + std::to_string(id), 0, lat);
        // Put into the simulator by hand, because the removal queue takes object ids, which only a
        // created aircraft has.
        aircraft.state = AI_IN_SIM;
        aircraft.objectId = id;
        aircraft.position.latitude = lat;
        // The user's own longitude, so that latitude alone decides the distance.
        aircraft.position.longitude = 8.0;
    }
    MAX_LIVE.store(0);
    gf_trimLiveToMax();
    EXPECT_EQ(std::vector<std::uint32_t>(g_removalQueue.begin(), g_removalQueue.end()),
              (std::vector<std::uint32_t>{102, 103, 101}));
}

// From the user at latitude 47.0 the three aircraft are 0.9, 0.1 and 1.5 degrees away, so the
// nearer newcomer wins its place and the farthest does not.
TEST_F(TrafficTickTest, AtMaxLiveTheFarthestGivesWayUnlessItIsTheNewOne) {
    MAX_LIVE.store(1);
    LiveAircraft& far = flying(0x484001, "KLM1", 0, 47.9);
    far.state = AI_IN_SIM;
    far.objectId = 60;
    far.position.latitude = 47.9;
    far.position.longitude = 8.0;
    g_tick.store(1000);
    // The newcomer is nearer: the far one is removed, the new one created.
    LiveAircraft& near = flying(0x484002, "KLM2", 1000, 47.1);
    gf_decideCreation(near);
    EXPECT_EQ(far.state, AI_REMOVING);
    EXPECT_EQ(near.state, AI_CREATION_QUEUED);
    // A newcomer farther than every aircraft in the simulator is dropped.
    LiveAircraft& farther = flying(0x484003, "KLM3", 1000, 48.5);
    // This is the first aircraft, marked as being removed a moment ago. Back in the simulator it
    // fills the limit of one again and, at 0.9 degrees, is nearer than the newcomer at 1.5.
    g_liveAircraft[0].state = AI_IN_SIM;
    gf_decideCreation(farther);
    EXPECT_EQ(farther.eraseMark, 1);
}

} // namespace

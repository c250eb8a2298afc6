/*
 * Sets live and parked aircraft on and around stands and checks which one gives way when two of
 * them claim the same callsign, stand or space. The loser shows up in one of two ways: an aircraft
 * in the simulator has its object id put in g_removalQueue, while a newcomer that has no object
 * yet is refused through the return value and its erase mark. Stands, aircraft and the queue are
 * globals shared by all the functions called here, so each test starts with test::resetMotionRun,
 * and loops whose cases would disturb each other call it again for each case.
 */
#include "traffic/lifecycle/conflicts.h"
#include "traffic/parking/park_airport.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using test::kMetreLat;

using test::kLat;
using test::kLon;

class ConflictsTest : public test::FolderTest {
protected:
    void SetUp() override { test::resetMotionRun(); }
    // The reserved stand is a global name; cleared here, it cannot make a later test free a stand
    // it never reserved.
    void TearDown() override {
        g_reservedStand.clear();
        test::FolderTest::TearDown();
    }
    // Tells that a removal was asked for, not that it is done: the record of a queued aircraft can
    // still be found, with the state AI_REMOVING.
    static bool queuedForRemoval(std::uint32_t objectId) {
        return std::find(g_removalQueue.begin(), g_removalQueue.end(), objectId) != g_removalQueue.end();
    }
};

TEST_F(ConflictsTest, GhostOfACallsignIsRemovedAndRemembered) {
    const std::uint32_t ghost =
        test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, "KLM123_").objectId;
    // Begins with the same letters as the ghost's callsign, so it would be removed too if the
    // callsign were matched by its beginning.
    const std::uint32_t other =
        test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, "KLM1234").objectId;
    // Takes the real callsign without the underscore; the ghost it looks for is that callsign with
    // "_" added.
    gf_removeGhost("KLM123");
    EXPECT_TRUE(queuedForRemoval(ghost));
    EXPECT_FALSE(queuedForRemoval(other));
    EXPECT_EQ(gf_findLiveByObjectId(ghost)->state, AI_REMOVING);
    EXPECT_EQ(g_ghostCallsigns, std::vector<std::string>{"KLM123_"});
    // Once removing, it is not removed (nor remembered) twice.
    gf_removeGhost("KLM123");
    EXPECT_EQ(g_ghostCallsigns.size(), 1u);
}

// Which static parked aircraft stands for a new live one.
TEST_F(ConflictsTest, ParkedTwinOfANewLiveAircraft) {
    const Stand& stand = test::addStand("A1", kLat, kLon, 90.0, 30.0);
    // The first three cases that match do so by one feature alone, so each shows that this feature
    // is enough.
    struct Case {
        const char* name;
        std::string liveCallsign;
        std::string liveRegistration;
        std::string parkedCallsign; // also its first coupled callsign
        std::string parkedRegistration;
        bool sameHexFromParkTraffic;
        bool twin;
    };
    const Case cases[] = {
        {"same hex id of the parked traffic", "SWR1", "", "DLH9", "", true, true},
        {"same registration", "SWR1", "HB-JVA", "DLH9", "HB-JVA", false, true},
        {"same callsign", "SWR1", "", "SWR1", "", false, true},
        {"ghost of the callsign", "SWR1_", "", "SWR1", "", false, true},
        {"nothing in common", "SWR1", "HB-JVA", "DLH9", "D-AIAA", false, false},
        {"empty registrations never match", "SWR1", "", "DLH9", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run is not reset between these cases and earlier aircraft stay in the lists. That
        // does no harm, since the check gets just the pair made here.
        LiveAircraft& live =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, c.liveCallsign);
        live.registration = c.liveRegistration;
        AiAircraft& parked = test::parkedInSim("A320", c.parkedCallsign, stand);
        parked.registration = c.parkedRegistration;
        // Callsigns and registrations differ in this case, so only the hex id kept for the park
        // traffic can make the two a pair.
        if (c.sameHexFromParkTraffic) {
            parked.forParkTraffic = 1;
            parked.parkTrafficHexId = live.hexId;
        }
        // The callsign without its last character: "SWR1_" gives "SWR1", which is the parked
        // callsign of the ghost case, while "SWR1" gives "SWR", which matches nothing here. The
        // callsign must not be empty, or the length would wrap around.
        const std::string stem = c.liveCallsign.substr(0, c.liveCallsign.size() - 1);
        EXPECT_EQ(gf_isParkedTwinOfNewLive(live, stem, true, parked), c.twin);
        // An aircraft already on its way out is never a twin, not even in the cases that matched a
        // moment ago.
        parked.state = AI_REMOVING;
        EXPECT_FALSE(gf_isParkedTwinOfNewLive(live, stem, true, parked));
    }
}

TEST_F(ConflictsTest, TaxiingAircraftRemovesAParkedOneInItsWayOncePerMove) {
    // One stand is 10 m north of the taxiing aircraft and the other 200 m, so only the first is in
    // its way.
    test::addStand("B1", kLat + 10 * kMetreLat, kLon, 0.0, 40.0);
    test::addStand("B2", kLat + 200 * kMetreLat, kLon, 0.0, 40.0);
    const std::uint32_t nearId = test::parkedInSim("B738", "DLH1", g_stands[0]).objectId;
    const std::uint32_t farId = test::parkedInSim("B738", "DLH2", g_stands[1]).objectId;
    LiveAircraft& live =
        test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow()),
                                     test::sampleAt(kLat, kLon + 0.01, gf_tickNow() + 3000)});
    gf_removeParkedNearTaxiingTraffic();
    EXPECT_TRUE(queuedForRemoval(nearId));
    EXPECT_FALSE(queuedForRemoval(farId));

    // Standing still, it is not looked at again, even next to another one.
    g_parkedAircraft.front().state = AI_IN_SIM;
    // Together with the state put back above, this makes the near aircraft a candidate again. An
    // empty queue after the next call then means that it was not looked at, not that it was
    // already being removed.
    g_removalQueue.clear();
    gf_removeParkedNearTaxiingTraffic();
    EXPECT_TRUE(g_removalQueue.empty());
    // Neither in its take-off roll.
    live.position.latitude += kMetreLat;
    // The aircraft has just been moved by one metre, so standing still no longer explains an empty
    // queue; only the take-off roll does.
    live.takeOffRoll = true;
    gf_removeParkedNearTaxiingTraffic();
    EXPECT_TRUE(g_removalQueue.empty());
}

TEST_F(ConflictsTest, ReservedStandIsFreedOfAStaticAircraftFirst) {
    const Stand& stand = test::addStand("R1", kLat, kLon, 0.0, 30.0);
    LiveAircraft& live = test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)});
    // Phase and stand number together make the live aircraft the holder of the stand, next to the
    // static one placed there below.
    live.phase = PHASE_PARKED;
    live.standId = stand.number;
    const std::uint32_t liveId = live.objectId;
    const std::uint32_t parkedId = test::parkedInSim("A320", "DLH1", stand).objectId;

    gf_freeReservedStand(); // no reserved stand: nothing
    EXPECT_TRUE(g_removalQueue.empty());

    // The stand is reserved by its name, while the aircraft refer to it by number.
    g_reservedStand = "R1";
    gf_freeReservedStand();
    EXPECT_EQ(g_removalQueue, std::deque<std::uint32_t>{parkedId});
    // The static aircraft is already being removed, so the second call goes on to the live one.
    // Each call adds one aircraft at most here.
    gf_freeReservedStand();
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{parkedId, liveId}));
}

// A new live aircraft placed at a stand where a live one is parked: who
// stays. Ghosts ("_") give way to the real callsign; another aircraft is
// refused while the holder still reports there.
TEST_F(ConflictsTest, SameStandRuleDecidesBetweenNewcomerAndHolder) {
    struct Case {
        std::string newcomer;
        std::string holder;
        bool holderReporting;
        bool refused;
    };
    // "SWR1_" is refused by "SWR1" even when the holder no longer reports, because a ghost never
    // displaces another aircraft in these rows. "SWR1" against "DLH2" is the pair that depends on
    // reporting: refused while DLH2 reports, otherwise DLH2 is removed.
    const Case cases[] = {
        {"SWR1", "SWR1", true, false},  {"SWR1_", "SWR1", false, true}, {"SWR1", "SWR1_", true, false},
        {"SWR1_", "DLH2", false, true}, {"SWR1", "DLH2", true, true},   {"SWR1", "DLH2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newcomer + " against " + c.holder);
        // Without this the stand and the holder of the case before would still be there and take
        // part in the decision.
        test::resetMotionRun();
        Stand& stand = test::addStand("A1", kLat, kLon, 0.0, 30.0);
        LiveAircraft& holder =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, c.holder);
        holder.phase = PHASE_PARKED;
        holder.standId = stand.number;
        holder.standApproach = c.holderReporting;
        const std::uint32_t holderId = holder.objectId;
        LiveAircraft& newcomer =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, c.newcomer);
        // The helper makes an aircraft that is already in the simulator. State and id are put back
        // to those of a record still waiting for its object.
        newcomer.state = AI_NOT_CREATED;
        newcomer.objectId = 0;
        EXPECT_EQ(lf_resolveSameStand(newcomer, stand), c.refused);
        // Exactly one of the two gives way: a refused newcomer is marked for erasing, an accepted
        // one sends the holder to the removal queue.
        EXPECT_EQ(newcomer.eraseMark, c.refused ? 1 : 0);
        EXPECT_EQ(queuedForRemoval(holderId), !c.refused);
    }
}

// Neighbouring stands: a live aircraft parked next door blocks a newcomer
// whose wings would overlap it; static aircraft make place instead.
TEST_F(ConflictsTest, WingsAtNeighbourStandsDecideWhoMayPark) {
    struct Case {
        double metresApart;
        bool overlap;
    };
    // Both aircraft are B738s with the same heading on stands side by side, so their wings overlap
    // when the stands are less than one wingspan apart. That limit lies between 25 and 40 m.
    for (const Case c : {Case{25.0, true}, Case{40.0, false}}) {
        SCOPED_TRACE(c.metresApart);
        test::resetMotionRun();
        test::addStand("A1", kLat, kLon, 0.0, 25.0);
        // A degree of longitude gets shorter with the cosine of the latitude, so the eastward
        // distance is divided by it. At 60 degrees, 25 m would need twice as many degrees as to
        // the north.
        test::addStand("A2", kLat, kLon + c.metresApart * kMetreLat / std::cos(kLat * test::kDegrees), 0.0,
                       25.0);
        // The stands are neighbours at both distances, so a newcomer let in at 40 m passes because
        // of the wings and not because the holder was never looked at.
        ASSERT_EQ(g_stands[0].neighbours, std::vector<std::uint32_t>{g_stands[1].number});
        LiveAircraft& holder =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, "DLH2");
        holder.phase = PHASE_PARKED;
        holder.standId = g_stands[0].number;
        // Shares the stand with the live holder, so both are equally far from the newcomer and
        // only their kind makes the difference: the live one blocks, the static one is removed.
        const std::uint32_t parkedNextDoor = test::parkedInSim("B738", "DLH3", g_stands[0]).objectId;
        LiveAircraft& newcomer =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)}, "SWR1");
        newcomer.state = AI_NOT_CREATED;
        EXPECT_EQ(lf_checkAdjacentLive(newcomer, g_stands[1]), c.overlap);
        gf_makePlaceAtStand(newcomer, g_stands[1]);
        EXPECT_EQ(queuedForRemoval(parkedNextDoor), c.overlap);
    }
}

} // namespace

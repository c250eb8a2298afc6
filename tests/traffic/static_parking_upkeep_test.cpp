// Static parked aircraft from the plan, the max-park rule, and their removal.
#include "core/numeric.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "liveries/livery_data.h"
#include "liveries/livery_index.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/support/parking_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Tests what happens to the plan after it is computed: its last entry is turned into a parked
// aircraft and a creation request, or is dropped with a log line, and parked aircraft are removed
// when there are too many or when all statics must go. The aircraft tables, the creation and
// removal queues and the id counter are global, so loops over cases clear what they reuse. The
// fixture supplies neighbouring stands A1 and A2, a distant B1, and one livery, for a KLM B738.
// Removal is mostly checked by the state AI_REMOVING, because an aircraft in the simulator stays
// in its table after removal is asked for.
class StaticUpkeepTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        addStand("A1", 0.0, 0.0, 40.0);
        addStand("A2", 45.0, 0.0, 40.0);
        addStand("B1", 0.0, 300.0, 40.0);
        finishStands();
        // A quarter turn in radians, so that the 90 degrees expected in the creation request prove
        // the conversion.
        stand("A1").heading = g_pi / 2.0;
        g_liveries.emplace_back(1, "KLM", "B738", false, "KLM B738 TITLE", "", false);
        lf_processScannedLiveries();
        // The index built from the list still finds the title afterwards, so the scanned list is
        // not needed any longer.
        g_liveries.clear();
    }
    void TearDown() override {
        // The index is global and would otherwise carry this livery into later tests.
        gf_clearLiveryIndex();
        ParkingTest::TearDown();
    }
    // Adds at the back, so the entry is the next one gf_prepareNextStatic takes. The stand must
    // exist, because its number is looked up here.
    void plan(const std::string& callsign, const std::string& standId, std::int32_t age = 0) {
        g_staticParkingPlan.push_back(
            StaticParkingEntry{0, age, "KLM", "B738", stand(standId).number, callsign, "", "", 0, 1});
    }
    // Returns 1 if the first aircraft with this callsign is being removed, otherwise 0; live
    // aircraft are looked at before static ones. An unknown callsign fails the test, so a check
    // for 0 cannot pass through a misspelt name.
    static std::size_t removed(const std::string& callsign) {
        for (const LiveAircraft& live : g_liveAircraft)
            if (live.callsign == callsign)
                return live.state == AI_REMOVING ? 1 : 0;
        for (const AiAircraft& parked : g_parkedAircraft)
            if (parked.callsign == callsign)
                return parked.state == AI_REMOVING ? 1 : 0;
        ADD_FAILURE() << "no aircraft " << callsign;
        return 0;
    }
};

struct CallsignCase {
    const char* callsign;
    const char* second;
    std::uint8_t stays;
    const char* expected;
};

TEST_F(StaticUpkeepTest, StaticCallsignsEndInAStar) {
    // An aircraft that stays shows its first callsign, one about to leave shows the second, or the
    // first if there is no second. A ghost mark is replaced by the star and an existing star is
    // not doubled. Without any callsign, the airline and the id make one: KLM and 17 give KLM17*.
    const CallsignCase cases[] = {
        {"KLM1234", "KLM1235", 1, "KLM1234*"},
        {"KLM1234", "KLM1235", 0, "KLM1235*"},
        {"KLM88_", "", 1, "KLM88*"},
        {"KLM88*", "", 1, "KLM88*"},
        {"KLM5", "", 0, "KLM5*"},
        {"", "", 1, "KLM17*"},
    };
    for (const CallsignCase& c : cases) {
        StaticParkingEntry entry{0, 0, "KLM", "B738", 1, c.callsign, c.second, "", 0, c.stays};
        EXPECT_EQ(gf_staticCallsign(entry, 17), c.expected) << c.callsign << "/" << c.second;
    }
}

TEST_F(StaticUpkeepTest, ThePlansLastEntryBecomesAQueuedStaticAircraft) {
    setNow(1, 2);
    g_staticIdCounter = 9998;
    plan("KLM1", "B1");
    // Added after KLM1, so this entry is the one taken. Its first field is the id of the
    // parked-traffic aircraft, and age 5 means it has been there for five half-hours.
    g_staticParkingPlan.push_back(
        StaticParkingEntry{40001, 5, "KLM", "B738", stand("A1").number, "KLM2_", "", "PH-BXA", 1, 1});

    gf_prepareNextStatic();
    ASSERT_EQ(g_parkedAircraft.size(), 1u);
    const AiAircraft& parked = g_parkedAircraft.front();
    EXPECT_EQ(parked.callsign, "KLM2*");
    EXPECT_EQ(parked.hexId, 9999u);
    EXPECT_EQ(parked.state, AI_CREATION_QUEUED);
    EXPECT_EQ(parked.forParkTraffic, 1);
    EXPECT_EQ(parked.parkTrafficHexId, 40001u);
    // Half-hour 2 of day 1 minus 5 is -3, which wraps to 45 of the day before, and the day before
    // 1 is 7.
    EXPECT_EQ(parked.parkedSince, (HalfHourSlot{7, 45}));
    EXPECT_EQ(parked.title, "KLM B738 TITLE");
    ASSERT_EQ(g_parkedCreationQueue.size(), 1u);
    const CreationRequest& request = g_parkedCreationQueue.front();
    EXPECT_NEAR(request.position.Heading, 90.0, 1e-9);
    EXPECT_EQ(request.position.OnGround, 1u);
    EXPECT_DOUBLE_EQ(request.position.Latitude, stand("A1").latitude);
    EXPECT_EQ(request.callsign, "KLM2*");
    // The request and the aircraft carry the same id, which ties the two together.
    EXPECT_EQ(request.hexId, 9999u);
}

struct StaticIdCase {
    const char* name;
    std::uint32_t counter;           // the last id given
    std::vector<std::uint32_t> held; // ids static aircraft still hold
    std::uint32_t expected;          // the next id given
};

// Hex id 0 is none of ours to the simulator link: an aircraft created with it
// would never be released, counted or removed. After the counter ran round,
// ids that older statics still hold are passed over.
TEST_F(StaticUpkeepTest, StaticHexIdsSkipZeroAndIdsStillHeld) {
    // With 9998 as the last id and 9999, 1 and 2 held, the search tries 9999, wraps to 1, skips 1
    // and 2 and gives 3.
    const StaticIdCase cases[] = {
        {"counts on", 17, {}, 18},
        {"after 9999 comes 1, never 0", 9999, {}, 1},
        {"the first of a session", 0, {}, 1},
        {"an id still held is passed over", 9998, {9999, 1, 2}, 3},
        {"before the wrap too", 40, {41, 42}, 43},
    };
    for (const StaticIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_parkedAircraft.clear();
        g_parkedCreationQueue.clear();
        for (const std::uint32_t id : c.held)
            addStatic("OLD" + std::to_string(id) + "*", "B738", stand("B1"), AI_IN_SIM, {1, 2}).hexId = id;
        g_staticIdCounter = c.counter;
        // No callsign, so the new aircraft is named after its id and the callsign check below
        // covers the id as well.
        plan("", "A1");
        gf_prepareNextStatic();
        ASSERT_EQ(g_parkedCreationQueue.size(), 1u);
        EXPECT_EQ(g_parkedCreationQueue.back().hexId, c.expected);
        EXPECT_EQ(g_parkedAircraft.back().hexId, c.expected);
        EXPECT_EQ(g_parkedAircraft.back().callsign, "KLM" + std::to_string(c.expected) + "*");
        // The counter moves to the id really given, past the skipped ones, so the next search
        // starts from there.
        EXPECT_EQ(g_staticIdCounter, c.expected);
    }

    // Every id held: the entry is dropped with a line, nothing is created.
    g_parkedAircraft.clear();
    g_parkedCreationQueue.clear();
    // A copy, not a reference, because the resize below can move the table's elements.
    const AiAircraft held = addStatic("OLD*", "B738", stand("B1"), AI_IN_SIM, {1, 2});
    g_parkedAircraft.resize(9999, held);
    // Ids 1 to 9999 are now all in use, so the search has to give up after one round instead of
    // running forever.
    for (std::uint32_t i = 0; i < g_parkedAircraft.size(); ++i)
        g_parkedAircraft[i].hexId = i + 1;
    plan("KLM9", "A1");
    gf_prepareNextStatic();
    EXPECT_TRUE(g_parkedCreationQueue.empty());
    EXPECT_EQ(g_parkedAircraft.size(), 9999u);
    EXPECT_NE(test::logText().find("no free hex id for a static aircraft at A1"), std::string::npos);
}

// An empty logLine means the live aircraft is no obstacle and the static one is created.
struct BlockCase {
    const char* name;
    std::uint32_t phase;
    const char* liveStand;
    const char* logLine; // "" nothing dropped
};

TEST_F(StaticUpkeepTest, ALiveAircraftAtOrArrivingNextToTheStandStopsTheEntry) {
    LOG.store(true);
    const BlockCase cases[] = {
        {"taxiing to the stand", PHASE_TAXI_TO_STAND, "A1",
         "no static parking for KLM1, live aircraft DLH7 standing here"},
        {"parked next door", PHASE_PARKED, "A2",
         "no static parking for KLM1, live aircraft DLH7 is adjacent at A2"},
        {"taxiing out of the stand", PHASE_TAXI, "A1", ""},
        {"parked far away", PHASE_PARKED, "B1", ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        g_parkedCreationQueue.clear();
        // The coordinates are the same in all cases; only the stand id and the phase differ, and
        // these decide whether the entry is blocked. An aircraft taxiing out still has A1 as its
        // stand but no longer holds it.
        addLive(7, "DLH7", "A320", 0.0, 0.0, c.phase, AI_IN_SIM).standId = stand(c.liveStand).number;
        plan("KLM1", "A1");
        gf_prepareNextStatic();
        // The entry is used up either way: a blocked one is dropped, not kept for another try.
        EXPECT_TRUE(g_staticParkingPlan.empty());
        EXPECT_EQ(g_parkedCreationQueue.size(), *c.logLine == '\0' ? 1u : 0u);
        if (*c.logLine != '\0') {
            EXPECT_NE(test::logText().find(c.logLine), std::string::npos);
        }
    }
}

TEST_F(StaticUpkeepTest, AMissingStandOrLiveryDropsTheEntry) {
    // No stand has number 42. The second entry below has a valid stand but an airline without a
    // livery, and is dropped as well.
    g_staticParkingPlan.push_back(StaticParkingEntry{0, 0, "KLM", "B738", 42, "KLM1", "", "", 0, 1});
    gf_prepareNextStatic();
    EXPECT_NE(test::logText().find("stand with id 42 not found"), std::string::npos);

    g_staticParkingPlan.push_back(
        StaticParkingEntry{0, 0, "XXX", "B738", stand("A1").number, "XXX1", "", "", 0, 1});
    gf_prepareNextStatic();
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_TRUE(g_parkedCreationQueue.empty());
    EXPECT_TRUE(g_staticParkingPlan.empty());
}

// Max park 6 with 6 live aircraft at stands and 4 static ones: a new live
// aircraft made at a stand (extra 1) pushes out the live one parked longest
// and, still counting 6 live, the static one parked longest.
TEST_F(StaticUpkeepTest, TooManyParkedAircraftMakeTheLongestParkedGiveWay) {
    for (bool initialLoadOnly : {false, true}) {
        SCOPED_TRACE(initialLoadOnly ? "INITIAL_LOAD_ONLY" : "renewing");
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        INITIAL_LOAD_ONLY.store(initialLoadOnly);
        setNow(1, 4);
        g_statusWindow.maxPark.store(6);
        // LIVE3 has been parked for 80, the others for 10 to 15, so it is the clear first choice.
        for (std::uint32_t i = 0; i < 6; ++i)
            addLiveParked(100 + i, "LIVE" + std::to_string(i), "B738", stand("B1"), i == 3 ? 80 : 10 + i);
        addStatic("S1*", "B738", stand("A1"), AI_IN_SIM, {1, 2});
        // From 46 of day 7 to 4 of day 1 is 2 half-hours up to midnight and 4 after it. Comparing
        // the half-hour numbers alone would make this one look the newest.
        addStatic("S2*", "B738", stand("A1"), AI_IN_SIM, {7, 46}); // 6 half-hours, the oldest
        addStatic("S3*", "B738", stand("A1"), AI_IN_SIM, {1, 4});
        addStatic("S4*", "B738", stand("A1"), AI_CREATION_QUEUED, {1, 3});
        gf_enforceMaxPark(1);
        // With INITIAL_LOAD_ONLY the live aircraft are spared, but a static one still gives way.
        EXPECT_EQ(removed("LIVE3"), initialLoadOnly ? 0u : 1u);
        EXPECT_EQ(removed("S2*"), 1u);
        const auto removing = std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                            [](const AiAircraft& a) { return a.state == AI_REMOVING; });
        // One static aircraft goes per call, even though 6 live and 4 static are well above the
        // limit of 6.
        EXPECT_EQ(removing, 1);
    }
    // RT_PARKTRAFFIC_ONLY: never.
    RT_PARKTRAFFIC_ONLY.store(true);
    g_parkedAircraft.front().state = AI_IN_SIM;
    // The queue still holds entries from the loop, so the size is compared with its earlier value
    // rather than with 0.
    const std::size_t before = g_removalQueue.size();
    gf_enforceMaxPark(1);
    EXPECT_EQ(g_removalQueue.size(), before);
}

TEST_F(StaticUpkeepTest, SurplusLiveParkedGoLongestFirst) {
    addLiveParked(1, "KLM1", "B738", stand("A1"), 30);
    addLiveParked(2, "KLM2", "B738", stand("A2"), 5);
    addLiveParked(3, "KLM3", "B738", stand("B1"), 60);
    // Taxiing, so it does not count as parked and must not be chosen.
    addLive(4, "KLM4", "B738", 0.0, 0.0, PHASE_TAXI, AI_IN_SIM);
    gf_removeSurplusLiveParked(2);
    // Two are to go: the ones parked for 60 and 30, leaving the one parked for 5.
    EXPECT_EQ(removed("KLM3"), 1u);
    EXPECT_EQ(removed("KLM1"), 1u);
    EXPECT_EQ(removed("KLM2"), 0u);
    EXPECT_EQ(removed("KLM4"), 0u);
    EXPECT_NE(test::logText().find("at B1 removed"), std::string::npos);
}

TEST_F(StaticUpkeepTest, RemovingAllStaticsCancelsQueuedCreations) {
    addStatic("S1*", "B738", stand("A1"), AI_IN_SIM, {1, 20});
    addStatic("S2*", "B738", stand("A2"), AI_CREATION_QUEUED, {1, 20});
    addStatic("S3*", "B738", stand("B1"), AI_CREATION_QUEUED, {1, 20}); // handed to the simulator already
    // Only S2 gets a request in the queue. That is what separates it from S3, which has the same
    // state but can no longer be called back.
    CreationRequest request;
    request.callsign = "S2*";
    request.hexId = g_parkedAircraft[1].hexId;
    g_parkedCreationQueue.push_back(request);

    gf_removeAllStaticParked();
    EXPECT_TRUE(g_parkedCreationQueue.empty());
    // S2 is gone from the table together with its request, since the simulator never heard of it.
    // S1 and S3 remain until the simulator has dealt with them.
    ASSERT_EQ(g_parkedAircraft.size(), 2u);
    EXPECT_EQ(removed("S1*"), 1u);
    // Looked up by callsign, because erasing S2 shifts the positions in the table.
    const auto s3 = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                 [](const AiAircraft& a) { return a.callsign == "S3*"; });
    ASSERT_NE(s3, g_parkedAircraft.end());
    // An aircraft still being created cannot be removed yet, so it is marked to be removed as soon
    // as it exists.
    EXPECT_EQ(s3->removeWhenCreated, 1);
}

} // namespace

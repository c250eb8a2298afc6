/*
 * Checks the life of the global traffic containers: reserving room at the start of a run, emptying
 * them for a restart, and erasing from a vector without keeping its order. lf_fillRun gives the
 * containers and the single values contents that a reset has to take away, and the reset test then
 * looks at them one by one. A new piece of run state therefore needs a line in both places. The
 * callsign list on disk belongs to the run too, and both reserving and resetting must remove it.
 */
#include "airport_data/park_airport_load.h"
#include "airport_data/stands.h"
#include "liveries/match_statistics.h"
#include "support/test_folders.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class TrafficContainersTest : public test::FolderTest {
protected:
    // The containers as a restart leaves them, whatever ran before.
    void SetUp() override { gf_resetTraffic(); }
};

// Fills every container a run uses, as a run in progress would have them.
void lf_fillRun() {
    // The single values are chosen to differ from those after a reset, as otherwise the checks
    // would pass without any reset: the elevation is -11 against 0, the QNH 998 against 1013, the
    // stand updates 4 against 0.
    AircraftDescriptor descriptor;
    descriptor.type = "B738";
    const AircraftBase base(descriptor);
    g_liveAircraft.emplace_back(test::sampleAt(52.0, 4.0, 10), base, 1.0);
    g_parkedAircraft.emplace_back(base, 1, 52.0, 4.0, 0.0, 0);
    g_simEvents.push_back(SimEvent{});
    g_simFollowUps.push_back(SimEvent{});
    g_idsToCreate.push_back(0x4840D6);
    g_staticParkingPlan.push_back(StaticParkingEntry{});
    g_parkingRemovals.push_back(ParkingRemoval{"KLM1*", 3});
    g_ghostCallsigns.push_back("KLM1_");
    g_removalQueue.push_back(12);
    g_liveCreationQueue.push_back(CreationRequest{});
    g_parkedCreationQueue.push_back(CreationRequest{});
    g_newLiveIds.push_back(0x4840D6);
    g_liveTitleCache[0x4840D6] = "title";
    g_learnSlots.push_back(LearnSlot{0x4840D6, 20});
    g_pendingLiveItems.push_back(LiveTrafficRecord{});
    g_bufferedSliceItems.push_back(LiveTrafficRecord{});
    g_mainLoopActive = true;
    g_parkAirports.push_back(ParkAirport{"EHAM", "", 52.3, 4.76, 0.0});
    lf_appendStand("A12", {}, StandPosition{52.3, 4.76, 0.0}, 30.0, false, false, false);
    gf_setParkAirportPlace(ParkAirportPlace{"EHAM", "AMS", 52.3, 4.76});
    g_parkAirportElevation.store(-11.0);
    g_rtTrafficClient.parkElevation.store(-11.0);
    g_rtTrafficClient.parkElevationValid.store(true);
    g_apfSummary = ApfSummary{"Schiphol", "stock", -11, "airports/learned2024/stock/EHAM.xml"};
    g_qnh.store(998);
    g_standUpdates = 4;
    g_parkingBusy.store(1);
    g_softLearningAllowed = 1;
    g_standsToBeLoaded = 1;
    g_selectedObjectId = 17;
    // The key is airline, type and registration with a space between them.
    g_unmatchedKeys.insert("KLM B738 PH-BXA");
    test::writeFile(g_callsignListFile, "Air KLM1      KLM B738 17: \r\n");
}

TEST_F(TrafficContainersTest, ReserveGrowsCapacitiesAndRemovesTheCallsignList) {
    test::writeFile(g_callsignListFile, "old run\r\n");
    gf_reserveTrafficContainers();
    // These are lower bounds, because a vector may allocate more than was asked for and an earlier
    // test may have left it larger.
    EXPECT_GE(g_liveAircraft.capacity(), 512u);
    EXPECT_GE(g_parkedAircraft.capacity(), 256u);
    EXPECT_GE(g_stands.capacity(), 512u);
    EXPECT_GE(g_simEvents.capacity(), 256u);
    EXPECT_GE(g_simFollowUps.capacity(), 128u);
    EXPECT_GE(g_idsToCreate.capacity(), 64u);
    EXPECT_GE(g_staticParkingPlan.capacity(), 256u);
    EXPECT_GE(g_parkingRemovals.capacity(), 256u);
    EXPECT_GE(g_ghostCallsigns.capacity(), 64u);
    EXPECT_FALSE(fs::exists(g_callsignListFile));

    // Existing aircraft survive a second reservation.
    lf_fillRun();
    // Reserving may move the elements to new memory but must not drop them. References taken
    // before such a call can be invalid afterwards.
    gf_reserveTrafficContainers();
    EXPECT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_parkedAircraft.size(), 1u);
}

TEST_F(TrafficContainersTest, ReserveReportsAFileThatCannotBeRemoved) {
    // A folder of the list's name: removing it as a file fails.
    fs::create_directories(fs::path(g_callsignListFile) / "inside");
    // The folder has to have something in it: std::filesystem::remove deletes an empty folder just
    // as it does a file, and only a filled one makes it fail.
    EXPECT_THROW(gf_reserveTrafficContainers(), fs::filesystem_error);
}

// Relies on lf_fillRun having put something into each container; an empty() check on a container
// that was never filled would prove nothing.
TEST_F(TrafficContainersTest, ResetLeavesAnEmptyRun) {
    lf_fillRun();
    gf_resetTraffic();

    EXPECT_TRUE(g_liveAircraft.empty());
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_TRUE(g_simEvents.empty());
    EXPECT_TRUE(g_simFollowUps.empty());
    EXPECT_TRUE(g_idsToCreate.empty());
    EXPECT_TRUE(g_staticParkingPlan.empty());
    EXPECT_TRUE(g_parkingRemovals.empty());
    EXPECT_TRUE(g_ghostCallsigns.empty());
    EXPECT_TRUE(g_removalQueue.empty());
    EXPECT_TRUE(g_liveCreationQueue.empty());
    EXPECT_TRUE(g_parkedCreationQueue.empty());
    EXPECT_TRUE(g_newLiveIds.empty());
    EXPECT_TRUE(g_liveTitleCache.empty());
    EXPECT_TRUE(g_learnSlots.empty());
    EXPECT_TRUE(g_pendingLiveItems.empty());
    EXPECT_TRUE(g_bufferedSliceItems.empty());
    EXPECT_FALSE(g_mainLoopActive);
    EXPECT_TRUE(g_parkAirports.empty());
    EXPECT_TRUE(g_stands.empty());
    EXPECT_TRUE(g_unmatchedKeys.empty());

    const ParkAirportPlace place = gf_parkAirportPlace();
    EXPECT_TRUE(place.icao.empty() && place.iata.empty());
    EXPECT_EQ(place.latitude, 0.0);
    EXPECT_EQ(g_parkAirportElevation.load(), 0.0);
    // Only the flag is checked, since it tells whether the client's elevation counts.
    EXPECT_FALSE(g_rtTrafficClient.parkElevationValid.load());
    EXPECT_EQ(g_apfSummary.name, "");
    EXPECT_EQ(g_apfSummary.publisher, "");
    // The empty summary has altitude -1, not 0, and the -11 put in by lf_fillRun is distinct from
    // both.
    EXPECT_EQ(g_apfSummary.altitude, -1);
    EXPECT_EQ(g_apfSummary.learnedFile, "");
    EXPECT_EQ(g_qnh.load(), 1013);
    EXPECT_EQ(g_standUpdates, 0u);
    EXPECT_EQ(g_parkingBusy.load(), 0);
    EXPECT_EQ(g_softLearningAllowed, 0);
    EXPECT_EQ(g_standsToBeLoaded, 0);
    EXPECT_EQ(g_selectedObjectId, 0u);
    // lf_fillRun wrote this file, so its absence shows that the reset deleted it.
    EXPECT_FALSE(fs::exists(g_callsignListFile));
}

// A restart at a handmade airport: the next run starts without the mark, so
// its airport scan writes no generated file as handmade.
TEST_F(TrafficContainersTest, ResetForgetsAHandmadeParkAirport) {
    // Set here because lf_fillRun leaves this mark alone, so the general reset test does not cover
    // it.
    g_apfHandmade.store(true);
    gf_resetTraffic();
    EXPECT_FALSE(g_apfHandmade.load());
}

TEST_F(TrafficContainersTest, EraseUnorderedMovesTheLastIntoThePlace) {
    std::vector<int> values{1, 2, 3, 4};
    // Index 1 holds 2; the last value, 4, takes its place and the vector shrinks by one. The order
    // changes, so a loop that erases this way must look at the same index again before it goes on.
    gf_eraseUnordered(values, 1);
    EXPECT_EQ(values, (std::vector<int>{1, 4, 3}));
    // Index 2 is now the last element, the edge case: nothing is left to move in, and the 3 just
    // goes.
    gf_eraseUnordered(values, 2);
    EXPECT_EQ(values, (std::vector<int>{1, 4}));
}

} // namespace

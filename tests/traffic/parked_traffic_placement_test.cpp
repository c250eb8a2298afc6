// The parked aircraft the traffic service reports: which become plan
// entries, at which stand, and who keeps a stand a static one holds.
#include "core/settings.h"
#include "traffic/parking/parked_traffic_placement.h"
#include "traffic/support/parking_test_support.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The two stands lie 300 metres apart, so a record near the reference point can only get A1 and
// one 300 metres east only B1. Tests call lf_placeParkTrafficRecord for one record, with the size
// limit of the plan as first argument, or fill the client's parked list and call
// lf_placeParkTraffic. Both leave their result in g_staticParkingPlan.
class ParkedTrafficTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        addStand("A1", 0.0, 0.0, 40.0);
        addStand("B1", 0.0, 300.0, 40.0);
        finishStands();
    }
    // A record reported metres north and east of the reference point.
    static ParkTrafficRecord record(std::uint32_t hexId, const std::string& callsign, double north = 0.0,
                                    double east = 0.0, std::int32_t age = 0) {
        ParkTrafficRecord r;
        r.type = "B738";
        r.callsign = callsign;
        r.hexId = hexId;
        r.lat = test::g_parkLat + test::latNorth(north);
        r.lon = test::g_parkLon + test::lonEast(east);
        r.age = age;
        // No stand of the fixture is called G3. A record placed at A1 was therefore matched by its
        // position and not by the stand name it reports.
        r.stand = "G3";
        return r;
    }
};

// Each arrange function spoils one condition for a record that would otherwise be placed at A1, as
// APlacedRecordTakesItsStandAndItsAirline shows.
struct SkipCase {
    const char* name;
    std::function<void(ParkTrafficRecord&)> arrange;
};

TEST_F(ParkedTrafficTest, ARecordThatIsLiveOrFindsNoFreeStandIsNotPlaced) {
    const SkipCase cases[] = {
        {"hex id in the live traffic", [](ParkTrafficRecord&) { g_bufferedHexIds.insert(40001); }},
        {"callsign live with the ghost mark",
         [](ParkTrafficRecord&) { g_bufferedCallsigns.insert("KLM1234_"); }},
        {"no callsign, even with a registration",
         [](ParkTrafficRecord& r) {
             r.callsign.clear();
             r.registration = "PH-BXA";
         }},
        {"a live aircraft with the registration",
         [this](ParkTrafficRecord& r) {
             r.registration = "PH-BXA";
             addLive(50001, "KLM99", "B738", 0.0, 500.0, PHASE_AIRBORNE, AI_IN_SIM).registration = "PH-BXA";
         }},
        {"a live aircraft under the ghost callsign",
         [this](ParkTrafficRecord&) {
             addLive(50001, "KLM1234_", "B738", 0.0, 500.0, PHASE_AIRBORNE, AI_IN_SIM);
         }},
        {"the plan is full", [](ParkTrafficRecord&) { g_staticParkingPlan.emplace_back(); }},
        {"the stand is blocked", [](ParkTrafficRecord&) { g_stands[0].blocked = 1; }},
        {"the stand is taken", [](ParkTrafficRecord&) { g_stands[0].taken = 1; }},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier case set up must go first, or a record could be skipped for that case's
        // reason and the test would pass without checking its own.
        g_bufferedHexIds.clear();
        g_bufferedCallsigns.clear();
        g_liveAircraft.clear();
        g_staticParkingPlan.clear();
        for (Stand& s : g_stands)
            s.blocked = s.taken = 0;
        ParkTrafficRecord r = record(40001, "KLM1234");
        c.arrange(r);
        // Counted after arrange, because the full plan case adds an entry itself. With the limit
        // of 1 passed below, that single entry fills the plan.
        const std::size_t before = g_staticParkingPlan.size();
        lf_placeParkTrafficRecord(1, r);
        EXPECT_EQ(g_staticParkingPlan.size(), before);
    }
}

TEST_F(ParkedTrafficTest, APlacedRecordTakesItsStandAndItsAirline) {
    struct Case {
        const char* callsign;
        const char* airline;
    };
    // KLM1234 gives its three-letter prefix as the airline. N123AB has no such prefix and is
    // entered under PVT.
    for (const Case c : {Case{"KLM1234", "KLM"}, Case{"N123AB", "PVT"}}) {
        g_staticParkingPlan.clear();
        // The first round took A1, and a taken stand would make the second record find no place.
        g_stands[0].taken = 0;
        // Ten metres north of A1 is still near enough to be placed there.
        ParkTrafficRecord r = record(40001, c.callsign, 10.0, 0.0, 3);
        r.registration = "PH-BXA";
        lf_placeParkTrafficRecord(1, r);
        ASSERT_EQ(g_staticParkingPlan.size(), 1u);
        const StaticParkingEntry& entry = g_staticParkingPlan.front();
        EXPECT_EQ(entry.airline, c.airline);
        EXPECT_EQ(entry.standId, stand("A1").number);
        EXPECT_EQ(entry.parkTrafficHexId, 40001u);
        EXPECT_EQ(entry.age, 3);
        EXPECT_EQ(entry.callsign, c.callsign);
        EXPECT_EQ(entry.fromParkTraffic, 1);
        EXPECT_EQ(entry.stays, 1);
        EXPECT_EQ(stand("A1").taken, 1);
    }
}

TEST_F(ParkedTrafficTest, NoStandWithin110MetresIsLoggedWithThePosition) {
    // The record is 120 metres from A1 and 180 metres from B1, so both are out of reach. The log
    // gives its id in hexadecimal, along with the stand name from the record.
    const ParkTrafficRecord far = record(0x40a1b2, "KLM1234", 0.0, 120.0);
    lf_placeParkTrafficRecord(1, far);
    EXPECT_TRUE(g_staticParkingPlan.empty());
    const std::string expected = fmt::format(
        "[G3        :   40a1b2 KLM1234               ===> could not find a stand for PT's {:.6f},{:.6f}]",
        far.lat, far.lon);
    EXPECT_NE(test::logText().find(expected), std::string::npos) << test::logText();
}

TEST_F(ParkedTrafficTest, TwoRecordsAtOneStandPlaceTheFirst) {
    // The second record is only 5 metres from the first, so A1 is its nearest stand too, but by
    // then the first has taken it.
    g_rtTrafficClient.parked = {record(40001, "KLM1"), record(40002, "KLM2", 5.0)};
    lf_placeParkTraffic();
    ASSERT_EQ(g_staticParkingPlan.size(), 1u);
    EXPECT_EQ(g_staticParkingPlan.front().callsign, "KLM1");
}

TEST_F(ParkedTrafficTest, WantedZeroPlacesNothingUnlessParkTrafficIsAllThereIs) {
    CUSTOM_MAX_PARK.store(0);
    // Both records have a free stand of their own, so only the wanted number of 0 can keep them
    // out of the plan.
    g_rtTrafficClient.parked = {record(40001, "KLM1"), record(40002, "KLM2", 0.0, 300.0)};
    lf_placeParkTraffic();
    EXPECT_TRUE(g_staticParkingPlan.empty());
    RT_PARKTRAFFIC_ONLY.store(true);
    lf_placeParkTraffic();
    EXPECT_EQ(g_staticParkingPlan.size(), 2u);
}

// A static aircraft from parked traffic at the stand: the one seen there
// later keeps it.
TEST_F(ParkedTrafficTest, TheAircraftSeenLaterKeepsTheStand) {
    struct Case {
        const char* name;
        HalfHourSlot now;
        HalfHourSlot staticSince;
        std::int32_t recordAge;
        bool recordPlaced;
    };
    // A record stands since now minus its age in half-hours: at half-hour 20 with age 2, since 18.
    // A static aircraft since 16 or 18 gives way, so a tie goes to the record, and one since 19
    // stays. Across the week's end, weekday 7 at 46 is earlier than weekday 1 at 0, although its
    // day number is higher.
    const Case cases[] = {
        {"the record is newer", {1, 20}, {1, 16}, 2, true},
        {"seen in the same half-hour", {1, 20}, {1, 18}, 2, true},
        {"the static aircraft is newer", {1, 20}, {1, 19}, 2, false},
        // The record since weekday 7, half-hour 46.
        {"the static aircraft is newer across the week's end", {1, 2}, {1, 0}, 4, false},
        {"the record is newer across the week's end", {1, 2}, {7, 40}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setNow(c.now.day, c.now.hh);
        g_staticParkingPlan.clear();
        g_parkingRemovals.clear();
        g_parkedAircraft.clear();
        g_stands[0].taken = 0;
        AiAircraft& parked = addStatic("DLH5*", "A320", stand("A1"), AI_IN_SIM, c.staticSince, true);
        parked.parkTrafficHexId = 40077;
        lf_placeParkTrafficRecord(5, record(40001, "KLM1", 0.0, 0.0, c.recordAge));
        // The plan holds one entry whichever aircraft wins, and front() below needs it to be
        // there.
        ASSERT_EQ(g_staticParkingPlan.size(), 1u);
        const StaticParkingEntry& entry = g_staticParkingPlan.front();
        if (c.recordPlaced) {
            EXPECT_EQ(entry.callsign, "KLM1");
            // The aircraft that gives way is marked and listed for removal but remains in
            // g_parkedAircraft, so its state can still be read.
            EXPECT_EQ(parked.state, AI_REMOVING);
            ASSERT_EQ(g_parkingRemovals.size(), 1u);
            EXPECT_EQ(g_parkingRemovals.front().callsign, "DLH5*");
        } else {
            // A static aircraft that keeps the stand is itself entered in the plan, with its own
            // hex id and without the asterisk of its shown callsign.
            EXPECT_EQ(entry.callsign, "DLH5");
            EXPECT_EQ(entry.parkTrafficHexId, 40077u);
            EXPECT_EQ(parked.state, AI_IN_SIM);
            EXPECT_TRUE(g_parkingRemovals.empty());
        }
    }
}

} // namespace

// The stand near a position, the stand choice by kind, size and occupants,
// and the coupled-callsign search.
#include "core/data_base.h"
#include "core/numeric.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_search.h"
#include "traffic/support/parking_test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

class StandSearchTest : public test::ParkingTest {
protected:
    // An aircraft of the type at no stand.
    static AiAircraft aircraft(const std::string& airline, const std::string& type,
                               const std::string& callsign = "") {
        AircraftDescriptor descriptor;
        descriptor.airline = airline;
        descriptor.type = type;
        descriptor.callsign = callsign;
        return AiAircraft(AircraftBase(descriptor), 0, 0.0, 0.0, 0.0, 0);
    }
    static std::string near(const AiAircraft& plane, double maxMetres, bool optionSearch) {
        Stand* found =
            gf_freeStandNear(test::g_parkLat, test::g_parkLon, plane, maxMetres / 1852.0, optionSearch);
        return found == nullptr ? "none" : found->id;
    }
    static std::string chosen(const AiAircraft& plane, HalfHourSlot slot = {1, 20}, bool retry = false) {
        Stand* found = gf_chooseStand(slot, plane, retry);
        return found == nullptr ? "none" : found->id;
    }
};

// B738: half wingspan 17.16 m, so a stand of 15 m is too small (by 2.16 m,
// more than the 1.8 m tolerance) and one of 16 m fits.
TEST_F(StandSearchTest, TooSmallStandRightUnderTheAircraftGrows) {
    addStand("FIT", 30.0, 0.0, 20.0);
    addStand("SMALL", -10.0, 0.0, 15.0);
    finishStands();
    EXPECT_EQ(near(aircraft("KLM", "B738"), 55.0, false), "SMALL");
    EXPECT_NEAR(stand("SMALL").radius * 1852.0, 34.32 * 0.5 - 1.0, 1e-6);
    EXPECT_EQ(stand("SMALL").radiusChange, 1);
    EXPECT_EQ(g_standUpdates, 1u);
}

TEST_F(StandSearchTest, NearStandsByFitDistanceAndKind) {
    struct Case {
        const char* what;
        double north; // the stand
        double radius;
        bool heli;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {"too small beyond 20 m", 25.0, 15.0, false, "B738", "none"},
        {"fitting within the limit", 50.0, 20.0, false, "B738", "S"},
        {"fitting beyond the limit", 60.0, 20.0, false, "B738", "none"},
        {"fits within the tolerance", 5.0, 15.5, false, "B738", "S"},
        {"rotorcraft at an ordinary stand", 5.0, 20.0, false, "EC35", "none"},
        {"airliner at a helicopter stand", 5.0, 40.0, true, "B738", "none"},
        {"rotorcraft at a helicopter stand", 5.0, 10.0, true, "EC35", "S"},
    };
    for (const Case& c : cases) {
        gf_clearStands();
        addStand("S", c.north, 0.0, c.radius, false, false, c.heli);
        finishStands();
        EXPECT_EQ(near(aircraft("KLM", c.type), 55.0, false), c.expected) << c.what;
        EXPECT_EQ(g_standUpdates, 0u) << c.what;
    }
}

TEST_F(StandSearchTest, OccupiedStandIsPassedOver) {
    addStand("NEAR", 5.0, 0.0, 20.0).occupied = 1;
    addStand("FAR", 40.0, 0.0, 20.0);
    finishStands();
    EXPECT_EQ(near(aircraft("KLM", "B738"), 55.0, false), "FAR");
}

TEST_F(StandSearchTest, OptionSearchFindsTheStandThatKnowsTheCallsign) {
    addStand("KNOWN", 70.0, 0.0, 20.0);
    addStand("OTHER", 0.0, 75.0, 20.0);
    finishStands();
    Stand& known = stand("KNOWN");
    addOption(known, "DLH", "A320", "", "KLM1234", "", 3, "10");
    EXPECT_EQ(near(aircraft("KLM", "B738", "KLM1234"), 55.0, true), "KNOWN");
    EXPECT_EQ(near(aircraft("KLM", "B738", "KLM1234"), 55.0, false), "none");
    // A soft option knows nobody.
    known.options.front().soft = 1;
    EXPECT_EQ(near(aircraft("KLM", "B738", "KLM1234"), 55.0, true), "none");
}

// Half wingspan 17.05 m: size steps of 14 m; a 45 m stand ranks 2, a 25 m
// stand 1.
TEST_F(StandSearchTest, SmallestFittingStandWinsUnlessAnotherKnowsTheAircraft) {
    g_wingspans["B738"] = 34.1 * 0.5 / 1852.0;
    addStand("BIG", 0.0, 0.0, 45.0);
    addStand("SNUG", 100.0, 0.0, 25.0);
    finishStands();
    for (int run = 0; run < 20; ++run)
        EXPECT_EQ(chosen(aircraft("KLM", "B738")), "SNUG");
    // A real option of the airline and type makes a stand match an aircraft
    // with a callsign.
    addOption(stand("BIG"), "KLM", "B738", "", "", "", 5, "3");
    for (int run = 0; run < 20; ++run)
        EXPECT_EQ(chosen(aircraft("KLM", "B738", "KLM1")), "BIG");
    EXPECT_EQ(chosen(aircraft("KLM", "B738")), "SNUG");
}

TEST_F(StandSearchTest, KindsOfStandsByKindOfAircraft) {
    addStand("GATE", 0.0, 0.0, 40.0);
    addStand("RAMP", 100.0, 0.0, 40.0, false, true);
    addStand("CARGO", 200.0, 0.0, 40.0, true);
    addStand("HELI", 300.0, 0.0, 12.0, false, false, true);
    finishStands();
    EXPECT_EQ(chosen(aircraft("ABC", "C172")), "RAMP");
    EXPECT_EQ(chosen(aircraft("ABC", "GLF6")), "RAMP");
    EXPECT_EQ(chosen(aircraft("PVT", "B738")), "RAMP");
    EXPECT_EQ(chosen(aircraft("ABC", "EC35")), "HELI");
    AiAircraft freighter = aircraft("FDX", "B738");
    freighter.cargo = 1;
    EXPECT_EQ(chosen(freighter), "CARGO");

    // An airliner in the United States tries the gates first every time.
    gf_setParkAirportPlace(ParkAirportPlace{"KJFK", "JFK", 40.6398, -73.7789});
    for (int run = 0; run < 20; ++run)
        EXPECT_EQ(chosen(aircraft("KLM", "B738")), "GATE");
    // Elsewhere one time in ten it tries the ramp first.
    gf_setParkAirportPlace(ParkAirportPlace{"EHAM", "AMS", test::g_parkLat, test::g_parkLon});
    gf_randomEngine().seed(7);
    int ramp = 0;
    for (int run = 0; run < 1000; ++run)
        ramp += chosen(aircraft("KLM", "B738")) == "RAMP" ? 1 : 0;
    EXPECT_GT(ramp, 50);
    EXPECT_LT(ramp, 150);
}

TEST_F(StandSearchTest, SmallAirportLooksOneHalfHourAhead) {
    for (int i = 0; i < 8; ++i) {
        Stand& s = addStand(fmt::format("S{}", i), i * 100.0, 0.0, 40.0);
        addOption(s, "DLH", "A320", fmt::format("D-A{}", i), "", "", 1, i == 5 ? "20" : "20,21");
    }
    finishStands();
    const AiAircraft plane = aircraft("KLM", "B738");
    EXPECT_EQ(chosen(plane, {1, 20}, false), "none");
    EXPECT_EQ(chosen(plane, {1, 20}, true), "S5");
    // From 23:30 on Sunday the next half-hour is 00:00 on Monday.
    for (int i = 0; i < 8; ++i) {
        addOption(stand(fmt::format("S{}", i)), "DLH", "A320", "", "", "", 7, "47");
        if (i != 3)
            addOption(stand(fmt::format("S{}", i)), "DLH", "A320", "", "", "", 1, "0");
    }
    EXPECT_EQ(chosen(plane, {7, 47}, false), "none");
    EXPECT_EQ(chosen(plane, {7, 47}, true), "S3");
}

TEST_F(StandSearchTest, CoupledCallsignsWithinTheWindowOfTheCategory) {
    Stand& s = addStand("D4", 0.0, 0.0, 40.0);
    addOption(s, "KLM", "B744", "", "KLM685", "KLM686", 1, "19");
    addOption(s, "KLM", "B738", "", "KLM1234", "KLM1235", 1, "16");
    finishStands();

    AiAircraft heavy = aircraft("KLM", "B744", "KLM686_");
    lf_searchForCoupledCsAroundThisTime({1, 5}, heavy);
    EXPECT_EQ(heavy.coupledSearched, 1u);
    EXPECT_EQ(heavy.coupledCallsign1, "KLM685");
    EXPECT_EQ(heavy.coupledCallsign2, "KLM686");

    // A large aircraft at half-hour 5 looks at 0..15 only; the same callsign
    // on another weekday is not looked at.
    AiAircraft large = aircraft("KLM", "B738", "KLM1234");
    lf_searchForCoupledCsAroundThisTime({1, 5}, large);
    EXPECT_TRUE(large.coupledCallsign2.empty());
    lf_searchForCoupledCsAroundThisTime({2, 6}, large);
    EXPECT_TRUE(large.coupledCallsign2.empty());
    lf_searchForCoupledCsAroundThisTime({1, 6}, large);
    EXPECT_EQ(large.coupledCallsign2, "KLM1235");
}

} // namespace

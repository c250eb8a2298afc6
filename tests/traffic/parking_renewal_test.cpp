// The parking renewal: which static aircraft stay, which go and which are
// shown again under their departure callsign; live parked aircraft beyond the
// wanted number; the clearing of the parking when the park airport is left.
#include "core/settings.h"
#include "support/service_server.h"
#include "traffic/live_limit.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/static_parking.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/support/parking_test_support.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {

// Four stands, S0 to S3, lie 200 metres apart. Tests give a stand options, meaning aircraft seen
// there on a weekday at certain half-hours, and put static or live aircraft on it. They then call
// one step of the renewal, or all of it through gf_adjustParking. The outcome is read from the
// aircraft states, g_keptStatics, g_parkingRemovals, g_removalQueue and g_staticParkingPlan. These
// are globals, so tests that loop over cases clear what they use before each round.
class ParkingRenewalTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        for (int i = 0; i < 4; ++i)
            addStand(fmt::format("S{}", i), 0.0, i * 200.0, 40.0);
        finishStands();
    }
    // An option-based static aircraft in the simulator shown under the
    // arrival callsign of the pair.
    AiAircraft& staticShown(const std::string& arrival, const std::string& departure,
                            const std::string& standId, HalfHourSlot since) {
        // Only the shown callsign has the asterisk. The pair is stored without it, so a live KLM2
        // can be matched with the departure of the aircraft shown as KLM1*.
        AiAircraft& parked = addStatic(arrival + "*", "B738", stand(standId), AI_IN_SIM, since);
        parked.coupledCallsign1 = arrival;
        parked.coupledCallsign2 = departure;
        return parked;
    }
    // The removal queue holds object ids, while g_parkingRemovals is searched by the shown
    // callsign, asterisk included.
    static bool inRemovalQueue(const AiAircraft& parked) {
        return std::find(g_removalQueue.begin(), g_removalQueue.end(), parked.objectId) !=
               g_removalQueue.end();
    }
    static bool hasRemoval(const std::string& callsign) {
        return std::any_of(g_parkingRemovals.begin(), g_parkingRemovals.end(),
                           [&](const ParkingRemoval& r) { return r.callsign == callsign; });
    }
};

struct ReviewCase {
    const char* name;
    HalfHourSlot now;
    std::uint32_t optionDay;
    const char* optionHours;
    const char* liveCallsign; // "" none
    bool kept;
};

// The deepest fit level of the last computation was 3 half-hours.
TEST_F(ParkingRenewalTest, AStaticAircraftStaysWhileItsOptionCoversTheLastHalfHours) {
    // At half-hour 20 a depth of 3 reaches back to 17, so an option seen at 17 still counts and
    // one at 16 does not. At half-hour 1 of weekday 1 it reaches back to 46 of weekday 7, so 46
    // counts and 43 does not. A live callsign of the pair overrides even an option seen in the
    // current half-hour.
    const ReviewCase cases[] = {
        {"seen 3 half-hours ago", {1, 20}, 1, "17", "", true},
        {"seen 4 half-hours ago", {1, 20}, 1, "16", "", false},
        {"seen this half-hour, but flying now", {1, 20}, 1, "20", "KLM2", false},
        {"seen late yesterday", {1, 1}, 7, "46", "", true},
        {"seen too long before midnight", {1, 1}, 7, "43", "", false},
        {"seen on another weekday", {3, 20}, 1, "20", "", false},
    };
    g_lastRealFit = 3;
    // With -1 here, the real fit of 3 is the deepest level and sets how far back the review looks.
    g_lastSoftFit = -1;
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        setNow(c.now.day, c.now.hh);
        g_stands[0].options.clear();
        g_parkedAircraft.clear();
        g_keptStatics.clear();
        g_parkingRemovals.clear();
        g_bufferedCallsigns = {c.liveCallsign};
        addOption(stand("S0"), "KLM", "B738", "", "KLM1", "KLM2", c.optionDay, c.optionHours);
        AiAircraft& parked = staticShown("KLM1", "KLM2", "S0", c.now);
        // The plan is empty, so no planned aircraft competes for the stand and the option alone
        // decides.
        std::vector<StaticParkingEntry> plan;
        lf_reviewStaticParked(plan, c.now, parked);
        // The aircraft gets either a kept record or a removal, so both lists are checked for each
        // case.
        EXPECT_EQ(g_keptStatics.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(hasRemoval("KLM1*"), !c.kept);
    }
}

TEST_F(ParkingRenewalTest, APlannedAircraftSeenLaterTakesTheStand) {
    struct Case {
        const char* name;
        const char* callsign;
        std::int32_t age;
        bool kept;
    };
    // The static aircraft stands since half-hour 18 and it is now 20. A planned one of age 0
    // stands since 20 and takes over; one of age 4 stands since 16, so the static stays and the
    // entry leaves the plan. The entry also leaves when it is the same aircraft, which would
    // otherwise be created a second time.
    const Case cases[] = {
        {"another aircraft seen later", "DLH9", 0, false},
        {"another aircraft seen earlier", "DLH9", 4, true},
        {"the same aircraft", "KLM1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_parkedAircraft.clear();
        g_keptStatics.clear();
        g_parkingRemovals.clear();
        AiAircraft& parked = staticShown("KLM1", "", "S0", {1, 18});
        // The entry is filled by position, so a change to the member order of StaticParkingEntry
        // has to be followed here and in the reconcile test.
        std::vector<StaticParkingEntry> plan{
            StaticParkingEntry{0, c.age, c.callsign[0] == 'K' ? "KLM" : "DLH", "B738", stand("S0").number,
                               c.callsign, "", "", 0, 1}};
        lf_reviewStaticParked(plan, {1, 20}, parked);
        EXPECT_EQ(g_keptStatics.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(plan.size(), c.kept ? 0u : 1u);
        EXPECT_EQ(hasRemoval("KLM1*"), !c.kept);
    }
}

TEST_F(ParkingRenewalTest, TheAdjustmentRemovesFlyingStaticsAndReplansTheMissing) {
    addOption(stand("S0"), "KLM", "B738", "", "KLM1", "KLM2", 1, "18,19,20,21");
    addOption(stand("S1"), "KLM", "B738", "", "KLM5", "", 1, "20");
    AiAircraft& flying = staticShown("KLM1", "KLM2", "S0", {1, 18});
    // The departure callsign of the aircraft at S0 is now live, which means that it has left the
    // stand. Here it goes into the client's collected set, whereas the direct review above had it
    // in g_bufferedCallsigns.
    g_rtTrafficClient.collectedCallsigns.insert("KLM2");
    gf_adjustParking(0);

    EXPECT_EQ(flying.state, AI_REMOVING);
    EXPECT_TRUE(inRemovalQueue(flying));
    // The option of the flying aircraft is out of use; the other stand is
    // planned.
    ASSERT_EQ(g_staticParkingPlan.size(), 1u);
    EXPECT_EQ(g_staticParkingPlan.front().callsign, "KLM5");
    EXPECT_NE(test::logText().find("Parking adjustments: 1 to be removed, 1 to be added"), std::string::npos);
    // The removal and the addition are only queued when the call returns, and the parking still
    // counts as busy.
    EXPECT_EQ(g_parkingBusy.load(), 1);
}

TEST_F(ParkingRenewalTest, AStaticLeavingWithinTheHalfHourComesBackUnderItsDepartureCallsign) {
    // The option ends with the current half-hour, 20. The tests in which such an aircraft simply
    // stays on a stand like this list 21 as well.
    addOption(stand("S0"), "KLM", "B738", "", "KLM1234", "KLM1235", 1, "18,19,20");
    AiAircraft& arriving = staticShown("KLM1234", "KLM1235", "S0", {1, 18});
    // A quarter of the four stands is 1, which leaves room for just the returning aircraft.
    parking_percentage.store(25); // wanted 1
    gf_adjustParking(0);

    EXPECT_EQ(arriving.state, AI_REMOVING);
    ASSERT_EQ(g_staticParkingPlan.size(), 1u);
    const StaticParkingEntry& entry = g_staticParkingPlan.front();
    // With stays at 0 the entry is shown under the second callsign of the pair, KLM1235. The age
    // of 2 runs from half-hour 18 to 20, so the aircraft keeps its time at the stand although it
    // is created anew.
    EXPECT_EQ(entry.stays, 0);
    EXPECT_EQ(entry.age, 2);
    EXPECT_EQ(gf_staticCallsign(entry, 1), "KLM1235*");
    EXPECT_TRUE(g_keptStatics.empty());
}

TEST_F(ParkingRenewalTest, MoreLiveParkedThanWantedGoLongestFirst) {
    parking_percentage.store(25); // wanted 1
    addLiveParked(1, "KLM1", "B738", stand("S0"), 5);
    addLiveParked(2, "KLM2", "B738", stand("S1"), 40);
    addLiveParked(3, "KLM3", "B738", stand("S2"), 20);
    gf_adjustParking(0);
    EXPECT_NE(test::logText().find("Parking adjustments: 2 more live ac than wanted"), std::string::npos);
    // Three are parked and one is wanted, so two go: those with 40 and 20. The one with 5 has been
    // there the shortest and stays.
    EXPECT_EQ(g_liveAircraft[0].state, AI_IN_SIM);
    EXPECT_EQ(g_liveAircraft[1].state, AI_REMOVING);
    EXPECT_EQ(g_liveAircraft[2].state, AI_REMOVING);
}

// Wanted 0: the kept statics go, then the live parked aircraft unless the
// parking is only loaded at the start.
TEST_F(ParkingRenewalTest, SurplusGoesPlannedThenKeptThenLive) {
    CUSTOM_MAX_PARK.store(0);
    for (bool initialLoadOnly : {false, true}) {
        SCOPED_TRACE(initialLoadOnly ? "INITIAL_LOAD_ONLY" : "renewing");
        INITIAL_LOAD_ONLY.store(initialLoadOnly);
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        g_removalQueue.clear();
        // Each round adds the option anew, so the one from the round before has to go first.
        g_stands[1].options.clear();
        // The option covers the current half-hour, so the static aircraft would stay if any were
        // wanted. Its removal comes from the wanted number of 0 alone.
        addOption(stand("S1"), "KLM", "B738", "", "KLM7", "", 1, "20");
        AiAircraft& parked = staticShown("KLM7", "", "S1", {1, 20});
        LiveAircraft& live = addLiveParked(1, "DLH1", "A320", stand("S0"), 5);
        gf_adjustParking(0);
        EXPECT_TRUE(g_staticParkingPlan.empty());
        EXPECT_EQ(parked.state, AI_REMOVING);
        EXPECT_EQ(live.state, initialLoadOnly ? AI_IN_SIM : AI_REMOVING);
    }
}

TEST_F(ParkingRenewalTest, ParkTrafficOnlyWithoutAnAnswerChangesNothing) {
    RT_PARKTRAFFIC_ONLY.store(true);
    addOption(stand("S1"), "KLM", "B738", "", "KLM7", "", 1, "20");
    AiAircraft& parked = staticShown("KLM7", "", "S1", {1, 20});
    // The argument 1 says that the setting was just switched on, which removes the option-based
    // aircraft once the service has answered. This fixture does not log in, so there is no answer
    // and the aircraft must stay rather than leave an empty parking.
    gf_adjustParking(1);
    EXPECT_EQ(parked.state, AI_IN_SIM);
    EXPECT_TRUE(g_removalQueue.empty());
    EXPECT_TRUE(g_staticParkingPlan.empty());
}

// The renewal of a stand with several options plans the option its static
// aircraft shows, so the aircraft stays rather than being swapped for
// another one seen there at the same times.
TEST_F(ParkingRenewalTest, AStandKeepsItsOptionBasedStaticAcrossARenewal) {
    // The three options differ only in their callsign, so nothing but the aircraft already shown
    // can speak for KLM2.
    for (const char* callsign : {"KLM1", "KLM2", "KLM3"})
        addOption(stand("S0"), "KLM", "B738", "", callsign, "", 1, "18,19,20,21");
    // Repeated because a single round could pick KLM2 by luck: with an even choice among three,
    // one round in three would pass.
    for (int renewal = 0; renewal < 30; ++renewal) {
        SCOPED_TRACE(renewal);
        // The plan and the kept list are not cleared here. Exactly one kept record in each round
        // therefore also shows that gf_adjustParking starts that list afresh.
        g_parkedAircraft.clear();
        g_removalQueue.clear();
        AiAircraft& shown = staticShown("KLM2", "", "S0", {1, 18});
        gf_adjustParking(0);
        EXPECT_EQ(shown.state, AI_IN_SIM);
        EXPECT_FALSE(hasRemoval("KLM2*"));
        EXPECT_TRUE(g_staticParkingPlan.empty());
        ASSERT_EQ(g_keptStatics.size(), 1u);
        EXPECT_EQ(g_keptStatics.front().callsign, "KLM2*");
    }
}

struct ReconcileCase {
    const char* name;
    bool fromParkTraffic;
    std::uint8_t switchedOn;
    std::uint32_t state;
    bool movingNow;         // its reported hex id is in the live traffic
    const char* entryStand; // the plan entry's stand, "" for no entry
    const char* entryCallsign;
    const char* entryRegistration;
    const char* entryAirline;
    std::int32_t entryAge; // half-hours; the static stands since {1, 18}, now {1, 20}
    bool removed;
    bool kept;     // a kept record was made
    bool planLeft; // the entry is still planned
};

// What the parked traffic just reported decides about each static aircraft:
// one placed from parked traffic stays only while reported at its stand; an
// option-based one gives way to a reported aircraft seen there later.
TEST_F(ParkingRenewalTest, StaticsAreReconciledWithTheParkedTraffic) {
    // An aircraft from parked traffic that stays gets a kept record and uses up its entry; an
    // option-based one that stays gets no kept record in this step. For the latter the times
    // decide: age 0 means since half-hour 20, later than 18, so it goes, and age 4 means since 16,
    // so the entry goes instead. A switch just made leaves the option-based aircraft alone here,
    // and an aircraft still waiting for its creation is not touched.
    const ReconcileCase cases[] = {
        {"reported again at its stand", true, 0, AI_IN_SIM, false, "S1", "PT1", "", "KLM", 0, false, true,
         false},
        {"reported again by registration", true, 0, AI_IN_SIM, false, "S1", "", "PH-BXA", "KLM", 0, false,
         true, false},
        {"reported at another stand", true, 0, AI_IN_SIM, false, "S2", "PT1", "", "KLM", 0, true, false,
         true},
        {"no longer reported", true, 0, AI_IN_SIM, false, "", "", "", "", 0, true, false, false},
        {"moving now", true, 0, AI_IN_SIM, true, "S1", "PT1", "", "KLM", 0, true, false, true},
        {"not in the simulator yet", true, 0, AI_CREATION_QUEUED, false, "", "", "", "", 0, false, false,
         false},
        {"option-based, just switched on", false, 1, AI_IN_SIM, false, "S1", "DLH9", "", "DLH", 0, false,
         false, true},
        {"option-based, another aircraft seen there later", false, 0, AI_IN_SIM, false, "S1", "DLH9", "",
         "DLH", 0, true, false, true},
        {"option-based, another aircraft seen there earlier", false, 0, AI_IN_SIM, false, "S1", "DLH9", "",
         "DLH", 4, false, false, false},
        {"option-based, the same aircraft", false, 0, AI_IN_SIM, false, "S1", "PT1", "", "PT1", 0, false,
         false, false},
        {"option-based, nothing reported there", false, 0, AI_IN_SIM, false, "S3", "DLH9", "", "DLH", 0,
         false, false, true},
    };
    for (const ReconcileCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_parkedAircraft.clear();
        g_keptStatics.clear();
        g_parkingRemovals.clear();
        g_staticParkingPlan.clear();
        g_bufferedHexIds.clear();
        AiAircraft& parked = addStatic("PT1*", "B738", stand("S1"), c.state, {1, 18}, c.fromParkTraffic);
        parked.registration = "PH-BXA";
        parked.parkTrafficHexId = 40001;
        if (c.movingNow)
            g_bufferedHexIds.insert(40001);
        // The entry has hex id 40002 and the static aircraft 40001. The two can therefore only be
        // recognised as the same aircraft by callsign or registration, which is what the first two
        // cases check.
        if (*c.entryStand != '\0')
            g_staticParkingPlan.push_back(StaticParkingEntry{40002, c.entryAge, c.entryAirline, "B738",
                                                             stand(c.entryStand).number, c.entryCallsign, "",
                                                             c.entryRegistration, 1, 1});
        lf_reconcileWithParkTraffic(c.switchedOn, parked);
        EXPECT_EQ(hasRemoval("PT1*"), c.removed);
        // A removal has to show in both places, the list of removals and the state of the
        // aircraft.
        EXPECT_EQ(parked.state == AI_REMOVING, c.removed);
        EXPECT_EQ(g_keptStatics.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(g_staticParkingPlan.size(), c.planLeft ? 1u : 0u);
    }
    g_bufferedHexIds.clear();
}

TEST_F(ParkingRenewalTest, ClearingTheParkingKeepsOnlyAircraftAirborneOrOnTheirFinalLeg) {
    struct Case {
        std::uint32_t phase;
        bool removed;
    };
    // The final leg is the taxi to the stand. An aircraft lifting off still goes; only one already
    // airborne or on its way to the stand is spared.
    const Case cases[] = {{PHASE_PUSH_BACK, true}, {PHASE_PUSH_BACK_DONE, true}, {PHASE_TAXI, true},
                          {PHASE_LIFT_OFF, true},  {PHASE_AIRBORNE, false},      {PHASE_TAXI_TO_STAND, false},
                          {PHASE_PARKED, true}};
    std::uint32_t hexId = 1;
    // The aircraft are added in the order of the cases, so index i below means the same one in
    // both lists. The stand number 7 only has to differ from 0, to show that a removed aircraft
    // gives up its stand and a spared one keeps it.
    for (const Case& c : cases)
        addLive(hexId++, fmt::format("KLM{}", c.phase), "B738", 0.0, 0.0, c.phase, AI_IN_SIM).standId = 7;
    addStatic("S1*", "B738", stand("S1"), AI_IN_SIM, {1, 20});
    g_staticParkingPlan.emplace_back();
    // The live limit was lowered to 10 with 40 saved; clearing the parking has to bring the saved
    // one back.
    g_savedMaxLive.store(40);
    MAX_LIVE.store(10);

    gf_clearParking();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].phase);
        EXPECT_EQ(g_liveAircraft[i].state == AI_REMOVING, cases[i].removed);
        EXPECT_EQ(g_liveAircraft[i].standId == 0, cases[i].removed);
    }
    // The static aircraft is only marked and stays in its list, while the plan and the stands are
    // emptied at once.
    EXPECT_EQ(g_parkedAircraft.front().state, AI_REMOVING);
    EXPECT_TRUE(g_staticParkingPlan.empty());
    EXPECT_TRUE(g_stands.empty());
    EXPECT_TRUE(gf_parkAirportPlace().icao.empty());
    EXPECT_EQ(MAX_LIVE.get(), 40);
}

} // namespace

namespace {

// The renewal with the traffic service answering: one aircraft reported
// parked at stand S2 a minute ago.
class ParkTrafficRenewalTest : public ParkingRenewalTest {
protected:
    static nlohmann::json scenario() {
        nlohmann::json scenario = test::serviceScenario();
        // The service's clock starts at the present time and stands still at rate 0, so the report
        // of 60 seconds ago does not grow older while the test runs.
        scenario["clock"] = {{"start", static_cast<double>(std::time(nullptr))}, {"rate", 0}};
        scenario["parked"] = nlohmann::json::array({{{"hex", "4840d7"},
                                                     {"lat", test::g_parkLat},
                                                     {"lon", test::g_parkLon + test::lonEast(400.0)},
                                                     {"stand", "S2"},
                                                     {"type", "B738"},
                                                     {"registration", "PH-BXC"},
                                                     {"callsign", "KLM88"},
                                                     {"t", -60}}});
        return scenario;
    }
    void SetUp() override {
        ParkingRenewalTest::SetUp();
        // The key and the transfer limits have to be set before the login, which already talks to
        // the server.
        g_serviceKey = test::g_testServiceKey;
        test::roomyTransferLimits();
        gf_authenticateRt();
        // Without a guid the login has failed and no request for traffic could succeed; a failure
        // here keeps the test body from running.
        ASSERT_FALSE(g_rtTrafficClient.guid.empty());
    }
    // The clients are globals and outlive this fixture. They are reset while the server member
    // still exists, since it is destroyed only after TearDown, and the next test then starts
    // without this login or its parked aircraft.
    void TearDown() override {
        for (RtClient* client : std::initializer_list<RtClient*>{&g_rtTrafficClient, &g_rtWeatherClient})
            gf_resetRtClient(*client);
        g_rtTrafficClient.resetOwnFields();
        g_rtTrafficClient.parked.clear();
        test::defaultTransferLimits();
        ParkingRenewalTest::TearDown();
    }

    // As a member the server is built before SetUp runs, so it is there for the login. The
    // scenario function is static because it is called while the fixture is still being
    // constructed.
    test::ServiceServer server{scenario()};
};

// RT_PARKTRAFFIC_ONLY just switched on: every option-based static aircraft
// goes and the reported one is planned; one placed from parked traffic that
// is reported again at its stand stays.
TEST_F(ParkTrafficRenewalTest, SwitchingToParkTrafficOnlyReplacesTheOptionBasedStatics) {
    RT_PARKTRAFFIC_ONLY.store(true);
    addOption(stand("S1"), "KLM", "B738", "", "KLM7", "", 1, "20");
    AiAircraft& optionBased = staticShown("KLM7", "", "S1", {1, 20});
    // The object id is kept because the adjustment works on the list of parked aircraft. Looking
    // the aircraft up again afterwards does not depend on the reference still being good.
    const std::uint32_t optionObject = optionBased.objectId;
    // The option covers the current half-hour and would normally keep KLM7 in place. The argument
    // 1, together with an answer from the service, is what makes it go.
    gf_adjustParking(1);

    EXPECT_EQ(server.requests().count("/v4/traffic"), 1u);
    EXPECT_EQ(gf_findParkedByObjectId(optionObject)->state, AI_REMOVING);
    EXPECT_TRUE(std::find(g_removalQueue.begin(), g_removalQueue.end(), optionObject) !=
                g_removalQueue.end());
    ASSERT_EQ(g_staticParkingPlan.size(), 1u);
    const StaticParkingEntry& entry = g_staticParkingPlan.front();
    EXPECT_EQ(entry.standId, stand("S2").number);
    EXPECT_EQ(entry.callsign, "KLM88");
    EXPECT_EQ(entry.fromParkTraffic, 1);
    // The service sends the id as the text "4840d7", which has to be read as a hexadecimal number.
    EXPECT_EQ(entry.parkTrafficHexId, 0x4840d7u);
    EXPECT_NE(test::logText().find("ParkTraffic changes: 1 to be removed, 1 to be added"), std::string::npos);

    // The next renewal: the reported aircraft now stands there and stays;
    // nothing is planned or removed again.
    g_staticParkingPlan.clear();
    // Stands in for the creation of the planned aircraft: same callsign with the asterisk, same
    // stand, same hex id, and marked as coming from parked traffic.
    AiAircraft& reported = addStatic("KLM88*", "B738", stand("S2"), AI_IN_SIM, {1, 20}, true);
    reported.parkTrafficHexId = 0x4840d7;
    const std::uint32_t reportedObject = reported.objectId;
    // The argument is 0 now, as the switch was made in the renewal before. KLM7 is still listed as
    // being removed, and the expected count of 0 shows that it is not removed a second time.
    gf_adjustParking(0);
    EXPECT_EQ(gf_findParkedByObjectId(reportedObject)->state, AI_IN_SIM);
    EXPECT_TRUE(g_staticParkingPlan.empty());
    EXPECT_NE(test::logText().find("ParkTraffic changes: 0 to be removed, 0 to be added"), std::string::npos);
}

} // namespace

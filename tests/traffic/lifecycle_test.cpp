/*
 * Takes aircraft through creation, handover and removal by posting simulator events and calling
 * gf_processSimEvents, one call standing for one tick. A created event stores the object id and
 * starts a follow-up, which hands the aircraft over as AI_IN_SIM some 200 ticks later. A removed
 * event then erases the record, or resets it if the aircraft is to be created again. No simulator
 * is connected, so results are read from the aircraft lists, the removal queue, the queued client
 * events and the log.
 */
#include "airport_data/stands.h"
#include "core/exceptions.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "liveries/match_statistics.h"
#include "sim_link/sim_link.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using test::sampleAt;

constexpr double kDegree = g_radiansPerDegree;

class LifecycleTest : public test::TrafficTest {
protected:
    // The meaning of a and b depends on the kind. Ground data carries the ground's altitude and
    // the height above it, the static centre of gravity its height in feet and the pitch in
    // radians, and live creation the height above ground in b.
    static void post(std::uint32_t objectId, std::uint32_t hexId, std::uint32_t kind, double a = 0.0,
                     double b = 0.0) {
        gf_postSimEvent(SimEvent{objectId, hexId, 0, kind, a, b});
    }
    static std::vector<ClientEvent> linkEvents() {
        // Copies the list under its mutex, so that the checks can walk through it without holding
        // the lock.
        std::lock_guard lock(g_simConnectMutex);
        return g_clientEvents;
    }
    static long count(std::uint32_t eventId) {
        // Kept in a variable because each call returns a new copy, and begin and end must come
        // from the same one.
        const auto events = linkEvents();
        return std::count_if(events.begin(), events.end(),
                             [&](const ClientEvent& e) { return e.eventId == eventId; });
    }
    static std::size_t occurrences(std::string_view text) {
        const std::string log = test::logText();
        std::size_t found = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    }
    // A live aircraft whose creation is queued.
    LiveAircraft& queued(std::uint32_t hexId, bool airborne) {
        LiveAircraft& aircraft = addLive(hexId, "KLM1", "B738",
                                         {sampleAt(47.5, 8.5, 100, airborne ? 5000 : 0, airborne ? 250 : 0),
                                          sampleAt(47.6, 8.5, 900, airborne ? 5000 : 0, airborne ? 250 : 0)});
        // Sets by hand what sending a creation request would leave behind: the aircraft waits for
        // its created event and has no object id yet.
        aircraft.state = AI_CREATION_QUEUED;
        aircraft.phase = airborne ? PHASE_AIRBORNE : PHASE_TAXI;
        aircraft.position.altitude = airborne ? 5000 : 0;
        return aircraft;
    }
};

TEST_F(LifecycleTest, CreatedEventForAnUnknownAircraftIsDropped) {
    post(20, 0x484001, SIM_EVENT_LIVE_CREATED);
    gf_processSimEvents();
    // No follow-up may remain, since it would run later for an aircraft that does not exist.
    std::lock_guard lock(g_simEventMutex);
    EXPECT_TRUE(g_simFollowUps.empty());
    EXPECT_TRUE(g_simEvents.empty());
}

TEST_F(LifecycleTest, LiveCreationTogglesLightsTwiceAndHandsOverAfter200Ticks) {
    // Sending allowed, so that the toggles reach the (absent) simulator.
    g_simStopSending.store(0);
    LiveAircraft& aircraft = queued(0x484001, true);
    post(20, 0x484001, SIM_EVENT_LIVE_CREATED, 0.0, 4800.0);
    gf_processSimEvents();
    EXPECT_EQ(aircraft.objectId, 20u);
    EXPECT_EQ(aircraft.heightAboveGround, 4800.0);
    // Together with the call above this makes 200 ticks. The aircraft must still be waiting after
    // them and change state on the next one.
    for (int tick = 2; tick <= 200; ++tick)
        gf_processSimEvents();
    // The toggles go to the simulator at once, not with the next frame; with
    // no simulator here both sends fail and say so.
    EXPECT_EQ(count(CLIENT_EVENT_ALL_LIGHTS_TOGGLE), 0);
    EXPECT_EQ(occurrences("===> SimConnect gf_allLightsToggle fails"), 2u);
    EXPECT_EQ(aircraft.state, AI_CREATION_QUEUED);
    gf_processSimEvents();
    EXPECT_EQ(aircraft.state, AI_IN_SIM);
    EXPECT_EQ(count(CLIENT_EVENT_ENGINE_AUTO_START), 1);
    EXPECT_EQ(count(CLIENT_EVENT_LANDING_LIGHTS_SET), 1);
    {
        std::lock_guard lock(g_simEventMutex);
        EXPECT_TRUE(g_simFollowUps.empty());
    }
    // Goes well past the handover to show that the follow-up has ended and no third toggle is
    // sent.
    for (int tick = 0; tick < 300; ++tick)
        gf_processSimEvents();
    EXPECT_EQ(occurrences("gf_allLightsToggle fails"), 2u);
    // Sending is a global switch, so it is turned off again for the tests that follow.
    g_simStopSending.store(1);
}

TEST_F(LifecycleTest, GroundCreationSetsGearAndTaxiLights) {
    LiveAircraft& aircraft = queued(0x484001, false);
    post(21, 0x484001, SIM_EVENT_LIVE_CREATED);
    // Makes 202 calls, one more than the handover needs.
    for (int tick = 0; tick <= 201; ++tick)
        gf_processSimEvents();
    EXPECT_TRUE(aircraft.onGround);
    EXPECT_EQ(aircraft.state, AI_IN_SIM);
    const auto events = linkEvents();
    // Matches id and data together, because an event with the right id could still carry the wrong
    // setting.
    const auto has = [&](std::uint32_t id, std::uint32_t data) {
        return std::any_of(events.begin(), events.end(),
                           [&](const ClientEvent& e) { return e.eventId == id && e.data == data; });
    };
    EXPECT_TRUE(has(CLIENT_EVENT_GEAR_SET, 1));
    EXPECT_TRUE(has(CLIENT_EVENT_SPOILERS_SET, 0));
    EXPECT_TRUE(has(CLIENT_EVENT_TAXI_LIGHTS_SET, 1));
    EXPECT_TRUE(has(CLIENT_EVENT_FLAPS_SET, 3072));
    EXPECT_EQ(aircraft.throttleStep, 0u);
}

TEST_F(LifecycleTest, RemovedAircraftIsRemovedOnceItsObjectExists) {
    LiveAircraft& aircraft = queued(0x484001, true);
    // Without an object id there is nothing to put in the removal queue, so the wish to remove is
    // held in the state alone.
    gf_removeAiAircraft(aircraft); // object id not known yet
    EXPECT_EQ(aircraft.state, AI_REMOVING);
    EXPECT_TRUE(g_removalQueue.empty());
    EXPECT_NE(test::logText().find("===> removing act KLM1"), std::string::npos);
    post(22, 0x484001, SIM_EVENT_LIVE_CREATED);
    for (int tick = 0; tick <= 201; ++tick)
        gf_processSimEvents();
    // The handover must not turn the state into AI_IN_SIM, or the removal asked for earlier would
    // be lost. Instead the id that is now known, 22, is queued exactly once.
    EXPECT_EQ(aircraft.state, AI_REMOVING);
    EXPECT_EQ(std::vector<std::uint32_t>(g_removalQueue.begin(), g_removalQueue.end()),
              std::vector<std::uint32_t>{22});
    // Removed events are matched by object id; the hex id is left at 0.
    post(22, 0, SIM_EVENT_REMOVED);
    gf_processSimEvents();
    EXPECT_TRUE(g_liveAircraft.empty());
}

TEST_F(LifecycleTest, RemovedEventDuringLiveryChangeLeavesTheRecordToBeCreatedAgain) {
    LiveAircraft& aircraft = queued(0x484001, true);
    aircraft.state = AI_LIVERY_CHANGE;
    aircraft.objectId = 23;
    // Differs from the 5 expected below, so that the reset can be seen.
    aircraft.throttleStep = 2;
    post(23, 0, SIM_EVENT_REMOVED);
    gf_processSimEvents();
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(aircraft.state, AI_NOT_CREATED);
    // The old object is gone, so its id must not stay in a record that will get a new one.
    EXPECT_EQ(aircraft.objectId, 0u);
    EXPECT_TRUE(aircraft.recreated);
    EXPECT_EQ(aircraft.throttleStep, 5u);
    EXPECT_EQ(aircraft.flapsStep, 4u);
}

TEST_F(LifecycleTest, RemovedEventErasesTheRecordAndItsFlightPlan) {
    g_planFolder = "orig_dest";
    std::filesystem::create_directories(g_planFolder);
    // Plan files are named after the object id, here 24.
    test::writeFile(g_planFolder / "24.pln", "plan");
    LiveAircraft& aircraft = queued(0x484001, true);
    aircraft.state = AI_REMOVING;
    aircraft.objectId = 24;
    aircraft.flightPlanWritten = true;
    AircraftDescriptor descriptor;
    descriptor.type = "B738";
    AiAircraft& parked = g_parkedAircraft.emplace_back(AircraftBase(descriptor), 1, 0, 0, 0, 0);
    parked.objectId = 25;
    // One kind of event serves both lists: object 24 is a live aircraft, 25 a parked one. Both are
    // handled in the same call.
    post(24, 0, SIM_EVENT_REMOVED);
    post(25, 0, SIM_EVENT_REMOVED);
    gf_processSimEvents();
    EXPECT_TRUE(g_liveAircraft.empty());
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_FALSE(std::filesystem::exists(g_planFolder / "24.pln"));
}

TEST_F(LifecycleTest, StaticCentreOfGravityIsCheckedAndThePitchBounded) {
    LiveAircraft& aircraft = queued(0x484001, false);
    aircraft.objectId = 26;
    aircraft.staticCgHeightFt = 7.0;
    // A height of 0.5 ft is logged as doubtful and the 7.0 stays. The pitch of 3 degrees becomes
    // 0.7, while the 1.5 of the second event is kept as it came.
    post(26, 0, SIM_EVENT_STATIC_CG, 0.5, 3.0 * kDegree);
    gf_processSimEvents();
    EXPECT_EQ(aircraft.staticCgHeightFt, 7.0);
    EXPECT_NEAR(aircraft.staticPitch, 0.7 * kDegree, 1e-12);
    EXPECT_NE(test::logText().find("static CG 0.5ft wrong?"), std::string::npos);
    post(26, 0, SIM_EVENT_STATIC_CG, 9.5, 1.5 * kDegree);
    gf_processSimEvents();
    EXPECT_EQ(aircraft.staticCgHeightFt, 9.5);
    EXPECT_NEAR(aircraft.staticPitch, 1.5 * kDegree, 1e-12);
}

TEST_F(LifecycleTest, GroundDataLandsAnApproachingAircraft) {
    LiveAircraft& aircraft = queued(0x484001, true);
    aircraft.state = AI_IN_SIM;
    aircraft.objectId = 27;
    aircraft.approach = true;
    aircraft.staticCgHeightFt = 8.0;
    aircraft.position.pitch = -2.0 * kDegree;
    // The aircraft is found by object id 27; its own hex id is 0x484001, so the 1 in that place is
    // no address.
    post(27, 1, SIM_EVENT_GROUND_DATA, 1400.0, 0.0);
    gf_processSimEvents();
    EXPECT_TRUE(aircraft.onGround);
    EXPECT_TRUE(aircraft.landingRoll);
    EXPECT_TRUE(aircraft.landed);
    EXPECT_FALSE(aircraft.approach);
    // On the ground the altitude is the ground's plus the height of the centre of gravity: 1400 +
    // 8.
    EXPECT_EQ(aircraft.position.altitude, 1408.0);
    // The nose moves from -2 degrees to the static pitch in 350 equal steps.
    EXPECT_NEAR(aircraft.pitchStep, (aircraft.staticPitch + 2.0 * kDegree) / 350.0, 1e-12);
    EXPECT_EQ(g_newLiveIds.back(), 0x484001u);
    EXPECT_EQ(count(CLIENT_EVENT_SPOILERS_SET), 1);
    EXPECT_NE(test::logText().find("          KLM1     landed "), std::string::npos);
}

// A tick with ground data for many aircraft finds each one's record, also
// after a removal in the same tick has moved records, and ignores objects
// it does not know.
TEST_F(LifecycleTest, GroundDataOfManyAircraftReachesEachRecord) {
    for (std::uint32_t i = 0; i < 12; ++i) {
        LiveAircraft& aircraft = queued(0x485000 + i, true);
        aircraft.state = AI_IN_SIM;
        aircraft.objectId = 100 + i;
    }
    // Object 103 is set to be removed, so that its removed event erases the record and does not
    // prepare it for a new creation.
    g_liveAircraft[3].state = AI_REMOVING;
    for (std::uint32_t id = 100; id < 112; ++id)
        post(id, 0, SIM_EVENT_GROUND_DATA, 0.0, 1000.0 + id);
    post(103, 0, SIM_EVENT_REMOVED);
    // The second round comes after the removal in the same tick. Its values contain the object id,
    // so a lookup that still used the old places would leave a neighbour's number in a record.
    for (std::uint32_t id = 100; id < 112; ++id)
        post(id, 0, SIM_EVENT_GROUND_DATA, 0.0, 2000.0 + id);
    post(999, 0, SIM_EVENT_GROUND_DATA, 0.0, 5.0);
    // An object id of 0 means that there is no object yet, so the event must reach no record. Each
    // one therefore keeps the height of a newly made LiveAircraft.
    post(0, 0, SIM_EVENT_STATIC_CG, 9.0, 0.0);
    gf_processSimEvents();
    ASSERT_EQ(g_liveAircraft.size(), 11u);
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        EXPECT_NE(aircraft.objectId, 103u);
        EXPECT_EQ(aircraft.heightAboveGround, 2000.0 + aircraft.objectId) << aircraft.objectId;
        EXPECT_EQ(aircraft.staticCgHeightFt, LiveAircraft().staticCgHeightFt) << aircraft.objectId;
    }
}

TEST_F(LifecycleTest, BlockedCallsignDropsWaitingAndRemovesFlyingAircraft) {
    // This reference is still used after the next record is added, so the test relies on the live
    // list not moving its records as it grows.
    LiveAircraft& waiting = queued(0x484001, true);
    waiting.state = AI_NOT_CREATED;
    LiveAircraft& flying = queued(0x484002, true);
    flying.state = AI_IN_SIM;
    flying.objectId = 28;
    post(0, 0x484001, SIM_EVENT_BLOCKED);
    post(0, 0x484002, SIM_EVENT_BLOCKED);
    gf_processSimEvents();
    // A waiting aircraft is only marked for erasing and stays in the list for now. The flying one
    // has an object in the simulator, which has to be removed first.
    EXPECT_EQ(waiting.eraseMark, 1);
    EXPECT_EQ(flying.state, AI_REMOVING);
    const std::string log = test::logText();
    EXPECT_NE(log.find("will be removed from buffer while blocked"), std::string::npos);
    EXPECT_NE(log.find("removed from simulator immediately while blocked"), std::string::npos);
}

TEST_F(LifecycleTest, FailedCreationErasesTheRecordAndRecordsTheTitle) {
    static const std::string title = "Broken Livery";
    LiveAircraft& aircraft = queued(0x484001, true);
    aircraft.title = title;
    post(0, 0x484001, SIM_EVENT_CREATE_FAILED);
    gf_processSimEvents();
    EXPECT_TRUE(g_liveAircraft.empty());
    // The title is remembered as one that cannot be created, although the aircraft's record is
    // gone.
    EXPECT_EQ(g_uncreatableTitleSet.count(title), 1u);
}

TEST_F(LifecycleTest, RemovalOfAnAircraftInStateZeroOnlyMarksIt) {
    LiveAircraft& aircraft = queued(0x484001, true);
    // Unlike a queued creation, this state has no object on its way, so no removal has to wait for
    // one and the mark is enough.
    aircraft.state = AI_NOT_CREATED;
    gf_removeAiAircraft(aircraft);
    EXPECT_EQ(aircraft.eraseMark, 1);
    EXPECT_EQ(aircraft.state, AI_NOT_CREATED);
    EXPECT_TRUE(g_removalQueue.empty());
}

TEST_F(LifecycleTest, RemovalClearsTheSelectionAndTheStand) {
    lf_appendStand("B3", {}, StandPosition{47.5, 8.5, 0.0}, 30.0, false, false, false);
    {
        std::lock_guard lock(g_standsMutex);
        // Numbering starts at 1, so standId 1 below is the stand at index 0.
        gf_numberStands(g_stands);
    }
    g_stands[0].occupied = 1;
    LiveAircraft& aircraft = queued(0x484001, false);
    aircraft.state = AI_IN_SIM;
    aircraft.objectId = 29;
    aircraft.standId = 1;
    g_selectedObjectId = 29;
    CALLSIGN_2_OBJECTID.store("KLM1");
    gf_removeAiAircraft(aircraft);
    EXPECT_EQ(g_stands[0].occupied, 0);
    EXPECT_EQ(g_selectedObjectId, 0u);
    EXPECT_EQ(CALLSIGN_2_OBJECTID.get(), "");
    EXPECT_EQ(g_removalQueue.front(), 29u);
}

TEST_F(LifecycleTest, CancellingQueuedCreationsKeepsTheOthersInOrder) {
    for (std::uint32_t hexId : {0x484001u, 0x484002u, 0x484003u}) {
        // The helper names each aircraft KLM1; the second is renamed after the loop to match its
        // request.
        queued(hexId, true);
        CreationRequest request;
        request.hexId = hexId;
        request.callsign = hexId == 0x484002u ? "KLM2" : "KLM1";
        g_liveCreationQueue.push_back(request);
    }
    g_liveAircraft[1].callsign = "KLM2";
    // Both KLM1 requests go, the one before KLM2 and the one behind it, and their aircraft records
    // with them.
    EXPECT_TRUE(gf_cancelQueuedCreation("KLM1"));
    ASSERT_EQ(g_liveCreationQueue.size(), 1u);
    EXPECT_EQ(g_liveCreationQueue.front().callsign, "KLM2");
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].hexId, 0x484002u);
    // False tells the caller that no queued request had that callsign.
    EXPECT_FALSE(gf_cancelQueuedCreation("KLM9"));
}

TEST_F(LifecycleTest, StaticCreationParksTheAircraftAfter200Ticks) {
    AircraftDescriptor descriptor;
    descriptor.type = "B738";
    descriptor.callsign = "KLM5*";
    AircraftBase base(descriptor);
    // Parked aircraft are matched to their created event by this number, which the event carries
    // in its hex id place.
    base.hexId = 17;
    AiAircraft& parked = g_parkedAircraft.emplace_back(base, 0, 47.5, 8.5, 0.0, 0);
    parked.state = AI_CREATION_QUEUED;
    post(30, 17, SIM_EVENT_STATIC_CREATED);
    for (int tick = 0; tick <= 201; ++tick)
        gf_processSimEvents();
    EXPECT_EQ(parked.state, AI_IN_SIM);
    EXPECT_EQ(parked.objectId, 30u);
    EXPECT_EQ(count(CLIENT_EVENT_ALL_LIGHTS_TOGGLE), 0);
    // Neither a queued event nor a failed send is found: parking an aircraft does not toggle the
    // lights as a live creation does.
    EXPECT_EQ(occurrences("gf_allLightsToggle"), 0u);
    EXPECT_NE(test::logText().find("sid==0? : KLM5*    parked "), std::string::npos);
}

} // namespace

// AI objects: creation, announcement, by-type answers, moves by data set,
// release, freeze and client events, flight plans, removal, and the refusals.
#include "support/sim_client.h"

#include "platform/simconnect/world.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// The numbers here return in the tests: an object on the ground reads 8 ft above the 1416 ft of
// elevation, three AI objects are the limit, and the traffic lies 0.4418 degrees north of the
// user.
constexpr const char* kAirport = R"({
  "ground_elevation_ft": 1416,
  "titles": ["Airbus A320 Neo Asobo", "Boeing 747-8i Asobo"],
  "ai": { "static_cg_ft": 8, "max_objects": 3 },
  "user": { "lat": 47.4582, "lon": 8.5555, "on_ground": true },
  "traffic": [ { "title": "Far Away Traffic", "tail": "FAR1", "lat": 47.9, "lon": 8.5555, "alt_ft": 9000 } ]
})";

// A start position for creations. With OnGround set the simulator puts the object on the ground,
// so its height above ground can be predicted from the scenario.
SIMCONNECT_DATA_INITPOSITION lf_onGroundAt(double lat, double lon) {
    SIMCONNECT_DATA_INITPOSITION position;
    position.Latitude = lat;
    position.Longitude = lon;
    position.Heading = 180.0;
    position.OnGround = 1;
    return position;
}

class AiObjectTest : public SimTest {
protected:
    // The last dispatch takes the answers to opening and registering, so the first dispatch of a
    // test returns only what the test itself caused.
    void SetUp() override {
        start(kAirport);
        ASSERT_EQ(client.open(), S_OK);
        client.registerLikeTheLink();
        client.dispatch();
    }

    // Creates one A320 and answers its object id from ObjectAdded.
    DWORD create(const char* tail = "SWR123") {
        EXPECT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "Airbus A320 Neo Asobo", tail,
                                                    lf_onGroundAt(47.4590, 8.5560), kReqCreate),
                  S_OK);
        // ObjectAdded carries the new object's id in dwData. Without such an event the result is
        // 0, and the failed expectation has already been recorded, so the empty list is not
        // indexed.
        const auto added = gf_events(client.dispatch(), kEvObjectAdded);
        EXPECT_EQ(added.size(), 1u);
        return added.empty() ? 0 : added[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData;
    }

    // Asks once for the aircraft around the user and returns one answer for each that lies inside
    // the radius. The user aircraft itself is among them.
    std::vector<Received> inRange(DWORD radiusMetres) {
        EXPECT_EQ(SimConnect_RequestDataOnSimObjectType(client.handle(), kReqInRange, kDefOtherAircraft,
                                                        radiusMetres, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT),
                  S_OK);
        return gf_answers(client.dispatch(), kReqInRange);
    }

    TestClient client;
};

// The result points into the list passed in and is valid only as long as that list. It is null
// when no answer belongs to the object.
const Received* lf_answerFor(const std::vector<Received>& answers, DWORD objectId) {
    for (const Received& answer : answers)
        if (answer.as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwObjectID == objectId)
            return &answer;
    return nullptr;
}

TEST_F(AiObjectTest, CreateAnnounceAnswerMoveAndRemove) {
    const DWORD id = create();
    EXPECT_GT(id, sim->world().userId);
    // create() has already dispatched, so the answer with the assigned id is looked up among the
    // messages received, next to the event. Both must name the same object.
    const auto assigned = gf_ofKind(client.received, SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0].as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>().dwObjectID, id);
    EXPECT_EQ(assigned[0].as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>().dwRequestID, kReqCreate);
    const auto added = gf_events(client.received, kEvObjectAdded);
    EXPECT_EQ(added[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().eObjType,
              SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);

    // Within 20 km: the user and the new object, numbered 1 and 2 of 2.
    auto answers = inRange(20000);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwentrynumber, 2u);
    EXPECT_EQ(answers[1].as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwoutof, 2u);
    const Received* mine = lf_answerFor(answers, id);
    ASSERT_NE(mine, nullptr);
    auto other = mine->data<OtherAircraft>();
    EXPECT_STREQ(other.atcId, "SWR123");
    EXPECT_DOUBLE_EQ(other.groundAltitude, 1416.0);
    EXPECT_DOUBLE_EQ(other.aboveGround, 8.0);
    EXPECT_EQ(other.onGround, 1);

    // Eight doubles in the order of the data definition. The checks below show pitch third,
    // heading fifth and altitude sixth.
    AiPosition position{47.4700, 8.5600, -0.05, 0.1, 1.0, 3000.0, 10.0, 160.0};
    ASSERT_EQ(
        SimConnect_SetDataOnSimObject(client.handle(), kDefAiPosition, id, 0, 0, sizeof position, &position),
        S_OK);
    // Kept in a variable because find() returns a pointer into it. It is a copy of this moment, so
    // later changes need a new call of world(). No dispatch comes before it: the data set has
    // taken effect with the call.
    const auto world = sim->world();
    const simconnect::SimObject& moved = *world.find(id);
    EXPECT_DOUBLE_EQ(moved.latitude, 47.4700);
    EXPECT_DOUBLE_EQ(moved.altitude, 3000.0);
    EXPECT_DOUBLE_EQ(moved.heading, 1.0);
    EXPECT_DOUBLE_EQ(moved.pitch, -0.05);
    EXPECT_EQ(moved.dataSetCount, 1u);
    // The temporary list lives until the end of the statement, long enough for the data to be
    // copied out of it.
    other = lf_answerFor(inRange(20000), id)->data<OtherAircraft>();
    // Height above ground follows from the new altitude, 3000 - 1416 = 1584 ft, and the object no
    // longer counts as on the ground.
    EXPECT_DOUBLE_EQ(other.aboveGround, 3000.0 - 1416.0);
    EXPECT_EQ(other.onGround, 0);

    ASSERT_EQ(SimConnect_AIRemoveObject(client.handle(), id, kReqRemove), S_OK);
    const auto removed = gf_events(client.dispatch(), kEvObjectRemoved);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData, id);
    EXPECT_EQ(sim->world().find(id), nullptr);
    // Only the user aircraft answers now.
    EXPECT_EQ(inRange(20000).size(), 1u);
}

TEST_F(AiObjectTest, ByTypeAnswersOnlyWithinTheRadius) {
    // The scenario's own traffic stands 49 km north of the user.
    EXPECT_EQ(inRange(40000).size(), 1u);
    // 0.4418 degrees of latitude are about 26.5 nautical miles or 49 km, outside the first radius
    // and inside this one.
    const auto answers = inRange(60000);
    ASSERT_EQ(answers.size(), 2u);
    const auto far = answers[1].data<OtherAircraft>();
    EXPECT_STREQ(far.atcId, "FAR1");
    EXPECT_DOUBLE_EQ(far.aboveGround, 9000.0 - 1416.0);
}

// All three creations use the same request id, so only the send id can tell which of them was
// refused. The good ones before and after it must go through.
TEST_F(AiObjectTest, UnknownTitleGivesException22WithTheCreationsSendId) {
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "Airbus A320 Neo Asobo", "OK1",
                                                lf_onGroundAt(47.4590, 8.5560), kReqCreate),
              S_OK);
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "Not Installed Livery", "BAD1",
                                                lf_onGroundAt(47.4590, 8.5560), kReqCreate),
              S_OK);
    // Read directly after the call it belongs to, because the next call sends a packet of its own.
    const DWORD badPacket = client.lastPacket();
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "boeing 747-8I ASOBO", "OK2",
                                                lf_onGroundAt(47.4590, 8.5560), kReqCreate),
              S_OK);
    const auto messages = client.dispatch();
    const auto exceptions = gf_ofKind(messages, SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, 22u);
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, badPacket);
    // Titles match in any case, as the simulator's do.
    EXPECT_EQ(gf_events(messages, kEvObjectAdded).size(), 2u);
}

TEST_F(AiObjectTest, TooManyObjectsGivesException11) {
    // Three objects at most, and the scenario's traffic is one of them.
    create("A1");
    create("A2");
    // FAR1, A1 and A2 make three, and the user aircraft is not counted. The call itself still
    // returns S_OK; the refusal comes as a message with the dispatch.
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "Airbus A320 Neo Asobo", "A3",
                                                lf_onGroundAt(47.4590, 8.5560), kReqCreate),
              S_OK);
    const auto exceptions = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, 11u);
}

TEST_F(AiObjectTest, ReleaseFreezeAndClientEventsAreRecorded) {
    const DWORD id = create();
    // A created object is under the simulator's control until it is released, so the later check
    // for false proves the release.
    EXPECT_TRUE(sim->world().find(id)->aiControlled);
    SimConnect_AIReleaseControl(client.handle(), id, kReqRelease);
    for (DWORD freeze : {kEvFreezeLatLon, kEvFreezeAltitude, kEvFreezeAttitude})
        SimConnect_TransmitClientEvent(client.handle(), id, freeze, 1, kGroup, SIMCONNECT_EVENT_FLAG_DEFAULT);
    // The link's light order: nav, beacon, landing, taxi, strobes, logo, cabin.
    const std::vector<std::pair<DWORD, DWORD>> lights = {{kEvNav, 1},  {kEvBeacon, 1},  {kEvLanding, 0},
                                                         {kEvTaxi, 1}, {kEvStrobes, 0}, {kEvLogo, 1},
                                                         {kEvCabin, 1}};
    for (const auto& [event, value] : lights)
        SimConnect_TransmitClientEvent(client.handle(), id, event, value, kGroup, 0);
    SimConnect_TransmitClientEvent(client.handle(), id, kEvFlaps, 16383, kGroup, 0);
    client.dispatch();
    // These calls' results are not checked one by one; an event the simulator refused would show
    // here as an exception.
    EXPECT_TRUE(gf_ofKind(client.received, SIMCONNECT_RECV_ID_EXCEPTION).empty());

    const auto world = sim->world();
    const simconnect::SimObject& object = *world.find(id);
    EXPECT_FALSE(object.aiControlled);
    EXPECT_TRUE(object.frozenLatLon);
    EXPECT_TRUE(object.frozenAltitude);
    EXPECT_TRUE(object.frozenAttitude);
    using namespace simconnect;
    // The five lights sent with 1 are on. Landing and strobes were sent with 0 and are missing
    // from the mask.
    EXPECT_EQ(object.lights, kLightNav | kLightBeacon | kLightTaxi | kLightLogo | kLightCabin);
    EXPECT_EQ(object.controls.at("FLAPS_SET"), 16383.0);
    // Three freezes, seven lights and the flaps, kept in the order they were sent.
    ASSERT_EQ(object.eventCount, 11u);
    EXPECT_EQ(object.events.front().name, "FREEZE_LATITUDE_LONGITUDE_SET");
    EXPECT_EQ(object.events.back().name, "FLAPS_SET");
    EXPECT_EQ(object.events.back().data, 16383u);

    SimConnect_TransmitClientEvent(client.handle(), id, kEvAllLightsToggle, 0, kGroup, 0);
    // The toggle inverts each light by itself, so the five that were on go out and the two that
    // were off come on. The world is fetched anew, as the copy above still shows the old lights.
    EXPECT_EQ(sim->world().find(id)->lights, kLightLanding | kLightStrobe);
}

TEST_F(AiObjectTest, ControlPositionsAreSetByDataDefinition) {
    const DWORD id = create();
    // One value for each item of the definition, in its order, with the spoiler handle first.
    const double controls[3] = {100.0, -100.0, -100.0};
    // The function takes a pointer to non-const data, hence the cast.
    ASSERT_EQ(SimConnect_SetDataOnSimObject(client.handle(), kDefControls, id, 0, 0, sizeof controls,
                                            const_cast<double*>(controls)),
              S_OK);
    const auto world = sim->world();
    const simconnect::SimObject& object = *world.find(id);
    EXPECT_EQ(object.controls.at("SPOILERS HANDLE POSITION"), 100.0);
    EXPECT_EQ(object.controls.at("GENERAL ENG THROTTLE LEVER POSITION:2"), -100.0);
    // The call is recorded as one data set with three values, not as three data sets.
    ASSERT_EQ(object.dataSets.size(), 1u);
    EXPECT_EQ(object.dataSets[0].defineId, kDefControls);
    EXPECT_EQ(object.dataSets[0].values.size(), 3u);
}

// Refusals the link may meet: each is an exception with the packet's send id.
TEST_F(AiObjectTest, BadCommandsAreAnsweredByExceptions) {
    const DWORD id = create();
    AiPosition position{};
    // The call is stored, not made, so that the loop below can run the cases one at a time and
    // match each exception to its packet.
    struct Case {
        std::function<HRESULT()> call;
        DWORD code;
    };
    // The first case passes 56 bytes where the definition's eight doubles need 64. Definition 999
    // and event 299 were not registered, object 77 does not exist, and object 1 is the user
    // aircraft, which cannot be removed. Two cases use names the simulator does not know,
    // "FLAPS_SETT" and "Frames".
    const std::vector<Case> cases = {
        {[&] {
             return SimConnect_SetDataOnSimObject(client.handle(), kDefAiPosition, id, 0, 0, 56, &position);
         },
         SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE},
        {[&] { return SimConnect_SetDataOnSimObject(client.handle(), 999, id, 0, 0, 64, &position); },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        {[&] {
             return SimConnect_SetDataOnSimObject(client.handle(), kDefAiPosition, 77, 0, 0, 64, &position);
         },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        {[&] { return SimConnect_AIRemoveObject(client.handle(), 77, kReqRemove); },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        {[&] { return SimConnect_AIRemoveObject(client.handle(), 1, kReqRemove); },
         SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE},
        {[&] { return SimConnect_TransmitClientEvent(client.handle(), id, 299, 1, kGroup, 0); },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        {[&] { return SimConnect_MapClientEventToSimEvent(client.handle(), 298, "FLAPS_SETT"); },
         SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED},
        {[&] { return SimConnect_SubscribeToSystemEvent(client.handle(), 297, "Frames"); },
         SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED},
        {[&] {
             return SimConnect_RequestDataOnSimObject(client.handle(), 1, 999, 0, SIMCONNECT_PERIOD_ONCE);
         },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Each bad call is accepted at first. That it was refused is learned only from the
        // exception in the following dispatch.
        ASSERT_EQ(cases[i].call(), S_OK);
        // Taken before anything else is sent, so it is the number of this case's packet.
        const DWORD sendId = client.lastPacket();
        const auto exceptions = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, cases[i].code);
        EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, sendId);
    }
    // The refused removal has left the user aircraft in the world.
    EXPECT_NE(sim->world().find(1), nullptr);
}

TEST_F(AiObjectTest, FlightPlansAreReadAndRecorded) {
    const DWORD id = create();
    test::writeFile(
        "orig_dest/1001.pln",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n<FlightPlan.FlightPlan>\r\n"
        "<FPType>IFR</FPType>\r\n<DepartureID>LSZH</DepartureID>\r\n"
        "<DestinationID>EGLL</DestinationID>\r\n</FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n");
    // Breaks off inside a tag, so the file is there but cannot be read as a plan.
    test::writeFile("orig_dest/broken.pln", "<SimBase.Document><FlightPlan.Flight");
    const std::string good = std::filesystem::absolute("orig_dest/1001.pln").string();
    const std::string noExtension = std::filesystem::absolute("orig_dest/1001").string();
    ASSERT_EQ(SimConnect_AISetAircraftFlightPlan(client.handle(), id, good.c_str(), kReqFlightPlan), S_OK);
    // The same plan named without its extension, which is accepted as well.
    ASSERT_EQ(SimConnect_AISetAircraftFlightPlan(client.handle(), id, noExtension.c_str(), kReqFlightPlan),
              S_OK);
    EXPECT_TRUE(gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION).empty());

    // A damaged file and one that does not exist give the same exception, each with the send id of
    // its own call.
    for (const char* bad : {"orig_dest/broken.pln", "orig_dest/missing.pln"}) {
        const std::string path = std::filesystem::absolute(bad).string();
        ASSERT_EQ(SimConnect_AISetAircraftFlightPlan(client.handle(), id, path.c_str(), kReqFlightPlan),
                  S_OK);
        const DWORD sendId = client.lastPacket();
        const auto exceptions = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
        ASSERT_EQ(exceptions.size(), 1u) << bad;
        EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, 23u);
        EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, sendId);
    }

    const auto world = sim->world();
    const auto& plans = world.find(id)->flightPlans;
    // The two accepted calls, with and without the extension. The refused ones have left no entry.
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].path, good);
    EXPECT_EQ(plans[0].departure, "LSZH");
    EXPECT_EQ(plans[0].destination, "EGLL");
}

// A second client is needed as witness, since the closing one can receive nothing more. It
// subscribes before the object is created and closed away, so that it does not miss the event.
TEST_F(AiObjectTest, AClosingClientTakesItsObjectsAlong) {
    TestClient watcher;
    ASSERT_EQ(watcher.open("watcher"), S_OK);
    SimConnect_SubscribeToSystemEvent(watcher.handle(), kEvObjectRemoved, "ObjectRemoved");
    const DWORD id = create();
    // The object was created over this connection, and closing that is the only thing done to
    // remove it.
    ASSERT_EQ(SimConnect_Close(client.handle()), S_OK);
    const auto removed = gf_events(watcher.dispatch(), kEvObjectRemoved);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData, id);
    // The scenario's own traffic stays.
    EXPECT_EQ(sim->world().aiObjects().size(), 1u);
}

// Stands outside the fixture because it needs a scenario of its own, with a user id high enough
// that numbering from a small fixed start would fall below it.
TEST(AiObjectIds, AreAboveTheUsersObjectId) {
    test::TestFolders folders;
    auto clock = std::make_shared<simconnect::ManualSimClock>();
    // The scenario is parsed from the text here; no file is written for it.
    auto sim = simconnect::gf_installSimulator(
        simconnect::gf_parseScenario(R"({"titles": ["T"], "user": {"object_id": 4000}})", "ids.json"), clock);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    // Subscribed before the creation, whose event is the only source of the new id.
    SimConnect_SubscribeToSystemEvent(client.handle(), kEvObjectAdded, "ObjectAdded");
    SimConnect_AICreateNonATCAircraft(client.handle(), "T", "X", lf_onGroundAt(47.0, 8.0), kReqCreate);
    const auto added = gf_events(client.dispatch(), kEvObjectAdded);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_GT(added[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData, 4000u);
    // The connection is closed while its simulator is still installed.
    SimConnect_Close(client.handle());
    simconnect::gf_uninstallSimulator();
}

} // namespace

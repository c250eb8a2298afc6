// Opening a connection, registering the link's definitions, and the start
// handshake: the "Sim" event, the once-per-second on-ground answer and the
// user aircraft's state.
#include "platform/units.h"
#include "support/sim_client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace simtest;

namespace {

// Plays the client's side of a connection against the embedded simulator and checks the records a
// dispatch brings back. A test starts a simulator from scenario JSON, opens a client, then makes
// registrations or requests; the answers wait in a queue until a dispatch, so S_OK from a call
// does not yet mean the simulator accepted it. Helpers then filter the received records by kind,
// event or request id. Two tables of cases cover the open answer and refused definitions, and the
// last tests pin down dispatching: its thread, throwing handlers and closed handles.
constexpr const char* kZurich = R"({
  "simulator": 2020, "version": [11, 0, 282174, 999],
  "ground_elevation_ft": 1416,
  "titles": ["Airbus A320 Neo Asobo"],
  "user": { "lat": 47.4582, "lon": 8.5555, "heading_deg": 90, "on_ground": true, "static_cg_ft": 5,
            "title": "Cessna Skyhawk", "atc_model": "TT:ATCCOM.AC_MODEL C172.0.text", "lights": 3,
            "zulu": "2024-02-29T12:00:00Z" }
})";

class HandshakeTest : public SimTest {};

struct OpenCase {
    const char* scenario;
    const char* name;
    // Major, minor, build major and build minor, in the order the open record lists them.
    std::array<DWORD, 4> version;
};

// GoogleTest finds this overload through the parameter's own namespace and names a failing case
// with it instead of dumping the struct's bytes.
void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenTest : public SimTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, AnswersWithApplicationNameAndVersion) {
    start(GetParam().scenario);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    const auto messages = client.dispatch();
    ASSERT_FALSE(messages.empty());
    // The open answer has to come before anything else the simulator queues, so the first record
    // itself is checked.
    ASSERT_EQ(messages.front().id, SIMCONNECT_RECV_ID_OPEN);
    const auto open = messages.front().as<SIMCONNECT_RECV_OPEN>();
    EXPECT_STREQ(open.szApplicationName, GetParam().name);
    EXPECT_EQ(open.dwApplicationVersionMajor, GetParam().version[0]);
    EXPECT_EQ(open.dwApplicationVersionMinor, GetParam().version[1]);
    EXPECT_EQ(open.dwApplicationBuildMajor, GetParam().version[2]);
    EXPECT_EQ(open.dwApplicationBuildMinor, GetParam().version[3]);
}

// The first two cases let the application name follow from the simulator's year. The third sets
// the name and gives no version, so it also shows that 11.0.282174.999 is the default for 2020.
INSTANTIATE_TEST_SUITE_P(
    Simulators, OpenTest,
    ::testing::Values(OpenCase{R"({"simulator": 2020, "version": [11, 0, 282174, 999]})",
                               "KittyHawk",
                               {11, 0, 282174, 999}},
                      OpenCase{R"({"simulator": 2024, "version": [12, 1, 7, 0]})", "SunRise", {12, 1, 7, 0}},
                      OpenCase{R"({"simulator": 2020, "application_name": "Kitty-Hawk!"})",
                               "Kitty-Hawk!",
                               {11, 0, 282174, 999}}));

// The open answer is as long as the library's, its client-library numbers
// left 0.
TEST_F(HandshakeTest, OpenAnswerHasTheLibrarysSize) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    const auto opens = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_OPEN);
    ASSERT_EQ(opens.size(), 1u);
    // 12 bytes of record header, 256 of application name and ten 4-byte numbers make 308.
    EXPECT_EQ(opens[0].size, 308u);
    const auto open = opens[0].as<SIMCONNECT_RECV_OPEN>();
    EXPECT_EQ(open.dwSize, 308u);
    EXPECT_EQ(open.dwSimConnectVersionMajor, 0u);
    EXPECT_EQ(open.dwReserved2, 0u);
}

TEST_F(HandshakeTest, TheLinksRegistrationsAreAllAccepted) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    // The open does not count as a packet here, so after these calls the last packet number is
    // also their total: 5 + 32 + 17 + 16 + 1 = 71.
    client.registerLikeTheLink();
    client.dispatch();
    EXPECT_TRUE(gf_ofKind(client.received, SIMCONNECT_RECV_ID_EXCEPTION).empty());
    // Every call was one packet: 5 subscriptions, 32 definition items, 17
    // client events, 16 group members and the group priority.
    EXPECT_EQ(client.lastPacket(), 5u + 32u + 17u + 16u + 1u);
}

// A definition the simulator cannot serve is refused with the packet's send id
// and the argument at fault.
struct BadItem {
    const char* datum;
    const char* unit;
    SIMCONNECT_DATATYPE type;
    DWORD code;
    // Position of the argument at fault, counted from 1 after the handle: the definition id is 1,
    // the datum name 2, the unit 3 and the type 4.
    DWORD index;
};

// The unit may be null, and streaming a null char pointer is undefined, hence the dash.
void PrintTo(const BadItem& item, std::ostream* out) {
    *out << item.datum << " in " << (item.unit == nullptr ? "-" : item.unit) << " as " << item.type;
}

class BadDefinitionTest : public SimTest, public ::testing::WithParamInterface<BadItem> {};

TEST_P(BadDefinitionTest, IsAnsweredByAnException) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    // A good item goes first, so the exception has to point at the second packet, and there being
    // only one shows that this item was accepted.
    ASSERT_EQ(SimConnect_AddToDataDefinition(client.handle(), 500, "PLANE LATITUDE", "degrees"), S_OK);
    const BadItem& item = GetParam();
    ASSERT_EQ(SimConnect_AddToDataDefinition(client.handle(), 500, item.datum, item.unit, item.type), S_OK);
    // Read before any further call, as the next packet would replace it; here it is 2.
    const DWORD sendId = client.lastPacket();
    const auto exceptions = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(exceptions.size(), 1u);
    const auto exception = exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>();
    EXPECT_EQ(exception.dwException, item.code);
    EXPECT_EQ(exception.dwSendID, sendId);
    EXPECT_EQ(exception.dwIndex, item.index);
}

// A name or unit the simulator does not serve gives 7, and a data type that does not fit the datum
// gives 20.
INSTANTIATE_TEST_SUITE_P(
    Items, BadDefinitionTest,
    ::testing::Values(BadItem{"PLANE LATITUDES", "degrees", SIMCONNECT_DATATYPE_FLOAT64, 7, 2},
                      BadItem{"PLANE ALTITUDE", "meters", SIMCONNECT_DATATYPE_FLOAT64, 7, 3},
                      BadItem{"TITLE", "feet", SIMCONNECT_DATATYPE_STRINGV, 7, 3},
                      BadItem{"ATC ID", nullptr, SIMCONNECT_DATATYPE_FLOAT64, 20, 4},
                      BadItem{"PLANE ALTITUDE", "feet", SIMCONNECT_DATATYPE_STRING32, 20, 4}));

TEST_F(HandshakeTest, SimEventOnGroundEverySecondAndUserState) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    client.registerLikeTheLink();
    SimConnect_RequestDataOnSimObject(client.handle(), kReqOnGround, kDefOnGround, SIMCONNECT_OBJECT_ID_USER,
                                      SIMCONNECT_PERIOD_SECOND);
    SimConnect_RequestDataOnSimObject(client.handle(), kReqUserState, kDefUserState,
                                      SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    SimConnect_RequestDataOnSimObject(client.handle(), kReqTitle, kDefTitle, SIMCONNECT_OBJECT_ID_USER,
                                      SIMCONNECT_PERIOD_ONCE);
    SimConnect_RequestDataOnSimObject(client.handle(), kReqModel, kDefModel, SIMCONNECT_OBJECT_ID_USER,
                                      SIMCONNECT_PERIOD_ONCE);
    run(client, 3.0);

    const auto sim = gf_events(client.received, kEvSim);
    ASSERT_EQ(sim.size(), 1u);
    EXPECT_EQ(sim[0].as<SIMCONNECT_RECV_EVENT>().dwData, 1u);

    // At once, then at 1, 2 and 3 seconds.
    const auto onGround = gf_answers(client.received, kReqOnGround);
    ASSERT_EQ(onGround.size(), 4u);
    for (const Received& answer : onGround) {
        // The request asks for SIMCONNECT_OBJECT_ID_USER, which is 0, but the answer carries the
        // aircraft's actual object id.
        EXPECT_EQ(answer.as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwObjectID, 1u);
        EXPECT_EQ(answer.data<std::int64_t>(), 1);
    }

    const auto states = gf_answers(client.received, kReqUserState);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwDefineCount, 12u);
    const auto state = states[0].data<UserState>();
    EXPECT_DOUBLE_EQ(state.latitude, 47.4582);
    EXPECT_DOUBLE_EQ(state.longitude, 8.5555);
    // The scenario gives degrees and the state holds radians, so 90 becomes pi / 2, compared with
    // a rounding tolerance.
    EXPECT_NEAR(state.heading, g_pi / 2, 1e-12);
    // The ground at 1416 ft plus the scenario's static_cg_ft of 5, as the aircraft stands on the
    // ground.
    EXPECT_DOUBLE_EQ(state.altitude, 1421.0);
    EXPECT_DOUBLE_EQ(state.aboveGround, 5.0);
    // Seconds since midnight: 12 times 3600.
    EXPECT_EQ(state.zuluTime, 43200);
    // Day of the year: 31 days of January and 29 of February make 60.
    EXPECT_EQ(state.zuluDay, 60);
    EXPECT_EQ(state.zuluYear, 2024);
    EXPECT_EQ(state.lights, 3);

    const auto title = gf_answers(client.received, kReqTitle);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_STREQ(title[0].dataBytes(), "Cessna Skyhawk");
    const auto model = gf_answers(client.received, kReqModel);
    ASSERT_EQ(model.size(), 1u);
    // The text comes in a fixed 32-byte field; its 30 characters and the terminator fit.
    EXPECT_EQ(model[0].dataSize(), 32u);
    EXPECT_STREQ(model[0].dataBytes(), "TT:ATCCOM.AC_MODEL C172.0.text");
}

TEST_F(HandshakeTest, InTheMenusTheUserIsAtTheOriginUntilTheFlightStarts) {
    start(R"({ "running": false, "user": { "lat": 47.4582, "lon": 8.5555 },
               "script": [ { "at": 2, "resume": true } ] })");
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    client.registerLikeTheLink();
    SimConnect_RequestDataOnSimObject(client.handle(), kReqUserState, kDefUserState, 0,
                                      SIMCONNECT_PERIOD_ONCE);
    run(client, 3.0);
    // The first request was for one answer only, so the state after the resume at 2 s has to be
    // asked for again.
    SimConnect_RequestDataOnSimObject(client.handle(), kReqUserState, kDefUserState, 0,
                                      SIMCONNECT_PERIOD_ONCE);
    client.dispatch();

    const auto sim = gf_events(client.received, kEvSim);
    ASSERT_EQ(sim.size(), 2u);
    EXPECT_EQ(sim[0].as<SIMCONNECT_RECV_EVENT>().dwData, 0u);
    EXPECT_EQ(sim[1].as<SIMCONNECT_RECV_EVENT>().dwData, 1u);
    const auto states = gf_answers(client.received, kReqUserState);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].data<UserState>().latitude, 0.0);
    EXPECT_EQ(states[0].data<UserState>().longitude, 0.0);
    EXPECT_DOUBLE_EQ(states[1].data<UserState>().latitude, 47.4582);
}

// Nothing reaches the client between dispatches, and what a dispatch
// delivers it delivers on the thread that calls it.
TEST_F(HandshakeTest, MessagesArriveOnlyInsideDispatchOnTheCallersThread) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    client.registerLikeTheLink();
    struct Seen {
        int calls = 0;
        std::thread::id thread;
        bool otherThread = false;
    } seen;
    // Captures nothing, so it converts to the plain function pointer the library takes; its state
    // comes in through the context pointer.
    auto record = [](SIMCONNECT_RECV*, DWORD, void* context) {
        auto& s = *static_cast<Seen*>(context);
        ++s.calls;
        s.otherThread = s.otherThread || std::this_thread::get_id() != s.thread;
    };
    clock->advanceSeconds(2.0);
    sim->advance(); // the world runs on, frames queue up, nothing is called
    EXPECT_EQ(seen.calls, 0);

    std::thread dispatcher([&] {
        // Set before the dispatch, because the handler compares its own thread with it. The join
        // below makes the results readable without a lock.
        seen.thread = std::this_thread::get_id();
        EXPECT_EQ(SimConnect_CallDispatch(client.handle(), record, &seen), S_OK);
    });
    dispatcher.join();
    EXPECT_GT(seen.calls, 60); // the open, the Sim event and two seconds of frames
    EXPECT_FALSE(seen.otherThread);
}

TEST_F(HandshakeTest, AHandlerThatThrowsLeavesTheLaterMessagesQueued) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    SimConnect_SubscribeToSystemEvent(client.handle(), kEvSim, "Sim");
    auto throwOnOpen = [](SIMCONNECT_RECV* record, DWORD, void*) {
        if (record->dwID == SIMCONNECT_RECV_ID_OPEN)
            throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(SimConnect_CallDispatch(client.handle(), throwOnOpen, nullptr), std::runtime_error);
    const auto rest = client.dispatch();
    // The open counts as delivered although its handler threw: it is not sent again, and only the
    // Sim event is left.
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].id, SIMCONNECT_RECV_ID_EVENT);
}

TEST_F(HandshakeTest, AStaleHandleOnlyFails) {
    start(kZurich);
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    HANDLE handle = client.handle();
    ASSERT_EQ(SimConnect_Close(handle), S_OK);
    EXPECT_EQ(SimConnect_RequestDataOnSimObject(handle, 1, 1, 0, SIMCONNECT_PERIOD_ONCE), E_FAIL);
    EXPECT_EQ(SimConnect_CallDispatch(
                  handle, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr),
              E_FAIL);
    // A closed handle is refused with E_FAIL, for a second close as well as for requests and
    // dispatches.
    EXPECT_EQ(SimConnect_Close(handle), E_FAIL);
}

} // namespace

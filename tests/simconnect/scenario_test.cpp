// The scenario's script and faults: moves, teleports, pause and resume, a
// flight load, frames at the set rate, injected failures, quit; and the
// scenario file itself.
#include "support/sim_client.h"
#include "platform/win32/environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace simtest;

namespace {

// Drives the embedded simulator through timed scenarios and checks what a connected client sees of
// them. The fixture's tests start a simulator, open the shared client and then step a manual
// clock; events pile up in the client's received list, while the user state is asked for afresh
// when it is needed. Times in a script count from the start, not from the last step. Further
// suites feed unusable JSON to the parser, load the example scenario and let an environment
// variable name the scenario to start.
class ScenarioTest : public SimTest {
protected:
    // Needs start to have run. It registers the definitions and events that userState and the
    // event checks rely on.
    void open() {
        ASSERT_EQ(client.open(), S_OK);
        client.registerLikeTheLink();
    }
    // Looks only at the records of its own dispatch, so answers to earlier calls are not counted
    // again. Without an answer it reports the failure and gives a default state instead of reading
    // from an empty list.
    UserState userState() {
        SimConnect_RequestDataOnSimObject(client.handle(), kReqUserState, kDefUserState, 0,
                                          SIMCONNECT_PERIOD_ONCE);
        const auto answers = gf_answers(client.dispatch(), kReqUserState);
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? UserState{} : answers[0].data<UserState>();
    }
    // Values of the Sim event since the start or the last clear of the received list, in order of
    // arrival: 1 for running, 0 for stopped.
    std::vector<DWORD> simEvents() {
        std::vector<DWORD> values;
        for (const Received& event : gf_events(client.received, kEvSim))
            values.push_back(event.as<SIMCONNECT_RECV_EVENT>().dwData);
        return values;
    }

    TestClient client;
};

TEST_F(ScenarioTest, MoveThenTeleport) {
    // 360 kt east from 1 s on: a tenth of a nautical mile per second.
    start(R"({ "user": { "lat": 47.0, "lon": 8.0, "zulu": "2026-01-01T00:00:00Z" },
               "script": [ { "at": 1, "move": { "ground_speed_kt": 360, "heading_deg": 90 } },
                           { "at": 12, "teleport": { "lat": 48.35, "lon": 11.78, "alt_ft": 1500 } } ] })");
    open();
    // The move starts at 1 s, so at 11 s it has run for 10 s: 10 times 0.1 nautical miles is 1852
    // m.
    run(client, 11.0, 0.5);
    const UserState moved = userState();
    EXPECT_NEAR(simconnect::gf_simDistanceMetres(47.0, 8.0, moved.latitude, moved.longitude), 1852.0, 2.0);
    EXPECT_NEAR(moved.latitude, 47.0, 1e-9);
    EXPECT_DOUBLE_EQ(moved.groundSpeed, 360.0);
    // Zulu time starts at midnight and also runs during the first second, before the move, which
    // gives 11 and not 10.
    EXPECT_EQ(moved.zuluTime, 11);
    EXPECT_EQ(moved.zuluDay, 1);
    EXPECT_EQ(moved.zuluYear, 2026);

    // Brings the clock to 12 s, just when the teleport is due, so no flying time falls between it
    // and the check.
    run(client, 1.0, 0.5);
    const UserState teleported = userState();
    EXPECT_DOUBLE_EQ(teleported.latitude, 48.35);
    EXPECT_DOUBLE_EQ(teleported.longitude, 11.78);
    EXPECT_DOUBLE_EQ(teleported.altitude, 1500.0);
}

TEST_F(ScenarioTest, PauseAndResume) {
    start(R"({ "user": { "lat": 47.0, "lon": 8.0, "ground_speed_kt": 360, "heading_deg": 0,
                         "zulu": "2024-02-29T12:00:00Z" },
               "script": [ { "at": 2, "pause": true }, { "at": 4, "resume": true } ] })");
    open();
    run(client, 2.5);
    EXPECT_EQ(simEvents(), (std::vector<DWORD>{1, 0}));
    const UserState paused = userState();
    run(client, 1.0);
    const UserState stillPaused = userState();
    EXPECT_EQ(stillPaused.latitude, paused.latitude);
    // The pause came 2 s after noon, which is 43200, and Zulu time stands still with the aircraft,
    // so at 3.5 s it still reads 43202.
    EXPECT_EQ(stillPaused.zuluTime, 43202);
    run(client, 1.0);
    EXPECT_EQ(simEvents(), (std::vector<DWORD>{1, 0, 1}));
    // Resumed at 4 s and now at 4.5 s: half a second of flight due north has raised the latitude.
    EXPECT_GT(userState().latitude, paused.latitude);
    EXPECT_TRUE(sim->world().running);
}

TEST_F(ScenarioTest, FlightLoadAnnouncesTheFileAndMovesTheUser) {
    start(R"({ "user": { "lat": 47.0, "lon": 8.0 },
               "script": [ { "at": 1, "flight_load": { "file": "C:\\Flights\\LOWW.FLT",
                                                       "user": { "lat": 48.11, "lon": 16.57, "on_ground": true } } } ] })");
    open();
    run(client, 1.5);
    // The load itself stops and restarts the flight, so a 0 and a 1 follow the first 1 without a
    // pause in the script.
    EXPECT_EQ(simEvents(), (std::vector<DWORD>{1, 0, 1}));
    const auto loaded = gf_events(client.received, kEvFlightLoaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].id, SIMCONNECT_RECV_ID_EVENT_FILENAME);
    // The doubled backslashes stand for one each, by JSON's rules in the scenario's raw string and
    // by the C++ rules here.
    EXPECT_STREQ(loaded[0].as<SIMCONNECT_RECV_EVENT_FILENAME>().szFileName, "C:\\Flights\\LOWW.FLT");
    EXPECT_DOUBLE_EQ(userState().latitude, 48.11);
}

TEST_F(ScenarioTest, QuitEndsEveryConnection) {
    start(R"({ "script": [ { "at": 3, "quit": true } ] })");
    open();
    SimConnect_RequestDataOnSimObject(client.handle(), kReqOnGround, kDefOnGround, 0,
                                      SIMCONNECT_PERIOD_SECOND);
    run(client, 3.5);
    const auto quit = gf_ofKind(client.received, SIMCONNECT_RECV_ID_QUIT);
    ASSERT_EQ(quit.size(), 1u);
    // The answer that would be due at 3 s is not sent, as the quit comes at that moment.
    EXPECT_EQ(gf_answers(client.received, kReqOnGround).size(), 3u); // at 0, 1 and 2 s
    // The quit record was still delivered, but after it the handle is refused for requests and
    // dispatches, and a new client cannot open either.
    EXPECT_EQ(SimConnect_RequestDataOnSimObject(client.handle(), 1, kDefOnGround, 0, SIMCONNECT_PERIOD_ONCE),
              E_FAIL);
    EXPECT_EQ(SimConnect_CallDispatch(
                  client.handle(), [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr),
              E_FAIL);
    TestClient late;
    EXPECT_EQ(late.open(), E_FAIL);
    EXPECT_TRUE(sim->world().quit);
}

TEST_F(ScenarioTest, FramesComeAtTheSetRate) {
    start(R"({ "frame_rate": 30, "script": [ { "at": 2, "frame_rate": 20 } ] })");
    open();
    // 7 ms does not divide a thirtieth of a second evenly, so frames fall due between the steps
    // and must still be counted right.
    run(client, 1.0, 0.007);
    auto frames = gf_events(client.received, kEvFrame);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames[0].id, SIMCONNECT_RECV_ID_EVENT_FRAME);
    EXPECT_FLOAT_EQ(frames[0].as<SIMCONNECT_RECV_EVENT_FRAME>().fFrameRate, 30.0f);
    client.received.clear();
    run(client, 2.0, 0.007);
    frames = gf_events(client.received, kEvFrame);
    // From 1 s to 3 s: one second at 30 frames and, after the change at 2 s, one at 20.
    ASSERT_EQ(frames.size(), 30u + 20u);
    EXPECT_FLOAT_EQ(frames.back().as<SIMCONNECT_RECV_EVENT_FRAME>().fFrameRate, 20.0f);
    // However the clock is stepped, the count is the same.
    client.received.clear();
    // One single step of 3 s must yield the frames of the whole span, 3 times 20.
    run(client, 3.0, 3.0);
    EXPECT_EQ(gf_events(client.received, kEvFrame).size(), 60u);
}

TEST_F(ScenarioTest, AClientThatDoesNotDispatchMissesFrames) {
    start(R"({ "frame_rate": 60 })");
    open();
    // 60 s at 60 frames per second would be 3600 frames; the queue of a client that does not
    // dispatch is held to kFrameBacklog records.
    clock->advanceSeconds(60.0);
    const auto frames = gf_events(client.dispatch(), kEvFrame);
    EXPECT_EQ(frames.size(), simconnect::kFrameBacklog - 2); // the open and the Sim event wait too
}

TEST_F(ScenarioTest, OpenIsRefusedAsOftenAsTheScenarioSays) {
    start(R"({ "faults": { "refuse_open": 2 }, "script": [ { "at": 5, "refuse_open": 1 } ] })");
    EXPECT_EQ(client.open(), E_FAIL);
    EXPECT_EQ(client.open(), E_FAIL);
    EXPECT_EQ(client.open(), S_OK);
    // The script adds one more refusal at 5 s, which the first open after it uses up.
    clock->advanceSeconds(5.0);
    TestClient second;
    EXPECT_EQ(second.open(), E_FAIL);
    EXPECT_EQ(second.open(), S_OK);
}

TEST_F(ScenarioTest, FailedCallsAndRaisedExceptions) {
    start(R"({ "titles": ["T"],
               "script": [ { "at": 1, "fail_call": { "call": "SimConnect_AIRemoveObject", "count": 2 } },
                           { "at": 1, "fail_call": { "call": "SimConnect_AICreateNonATCAircraft",
                                                     "exception": 11 } },
                           { "at": 2, "exception": 5 } ] })");
    open();
    client.dispatch();
    clock->advanceSeconds(1.0);
    const DWORD before = client.lastPacket();
    EXPECT_EQ(SimConnect_AIRemoveObject(client.handle(), 5000, kReqRemove), E_FAIL);
    EXPECT_EQ(SimConnect_AIRemoveObject(client.handle(), 5000, kReqRemove), E_FAIL);
    EXPECT_EQ(client.lastPacket(), before); // a failed call sends nothing
    SIMCONNECT_DATA_INITPOSITION position{};
    // With an exception in the fault the call itself succeeds and takes a packet number; the
    // refusal comes in the next dispatch and no aircraft is created. The entry gives no count, and
    // one use spends it.
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "T", "X", position, kReqCreate), S_OK);
    const DWORD createPacket = client.lastPacket();
    auto exceptions = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, 11u);
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, createPacket);
    EXPECT_TRUE(sim->world().aiObjects().empty());

    clock->advanceSeconds(1.0);
    exceptions = gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(exceptions.size(), 1u);
    // Raised by the script alone, with no call of the client behind it.
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, 5u);

    // The faults are used up: the next calls work.
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(client.handle(), "T", "X", position, kReqCreate), S_OK);
    EXPECT_EQ(sim->world().aiObjects().size(), 1u);

    // Set by the test instead of the script: one failure of the dispatch call, seen in its return
    // value.
    sim->failCall({"SimConnect_CallDispatch", 1, 0});
    EXPECT_EQ(SimConnect_CallDispatch(
                  client.handle(), [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr),
              E_FAIL);
}

// A scenario that cannot be used is refused whole with its file and member.
struct BadScenario {
    const char* json;
    // A part of the error message, in many cases the path of the member at fault, with list
    // positions written as in script[0].
    const char* expected;
};

void PrintTo(const BadScenario& bad, std::ostream* out) {
    *out << bad.expected;
}

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarioTest, IsRefusedWithTheMemberNamed) {
    try {
        simconnect::gf_parseScenario(GetParam().json, "bad.json");
        // Reached only when the parser accepts the text.
        FAIL() << "accepted";
    } catch (const simconnect::ScenarioError& error) {
        EXPECT_NE(std::string(error.what()).find("bad.json: "), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos) << error.what();
    }
}

// Many cases are one detail away from valid input: 47 written as a text, latitude 91, 29 February
// in a year without one, three version numbers instead of four, two actions in one entry.
INSTANTIATE_TEST_SUITE_P(
    Files, BadScenarioTest,
    ::testing::Values(BadScenario{R"({"simulator": 2020,)", "not valid JSON"},
                      // A number no number type holds: the JSON reader's own error.
                      BadScenario{R"({"frame_rate": 1e999})", "not valid JSON"},
                      BadScenario{R"([1, 2])", "the scenario must be an object"},
                      BadScenario{R"({"frame_rte": 30})", "frame_rte is not a known member"},
                      BadScenario{R"({"simulator": 2022})", "simulator must be 2020 or 2024"},
                      BadScenario{R"({"user": {"lat": "47"}})", "user.lat must be a number"},
                      BadScenario{R"({"user": {"lat": 91}})", "user.lat must be from -90 to 90"},
                      BadScenario{R"({"user": {"zulu": "2023-02-29T12:00:00Z"}})", "user.zulu must be"},
                      BadScenario{R"({"version": [1, 2, 3]})", "version must be four whole numbers"},
                      BadScenario{R"({"script": [{"at": 1, "pause": true, "quit": true}]})",
                                  "script[0].quit cannot share an entry"},
                      BadScenario{R"({"script": [{"pause": true}]})", "script[0] needs \"at\""},
                      BadScenario{R"({"script": [{"at": 1, "move": {"speed": 3}}]})",
                                  "script[0].move.speed is not a known member"},
                      BadScenario{R"({"script": [{"at": 1, "fail_call": {"call": "Open"}}]})",
                                  "script[0].fail_call.call must name a SimConnect_ function"},
                      BadScenario{R"({"script": [{"at": 1, "fail_call": {"call": "SimConnect_Opne"}}]})",
                                  "script[0].fail_call.call must name a SimConnect_ function"},
                      BadScenario{R"({"titles": ["a", 3]})", "titles must be a list of texts"},
                      // Snapshots so close together the simulator would do nothing else.
                      BadScenario{R"({"snapshot": {"interval_s": 1e-7}})",
                                  "snapshot.interval_s must be at least 0.001"}));

// The example scenario beside the tests shows every member; it must stay
// readable.
TEST(ExampleScenario, Loads) {
    const auto scenario = simconnect::gf_loadScenario(std::filesystem::path(ORVL_TEST_DATA_DIR) /
                                                      "simconnect" / "example_scenario.json");
    EXPECT_EQ(scenario.effectiveApplicationName(), "KittyHawk");
    EXPECT_FALSE(scenario.script.empty());
    EXPECT_EQ(scenario.snapshotPath.filename(), "world.json");
}

TEST(ScenarioFromEnvironment, StartsTheSimulatorOnFirstOpen) {
    test::TestFolders folders;
    // No simulator may be in place before the first open, or the environment variable would not
    // decide what is started.
    simconnect::gf_uninstallSimulator();
    win32::unsetEnvironment("ORVL_SIM_SCENARIO");
    HANDLE handle = nullptr;
    EXPECT_EQ(SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0), E_FAIL);
    win32::setEnvironment("ORVL_SIM_SCENARIO", "missing.json");
    // A failed start is not final: the next open reads the variable again and succeeds once it
    // names a good file.
    EXPECT_EQ(SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0), E_FAIL);
    test::writeFile("sim.json", R"({"simulator": 2024})");
    win32::setEnvironment("ORVL_SIM_SCENARIO", "sim.json");
    ASSERT_EQ(SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0), S_OK);
    std::string name;
    SimConnect_CallDispatch(
        handle,
        [](SIMCONNECT_RECV* record, DWORD, void* context) {
            if (record->dwID == SIMCONNECT_RECV_ID_OPEN)
                *static_cast<std::string*>(context) =
                    static_cast<SIMCONNECT_RECV_OPEN*>(record)->szApplicationName;
        },
        &name);
    // The application name for 2024, which shows that the scenario came from sim.json.
    EXPECT_EQ(name, "SunRise");
    EXPECT_EQ(SimConnect_Close(handle), S_OK);
    // The simulator and the variable outlive the test within the process, so both are cleared for
    // the tests that follow.
    simconnect::gf_uninstallSimulator();
    win32::unsetEnvironment("ORVL_SIM_SCENARIO");
}

} // namespace

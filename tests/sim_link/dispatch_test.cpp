// The dispatch of the connection's messages: the simulator's name, the
// exceptions, the system events and the message kinds the link ignores.
#include "support/link_test.h"

#include "core/exceptions.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "support/message_text.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace linktest;

namespace {

struct OpenCase {
    const char* name;
    bool msfs2020;
    int error;        // 0: connects
    const char* text; // the simulator text, or the error's text
};

class OpenTest : public LinkTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, NamesTheSimulatorOrRefusesIt) {
    const OpenCase& c = GetParam();
    MSFS_2020.store(c.msfs2020);
    auto words = gf_record(SIMCONNECT_RECV_ID_OPEN, sizeof(SIMCONNECT_RECV_OPEN));
    auto& open = gf_as<SIMCONNECT_RECV_OPEN>(words);
    std::strcpy(open.szApplicationName, c.name);
    open.dwApplicationVersionMajor = 11;
    open.dwApplicationVersionMinor = 0;
    open.dwApplicationBuildMajor = 282174;
    open.dwApplicationBuildMinor = 999;
    if (c.error == 0) {
        gf_dispatchRecord(words);
        EXPECT_EQ(gf_statusText(&StatusWindowState::simulatorText), c.text);
        EXPECT_NE(test::logText().find(std::string(c.text) + " connected "), std::string::npos);
    } else {
        try {
            gf_dispatchRecord(words);
            FAIL() << "no user error";
        } catch (const orv::UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        EXPECT_EQ(gf_statusText(&StatusWindowState::simulatorText), "");
    }
    EXPECT_EQ(g_statusWindow.simConnected.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenTest,
    ::testing::Values(
        OpenCase{"KittyHawk", true, 0, "MSFS 2020 (11.0.282174.999)"},
        OpenCase{"SunRise", false, 0, "MSFS 2024"},
        OpenCase{"Kitty-Hawk!", true, 0, "MSFS 2020 (11.0.282174.999)"},
        OpenCase{"KittyHawk", false, 71,
                 "71: MSFS 2020 is running ..., switch Sim or toggle the Install path checkbox of ORVL"},
        OpenCase{"SunRise", true, 71,
                 "71: MSFS 2024 is running ..., switch Sim or toggle the Install path checkbox of ORVL"},
        OpenCase{"Kitty Hawk", true, 77,
                 "77: \"Kitty Hawk\" not being MSFS 2020 or MSFS 2024 connects ... ? "},
        OpenCase{"P3D-v5", true, 77, "77: \"P3Dv5\" not being MSFS 2020 or MSFS 2024 connects ... ? "}));

TEST_F(LinkTest, EmptySimulatorNameIsLoggedOnly) {
    auto words = gf_record(SIMCONNECT_RECV_ID_OPEN, sizeof(SIMCONNECT_RECV_OPEN));
    gf_dispatchRecord(words);
    EXPECT_EQ(g_statusWindow.simConnected.load(), 0);
    EXPECT_NE(test::logText().find("! Simulator name empty?"), std::string::npos);
}

TEST_F(LinkTest, IgnoredAndUnknownMessageKinds) {
    for (DWORD id : {12u, 16u, 27u}) {
        auto words = gf_record(id, 64);
        gf_dispatchRecord(words);
    }
    lf_dispatch(nullptr, 0, nullptr);
    EXPECT_EQ(test::logText().find("Unknown Dispatch"), std::string::npos);
    for (DWORD id : {0u, 10u, 28u}) {
        auto words = gf_record(id, 64);
        gf_dispatchRecord(words);
    }
    const std::string log = test::logText();
    for (const char* line : {"! Unknown Dispatch dwID 0\r\n", "! Unknown Dispatch dwID 10\r\n",
                             "! Unknown Dispatch dwID 28\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(LinkTest, ShortRecordIsRefusedNotRead) {
    auto words = gf_record(SIMCONNECT_RECV_ID_EXCEPTION, sizeof(SIMCONNECT_RECV));
    gf_dispatchRecord(words);
    EXPECT_NE(test::logText().find("! SimConnect message 1 too short: 12 bytes"), std::string::npos);
}

void lf_raise(DWORD code, DWORD sendId = 0, DWORD index = 0) {
    auto words = gf_record(SIMCONNECT_RECV_ID_EXCEPTION, sizeof(SIMCONNECT_RECV_EXCEPTION));
    auto& exception = gf_as<SIMCONNECT_RECV_EXCEPTION>(words);
    exception.dwException = code;
    exception.dwSendID = sendId;
    exception.dwIndex = index;
    gf_dispatchRecord(words);
}

TEST_F(LinkTest, UnrecognizedIdIsSilentUntilAUserPositionArrived) {
    lf_raise(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
    EXPECT_EQ(test::logText().find("UNRECOGNIZED_ID"), std::string::npos);
    UserState state;
    state.latitude = 47.4582;
    state.longitude = 8.5555;
    g_userStateCache.store(state);
    lf_raise(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
    EXPECT_NE(test::logText().find("===> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"), std::string::npos);
}

TEST_F(LinkTest, ExceptionsLoggedShownOrThrown) {
    lf_raise(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS);
    EXPECT_EQ(test::informationText(), "SimConnect: too many objects (max 1000)");
    lf_raise(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE);
    lf_raise(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED);
    lf_raise(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE);
    lf_raise(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED);
    lf_raise(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 77); // no pending creation: nothing
    const std::string log = test::logText();
    for (const char* line : {"SIMCON EXCEP 19\r\n", "===> Simconnect Exception: load flight plan failed\r\n",
                             "SIMCON EXCEP 24\r\n", "===> SIMCON EXCEP 7\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_TRUE(takeEvents().empty());
    try {
        lf_raise(SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 0, 4);
        FAIL() << "no user error";
    } catch (const orv::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "95: Simconnect Version Mismatch, dwindex: 4 ");
    }
}

TEST_F(LinkTest, SimEventDrivesFlightRunningAndItsLamp) {
    start();
    connect(); // the subscription is answered at once: running
    EXPECT_EQ(g_flightRunning.load(), 1);
    EXPECT_EQ(g_statusWindow.flightRunning.load(), 1);
    sim->pause();
    dispatch();
    EXPECT_EQ(g_flightRunning.load(), 0);
    EXPECT_EQ(g_statusWindow.flightRunning.load(), 0);
    sim->resume();
    dispatch();
    EXPECT_EQ(g_flightRunning.load(), 1);
}

TEST_F(LinkTest, LoadedFlightAsksForARestartIn45Seconds) {
    start();
    connect();
    sim->loadFlight("KLAX.FLT", simconnect::UserChange{});
    dispatch();
    const auto exits = exitRequests(1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].reason, ExitReason::restart);
    EXPECT_EQ(exits[0].delay, 45u);
    EXPECT_NE(test::logText().find("===> New file loaded\r\n"), std::string::npos);
    EXPECT_EQ(g_flightRunning.load(), 1) << "the simulator runs the new flight";
}

TEST_F(LinkTest, FlightLoadedEventAsksForARestartToo) {
    auto words = gf_record(SIMCONNECT_RECV_ID_EVENT, sizeof(SIMCONNECT_RECV_EVENT));
    gf_as<SIMCONNECT_RECV_EVENT>(words).uEventID = SYSTEM_EVENT_FLIGHT_LOADED;
    gf_dispatchRecord(words);
    const auto exits = exitRequests(1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].delay, 45u);
    EXPECT_NE(test::logText().find("===> Flight loaded\r\n"), std::string::npos);
}

TEST_F(LinkTest, QuitClearsFlightRunningOnly) {
    start();
    connect();
    sim->quit();
    dispatch();
    EXPECT_EQ(g_flightRunning.load(), 0);
    EXPECT_TRUE(exitRequests().empty());
}

TEST_F(LinkTest, FrameRateIsSampledOnEveryThirtiethFrame) {
    start(R"({ "frame_rate": 25 })");
    connect();
    for (int frame = 1; frame <= 29; ++frame)
        run(0.04, 0.04);
    EXPECT_EQ(g_frameRate.load(), 0.0f);
    run(0.04, 0.04);
    EXPECT_EQ(g_frameRate.load(), 25.0f);
}

TEST_F(LinkTest, ObjectRemovedOfAnyAircraftIsPosted) {
    auto words =
        gf_record(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, sizeof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE));
    auto& event = gf_as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(words);
    event.uEventID = SYSTEM_EVENT_OBJECT_REMOVED;
    event.dwData = 4711; // not created by the link
    event.eObjType = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    gf_dispatchRecord(words);
    event.eObjType = SIMCONNECT_SIMOBJECT_TYPE_USER; // not an aircraft: ignored
    gf_dispatchRecord(words);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SIM_EVENT_REMOVED);
    EXPECT_EQ(events[0].objectId, 4711u);
    EXPECT_EQ(events[0].hexId, 0u);
}

} // namespace

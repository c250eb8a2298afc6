#include "airport_data/stands.h"
#include "core/airports.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/settings.h"
#include "platform/simconnect/scenario.h"
#include "platform/simconnect/sim_clock.h"
#include "platform/simconnect/simulator.h"
#include "platform/ui/ui.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/traffic_run.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/sim_link.h"
#include "sim_link/user_aircraft.h"
#include "support/service_server.h"
#include "support/shell_test.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/weather_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct PositionCase {
    const char* name;
    bool running;
    double lat, lon;
    bool known; // the wait ends by itself
};

// The simulator link thread against the embedded simulator, with the user
// aircraft where the case puts it.
class WaitForUserAircraftTest : public test::ShellTest, public ::testing::WithParamInterface<PositionCase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_trafficRunWaits = TrafficRunWaits{20ms, 20ms, 20ms, 20ms, 10, 20ms, 10, 20ms, 10};
        MSFS_2020.store(true);
    }
    void TearDown() override {
        g_simClientThread = std::jthread();
        gf_resetSimLink();
        simconnect::gf_uninstallSimulator();
        g_trafficRunWaits = TrafficRunWaits{};
        g_userClosed.store(0);
        ShellTest::TearDown();
    }
    void startSimulator(const PositionCase& c) {
        test::writeFile("scenario.json", fmt::format(R"({{"simulator": 2020, "running": {},
                                        "user": {{"title": "Cessna Skyhawk Asobo", "atc_model": "C172",
                                                  "lat": {}, "lon": {}, "on_ground": true}}}})",
                                                     c.running ? "true" : "false", c.lat, c.lon));
        simconnect::gf_installSimulator(simconnect::gf_loadScenario("scenario.json"),
                                        std::make_shared<simconnect::SteadySimClock>());
        gf_initSimQueues();
        g_simClientThread = std::jthread(SimClient);
    }
};

TEST_P(WaitForUserAircraftTest, EndsWithAKnownPositionOrAClose) {
    const PositionCase& c = GetParam();
    startSimulator(c);
    // A waiting sequence ends only through a close; one that ends by itself
    // never sees it.
    std::jthread closer([known = c.known](std::stop_token stop) {
        for (int i = 0; i < (known ? 6000 : 50) && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(10ms);
        if (!stop.stop_requested())
            g_userClosed.store(1);
    });
    EXPECT_EQ(lf_waitForUserAircraft(), c.known);
    closer.request_stop();
    if (c.known) {
        EXPECT_EQ(g_userClosed.load(), 0);
        const UserState user = g_userState.load();
        EXPECT_NEAR(user.latitude, c.lat, 1e-9);
        EXPECT_NEAR(user.longitude, c.lon, 1e-9);
    }
    EXPECT_EQ(g_flightRunning.load() != 0, c.running);
}

INSTANTIATE_TEST_SUITE_P(Positions, WaitForUserAircraftTest,
                         ::testing::Values(PositionCase{"InTheMenus", false, 52.31, 4.76, false},
                                           PositionCase{"AtTheOriginBeforeAFlightIsLoaded", true, 0.0005,
                                                        0.01, false},
                                           PositionCase{"OnTheEdgeOfTheOriginBox", true, 0.0009, 0.05, false},
                                           PositionCase{"JustSouthOfIt", true, -0.0001, 0.01, true},
                                           PositionCase{"AtSchiphol", true, 52.3105, 4.7683, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole traffic run start against the embedded simulator (a flight at
// Schiphol) and the traffic service's emulator, with short waits.
class TrafficRunStartTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_trafficRunWaits = TrafficRunWaits{20ms, 20ms, 20ms, 20ms, 10, 20ms, 10, 20ms, 10};
        MSFS_2020.store(true);
        g_serviceKey = test::g_testServiceKey;
        test::roomyTransferLimits();
        g_loginRefusalWaitMs = 20;
        g_airports = {Airport{"EHAM", "AMS", 52.3086, 4.7639, -11.0}};
        std::filesystem::create_directories(g_airportsFolder);
    }
    void TearDown() override {
        gf_stopWeatherReader();
        gf_stopTrafficReader();
        g_simClientThread = std::jthread();
        gf_resetSimLink();
        simconnect::gf_uninstallSimulator();
        for (RtClient* client : std::initializer_list<RtClient*>{&g_rtTrafficClient, &g_rtWeatherClient})
            gf_resetRtClient(*client);
        g_rtTrafficClient.resetOwnFields();
        g_rtWeatherClient.resetOwnFields();
        {
            std::lock_guard lock(g_trafficMutex);
            gf_resetTraffic();
        }
        gf_removeFlightPlanFolder();
        g_planFolder.clear();
        g_trafficRunWaits = TrafficRunWaits{};
        g_airports.clear();
        g_loginRefusalWaitMs = 10000;
        test::defaultTransferLimits();
        ShellTest::TearDown();
    }
    void startSimulator(bool running) {
        test::writeFile("scenario.json", fmt::format(R"({{"simulator": 2020, "running": {},
                                        "user": {{"title": "Cessna Skyhawk Asobo", "atc_model": "C172",
                                                  "lat": 52.3105, "lon": 4.7683, "on_ground": true}}}})",
                                                     running ? "true" : "false"));
        simconnect::gf_installSimulator(simconnect::gf_loadScenario("scenario.json"),
                                        std::make_shared<simconnect::SteadySimClock>());
    }
    // The main loop has begun its first wake: it enables the object-id box.
    static bool mainLoopBegun() { return ui::isEnabled(CALLSIGN_2_OBJECTID.controlId); }
    std::size_t requests(const char* path) { return server.requests().count(path); }
    // Polls every 10 ms for up to 20 s: room for a loaded machine.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }

    test::ServiceServer server;
};

// In order: the queues, containers and flight-plan folder, the park airports
// with the DESTINATION put first, the link thread, the flight, the login,
// both readers, the first traffic and then the main loop on this thread.
TEST_F(TrafficRunStartTest, PreparesLogsInStartsTheReadersThenRunsTheMainLoop) {
    ALWAYS_ON_TOP.store(true);
    DESTINATION.store("EHAM");
    startSimulator(true);
    ASSERT_FALSE(mainLoopBegun());
    std::jthread run(lf_startTrafficRun);
    ASSERT_TRUE(waitFor([&] { return mainLoopBegun() && requests("/v4/traffic") > 0; })) << test::logText();
    g_userClosed.store(1);
    run.join();

    EXPECT_TRUE(ui::isTopmost());
    EXPECT_TRUE(std::filesystem::is_directory(g_dataFolder / "orig_dest"));
    // Enabled, then taken back by the destination, as a typed one does.
    EXPECT_FALSE(ui::isEnabled(g_reReadButton.controlId));
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        ASSERT_FALSE(g_parkAirports.empty());
        EXPECT_EQ(g_parkAirports.front().icao, "EHAM");
    }
    EXPECT_NE(test::logText().find("New destination: EHAM"), std::string::npos);
    EXPECT_TRUE(g_simClientThread.joinable());
    const UserState user = g_userState.load();
    EXPECT_NEAR(user.latitude, 52.3105, 1e-9);
    // One login, before any request of the readers.
    const auto records = server.requests().records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().path, "/v4/auth");
    EXPECT_EQ(requests("/v4/auth"), 1u);
    EXPECT_GT(requests("/v4/weather") + requests("/v4/nearestmetar"), 0u);
    EXPECT_TRUE(g_rtConnected.load());
    EXPECT_EQ(g_exitInProgress.load(), 0);
    EXPECT_EQ(error(), "");

    // The link's end is the end of the user's flight, which the link reports
    // to the traffic manager: standing at a stand of the park airport, the
    // user aircraft makes it the airport's reserved stand.
    ASSERT_TRUE(gf_setParkAirport("EHAM"));
    lf_appendStand("E7", {}, StandPosition{52.3105, 4.7683, 0.0}, 30.0, false, false, false);
    g_simClientThread = std::jthread();
    const std::lock_guard lock(g_parkAirportsMutex);
    EXPECT_EQ(g_parkAirports.front().reservedStand, "E7");
    EXPECT_NE(test::readFile(g_myParkAirportsPath).find("EHAM,E7"), std::string::npos);
}

struct StartFailureCase {
    const char* name;
    bool flightRunning;
    const char* key;
    int authStatus;      // a status the service answers the login with, 0 none
    bool readerError;    // raised before the start
    const char* message; // the information shown, or the error when it is "Reader error"; null: not checked
    bool exits;          // an exit with SYSTEM ERROR and no delay was asked for
    bool connected;      // the service lamp's flag at the end
    bool mainLoop;
    friend void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.name; }
};

class TrafficRunFailureTest : public TrafficRunStartTest,
                              public ::testing::WithParamInterface<StartFailureCase> {};

// A failure ends the start with its text on the message line and an exit
// for a system error; a close while the simulator is in its menus ends it
// quietly; a reader error met at the start is shown and ends the run
// before the main loop begins (the exit it asks for may already have removed
// the AI objects, which a tick after it would bring back).
TEST_P(TrafficRunFailureTest, EndsTheRunAsItsFailureAsks) {
    const StartFailureCase& c = GetParam();
    g_serviceKey = c.key;
    if (c.authStatus != 0)
        server.faults().add(emu::answerStatusFault("/v4/auth", c.authStatus));
    g_readerError.store(c.readerError ? 1 : 0);
    startSimulator(c.flightRunning);
    std::jthread closer([running = c.flightRunning](std::stop_token stop) {
        for (int i = 0; i < (running ? 2000 : 20) && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(10ms);
        if (!stop.stop_requested())
            g_userClosed.store(1);
    });
    lf_startTrafficRun();
    closer.request_stop();
    closer.join();

    if (c.message != nullptr) {
        EXPECT_EQ(std::string_view(c.message) == "Reader error" ? error() : information(), c.message);
    }
    EXPECT_EQ(g_exitInProgress.load() != 0, c.exits);
    if (c.exits) {
        EXPECT_EQ(g_exitReason.load(), ExitReason::systemError);
    }
    EXPECT_EQ(requests("/v4/auth"), c.flightRunning ? 1u : 0u);
    EXPECT_EQ(g_rtConnected.load(), c.connected);
    // Without a destination the Re-read button stays enabled from the start.
    EXPECT_TRUE(ui::isEnabled(g_reReadButton.controlId));
    EXPECT_EQ(mainLoopBegun(), c.mainLoop);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TrafficRunFailureTest,
    ::testing::Values(StartFailureCase{"RefusedKey", true, "UNKNOWN-KEY", 0, false,
                                       "404: RT did not recognize your license", true, false, false},
                      StartFailureCase{"NoServiceDataBase", true, test::g_testServiceKey, 500, false,
                                       "sys error 500: No RT database connection", true, false, false},
                      StartFailureCase{"ReaderErrorAtTheStart", true, test::g_testServiceKey, 0, true,
                                       "Reader error", true, true, false},
                      StartFailureCase{"ClosedInTheMenus", false, test::g_testServiceKey, 0, false, nullptr,
                                       false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

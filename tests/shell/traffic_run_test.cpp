#include "core/exit_request.h"
#include "core/settings.h"
#include "platform/simconnect/scenario.h"
#include "platform/simconnect/sim_clock.h"
#include "platform/simconnect/simulator.h"
#include "shell/main_window.h"
#include "shell/traffic_run.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/sim_link.h"
#include "sim_link/user_aircraft.h"
#include "support/shell_test.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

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
        for (int i = 0; i < (known ? 1000 : 50) && !stop.stop_requested(); ++i)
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

} // namespace

#include "service_fixture.h"

#include "core/log.h"
#include "core/message_line.h"
#include "core/status_values.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/weather_reader.h"

#include <chrono>
#include <thread>

namespace test {

ServiceTest::ServiceTest(const nlohmann::json& scenario) : server(scenario) {}

void ServiceTest::SetUp() {
    gf_openLog();
    // A run's start values: both clients, the published QNH (the traffic
    // manager's reset) and the window's copies.
    gf_resetRtClients();
    gf_resetTraffic();
    gf_resetStatusWindow();
    g_serviceKey = g_testServiceKey;
    // A request the service answers is never cut short by a busy machine;
    // the tests of a hanging service shorten the limits themselves.
    roomyTransferLimits();
    g_loginRefusalWaitMs = 20;
    // The shortest pauses the service may prescribe. A failed login pauses
    // for the interval an earlier login left, so every test starts from the
    // same one.
    g_rtWeatherClient.wrrl.store(g_minimumRequestInterval);
    g_rtTrafficClient.rrl.store(g_minimumRequestInterval);
}

void ServiceTest::TearDown() {
    // What the restart does with the clients: the readers stopped and
    // joined, then both clients back to their start values.
    gf_stopWeatherReader();
    gf_stopTrafficReader();
    gf_resetRtClients();
    g_rtProfessional.store(false);
    defaultTransferLimits();
    FolderTest::TearDown();
}

void ServiceTest::logIn() {
    gf_authenticateRt();
    ASSERT_FALSE(g_rtWeatherClient.guid.empty()) << test::logText();
    ASSERT_EQ(g_rtTrafficClient.guid, g_rtWeatherClient.guid);
}

bool ServiceTest::waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ServiceTest::messageLineTexts() {
    std::lock_guard lock(g_messageLine.mutex);
    return g_messageLine.information + "\n" + g_messageLine.error;
}

} // namespace test

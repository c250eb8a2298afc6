#include "service_fixture.h"

#include "core/log.h"
#include "core/message_line.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"

#include <chrono>
#include <thread>

namespace test {

ServiceTest::ServiceTest(const nlohmann::json& scenario) : server(scenario) {}

void ServiceTest::SetUp() {
    gf_openLog();
    // The stop flags raised at the end of a test before, in this process.
    g_rtWeatherClient.stop.store(false);
    g_rtTrafficClient.stop.store(false);
    g_serviceKey = g_testServiceKey;
    g_rtTransferLimits.connectSeconds = 2;
    g_rtTransferLimits.totalSeconds = 1;
    g_loginRefusalWaitMs = 20;
}

void ServiceTest::TearDown() {
    g_rtWeatherClient.requestStop();
    g_rtTrafficClient.requestStop();
    FolderTest::TearDown();
}

void ServiceTest::logIn() {
    gf_authenticateRt();
    ASSERT_FALSE(g_rtWeatherClient.guid.empty());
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

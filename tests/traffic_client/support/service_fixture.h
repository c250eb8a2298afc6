// A test against the traffic service emulator: fresh folders, the log open,
// the emulator serving a scenario, the test key chosen, and transfer limits
// no answered request reaches on a busy machine (a test of a hanging
// endpoint shortens them with hangingServiceLimits()).
#pragma once

#include "support/service_server.h"
#include "support/test_folders.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace test {

class ServiceTest : public FolderTest {
protected:
    explicit ServiceTest(const nlohmann::json& scenario = serviceScenario());
    void SetUp() override;
    void TearDown() override;

    // Logs in with the test key; fails the test when that does not work.
    void logIn();
    // Waits up to seconds for done() to become true, checking every 10 ms.
    // The default is no measure of anything: only a bound for a test whose
    // condition never comes, long enough for any busy machine.
    static bool waitFor(const std::function<bool()>& done, double seconds = 60.0);
    // The texts of the message line (information and error).
    static std::string messageLineTexts();

    ServiceServer server;
};

} // namespace test

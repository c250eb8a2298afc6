// A test against the traffic service emulator: fresh folders, the log open,
// the emulator serving a scenario, the test key chosen, and short time-outs
// so that a hanging endpoint fails a request within about a second.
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
    static bool waitFor(const std::function<bool()>& done, double seconds = 10.0);
    // The texts of the message line (information and error).
    static std::string messageLineTexts();

    ServiceServer server;
};

} // namespace test

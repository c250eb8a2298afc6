// The traffic service for tests: the service emulator started in this
// process on a free loopback port with the traffic API v4 of a scenario, and
// ORVL_SERVICE_URL pointing at it while it lives.
//
//   test::ServiceServer server(test::serviceScenario());
//   server.faults().add(emu::answerStatusFault("/v4/weather", 500));
//   ... gf_authenticateRt() ...
//   EXPECT_EQ(server.requests().count("/v4/auth"), 1u);
#pragma once

#include "service_emulator/emulator.h"
#include "service_emulator/traffic_routes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace test {

// The key every scenario of serviceScenario() knows, as professional, with
// 30 days left; "STANDARD-KEY" is a standard one with 30 days left.
inline constexpr const char* g_testServiceKey = "TEST-KEY-0123456789";
inline constexpr const char* g_testStandardKey = "STANDARD-KEY";

// A small scenario: the two keys above, a station EHAM (QNH 1013) and
// EDDF (QNH 1020), request intervals of 100 ms, no traffic.
nlohmann::json serviceScenario();

// serviceScenario() on the real clock with one airliner (A320 HB-JLT,
// SWR100, LSZH-EGLL) climbing out north-east of Zurich, reported from a
// minute ago on; the nearest station (EDDF) reports a QNH of 1020.
nlohmann::json climbingOutOfZurichScenario();

// The limits of every service request back at the program's own, for the
// tests that follow one that shortened them.
void defaultTransferLimits();
// Limits that no request to the emulator on loopback reaches, however busy
// the machine (a login under ThreadSanitizer on a loaded machine has taken
// more than a second): for the tests whose subject is not the limit.
void roomyTransferLimits();
// The shortest limits the whole-second time-outs allow (0 is none), for the
// tests of a service that hangs: such a request fails after about a second.
// Only for requests the emulator never answers in time, as a request that
// is answered may take longer than that on a busy machine.
void hangingServiceLimits();

class ServiceServer {
public:
    explicit ServiceServer(const nlohmann::json& scenario = serviceScenario());
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    emu::TrafficRoutes& traffic() { return *m_traffic; }
    emu::FaultPlan& faults() { return m_emulator.faults(); }
    emu::RequestLog& requests() { return m_emulator.requests(); }
    emu::Emulator& emulator() { return m_emulator; }

private:
    std::optional<std::string> m_previousUrl;
    emu::Emulator m_emulator;
    emu::TrafficRoutes* m_traffic = nullptr;
};

} // namespace test

/*
 * Runs the service emulator inside the test process, with scenarios built as JSON and presets for
 * the request limits. The constructor turns a scenario into traffic routes, starts the emulator
 * and then publishes its address in the environment; the destructor stops it and restores the
 * variable. The presets write the shared g_rtTransferLimits, so their values outlast a test until
 * something sets them again.
 */
#include "support/service_server.h"

#include "traffic_client/rt_request.h"
#include "platform/win32/environment.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace test {

nlohmann::json serviceScenario() {
    return {
        {"rrl", 100},
        {"wrrl", 100},
        {"server", "test emulator"},
        {"keys",
         {{{"license", g_testServiceKey}, {"type", 2}, {"daysLeft", 30}},
          {{"license", g_testStandardKey}, {"type", 1}, {"daysLeft", 30}}}},
        {"stations",
         {{{"icao", "EHAM"}, {"lat", 52.3086}, {"lon", 4.7639}, {"qnh", 1013}},
          {{"icao", "EDDF"}, {"lat", 50.0333}, {"lon", 8.5706}, {"qnh", 1020}}}},
    };
}

nlohmann::json climbingOutOfZurichScenario() {
    nlohmann::json scenario = serviceScenario();
    scenario["clock"] = {{"start", static_cast<double>(std::time(nullptr))}, {"rate", 1}};
    scenario["staleSeconds"] = 600;
    // The points run from t = -60 to t = 600, so the flight already has a minute behind it when
    // the clock starts and ten minutes of path ahead.
    scenario["flights"] = {
        {{"hex", "4b1801"},
         {"type", "A320"},
         {"registration", "HB-JLT"},
         {"callsign", "SWR100"},
         {"origin", "LSZH"},
         {"destination", "EGLL"},
         {"category", "A3"},
         {"source", "adsb_icao"},
         {"points",
          {{{"t", -60}, {"lat", 47.50}, {"lon", 8.60}, {"alt", 6000}, {"gs", 250}, {"track", 45}},
           {{"t", 600}, {"lat", 47.80}, {"lon", 9.00}, {"alt", 15000}, {"gs", 300}, {"track", 45}}}}}};
    return scenario;
}

void defaultTransferLimits() {
    // A freshly constructed object carries the initial values, so they are not repeated here.
    const RtTransferLimits start;
    g_rtTransferLimits.connectSeconds = start.connectSeconds.load();
    g_rtTransferLimits.totalSeconds = start.totalSeconds.load();
    g_rtTransferLimits.maxAnswerBytes = start.maxAnswerBytes.load();
    g_rtTransferLimits.logoutSeconds = start.logoutSeconds.load();
}

// maxAnswerBytes is left alone: a size limit that an earlier test changed still holds after this
// call.
void roomyTransferLimits() {
    g_rtTransferLimits.connectSeconds = 60;
    g_rtTransferLimits.totalSeconds = 60;
    g_rtTransferLimits.logoutSeconds = 60;
}

void hangingServiceLimits() {
    g_rtTransferLimits.connectSeconds = 1;
    g_rtTransferLimits.totalSeconds = 1;
    g_rtTransferLimits.logoutSeconds = 1;
}

ServiceServer::ServiceServer(const nlohmann::json& scenario) {
    // Copied into a string, since setting the variable below may invalidate the pointer from
    // getenv. The optional keeps "not set" apart from "set to nothing", and the destructor unsets
    // or restores accordingly.
    if (const char* previous = std::getenv(g_serviceUrlVariable))
        m_previousUrl = previous;
    auto traffic = std::make_unique<emu::TrafficRoutes>(m_emulator, emu::Scenario::fromJson(scenario));
    // Taken before the move, which leaves the unique_ptr empty. The emulator owns the routes from
    // then on, and m_traffic just refers to them.
    m_traffic = traffic.get();
    m_emulator.add(std::move(traffic));
    // Port 0 lets the system choose a free port, so the address can be published only after the
    // start.
    m_emulator.start("127.0.0.1", 0);
    win32::setEnvironment(g_serviceUrlVariable, baseUrl().c_str());
    // A proxy set in the environment must never see a test's requests.
    win32::setEnvironment("no_proxy", "127.0.0.1,localhost");
}

ServiceServer::~ServiceServer() {
    m_emulator.stop();
    if (m_previousUrl)
        win32::setEnvironment(g_serviceUrlVariable, m_previousUrl->c_str());
    else
        win32::unsetEnvironment(g_serviceUrlVariable);
}

std::string ServiceServer::baseUrl() const {
    return m_emulator.url("");
}

} // namespace test

// The traffic service's API v4 on the emulator.
//
//   POST /v4/auth          license, software             -> GUID, type, expiry, rrl, wrrl
//   POST /v4/deauth        GUID                          -> status, message, server
//   POST /v4/nearestmetar  GUID, toffset, lat, lon       -> data: [{ICAO, Dist, METAR}]
//   POST /v4/weather       GUID, querytype=locwx, toffset, lat, lon, alt, airports
//                                                        -> wrrl, data: {QNH, ICAO}
//   POST /v4/traffic       GUID, top, bottom, left, right, toffset, querytype
//        querytype=locationtraffic                       -> rrl, data: {hex id: entry}
//          with buffercount=N, buffertime=S              -> data: {buffer_0 .. buffer_N-1}
//        querytype=parkedtraffic                         -> data: {hex id: entry}
//   POST /_emulator/traffic/scenario   a scenario (JSON) replaces the current one
//
// Every answer is a JSON object whose "status" member carries the service's
// status (the HTTP status stays 200): 400 a parameter is missing or no
// number, 401 an unknown GUID, 402 an expired key, 403 history (toffset > 0)
// asked with a standard key, 404 an unknown key, 405 a second session of a
// single-session key. A fault rule's answer=N answers status N and its
// message without doing anything (no session made or ended); 200 and 406
// (the service's "slow down") are put into the normal answer instead. Latitudes, longitudes and time stamps
// are always written with a fraction.
//
// A request's time is the scenario time now less toffset minutes; buffer k
// of a buffered answer lies k x buffertime seconds before it.
//
// Threads: handlers run on the server's workers; the scenario and the
// sessions are guarded by the module's lock.
#pragma once

#include "service_emulator/emulator.h"
#include "service_emulator/traffic_scenario.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace emu {

// One request as the module read it; a license value is never kept.
struct ServiceRequest {
    std::string path;
    std::map<std::string, std::string> form;
};

class TrafficRoutes : public RouteModule {
public:
    TrafficRoutes(Emulator& emulator, Scenario scenario);
    void install(Router& router) override;

    // Replaces the scenario (sessions stay) and adds its fault rules.
    void setScenario(Scenario scenario);
    std::vector<ServiceRequest> serviceRequests() const;
    // The forms of the requests to one path, in order.
    std::vector<std::map<std::string, std::string>> forms(const std::string& path) const;
    bool hasSession(const std::string& guid) const;
    std::size_t sessionCount() const;

private:
    struct Session {
        std::string license;
        int type = 1;
    };
    using Answer = nlohmann::json;

    void handle(const char* path, Answer (TrafficRoutes::*answer)(const httplib::Request&),
                const httplib::Request& request, httplib::Response& response);
    Answer auth(const httplib::Request& request);
    Answer deauth(const httplib::Request& request);
    Answer nearestMetar(const httplib::Request& request);
    Answer weather(const httplib::Request& request);
    Answer traffic(const httplib::Request& request);
    // The session of the request's GUID; null (and the answer set to 401)
    // when there is none.
    const Session* session(const httplib::Request& request, Answer& answer) const;
    Answer liveTraffic(const httplib::Request& request, double time);
    Answer parkedTraffic(const httplib::Request& request, double time);

    Emulator& m_emulator;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Scenario> m_scenario;
    std::map<std::string, Session> m_sessions;
    std::vector<ServiceRequest> m_requests;
};

// The message the emulator sends with a service status.
const char* gf_serviceStatusMessage(int status);

} // namespace emu

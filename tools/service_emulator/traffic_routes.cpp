/*
 * Answers the traffic service's POST requests with JSON built from a Scenario. The /v4 routes lead
 * into handle, which takes m_mutex, records the form, looks for a forced status and otherwise
 * calls the answer method through a member pointer. That one lock covers the scenario, the
 * sessions and the recorded requests, so the answer methods take none themselves and must run from
 * handle. A client first gets a GUID from auth; the other methods look it up in m_sessions and
 * answer 401 without it. These answers tell of problems in the JSON "status" member, not in the
 * HTTP status.
 */
#include "service_emulator/traffic_routes.h"
#include "service_emulator/control_routes.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <stdexcept>
#include <httplib.h>

namespace emu {

namespace {

using nlohmann::json;

// A parameter that is missing or no number: the service answers 400.
struct ParameterFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

json lf_statusAnswer(int status) {
    return json{{"status", status}, {"message", gf_serviceStatusMessage(status)}};
}

std::string lf_param(const httplib::Request& request, const char* name) {
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

// strtod alone is too lenient: it takes "inf" and "nan", stops quietly at the x of "52.5x", and
// reads nothing from an empty text while leaving end on the terminator. Each of these, and a value
// out of range such as "1e999", becomes a ParameterFault.
double lf_number(const httplib::Request& request, const char* name) {
    const std::string text = lf_param(request, name);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0 || errno == ERANGE || !std::isfinite(value))
        throw ParameterFault(fmt::format("{} is no number", name));
    return value;
}

// An optional whole number; fallback when the parameter is absent.
long lf_whole(const httplib::Request& request, const char* name, long fallback) {
    if (!request.has_param(name))
        return fallback;
    const std::string text = lf_param(request, name);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || errno == ERANGE)
        throw ParameterFault(fmt::format("{} is no whole number", name));
    return value;
}

Box lf_box(const httplib::Request& request) {
    Box box{lf_number(request, "top"), lf_number(request, "bottom"), lf_number(request, "left"),
            lf_number(request, "right")};
    if (box.top < box.bottom)
        throw ParameterFault("top below bottom");
    return box;
}

std::string lf_newGuid() {
    // One generator per thread, so drawing needs no lock of its own. Two 64-bit draws padded to 16
    // hex digits each give a GUID of 32 characters.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return fmt::format("{:016x}{:016x}", random(), random());
}

json lf_optional(const std::optional<double>& value) {
    return value ? json(*value) : json(nullptr);
}

json lf_optionalWhole(const std::optional<double>& value) {
    return value ? json(static_cast<long long>(std::llround(*value))) : json(nullptr);
}

// The positional entry of one live aircraft; indices as the service sends
// them. Doubles keep their fraction when written ("52.0").
json lf_liveEntry(const FlightState& state) {
    const Flight& flight = *state.flight;
    const TrackPoint& p = state.point;
    // Readers know a value only by its place, so adding or removing one push_back shifts the
    // meaning of all that follow. Unknown values still take their slot, as null or -1.
    json entry = json::array();
    entry.push_back(flight.hex);                        // 0 hex id
    entry.push_back(p.lat);                             // 1
    entry.push_back(p.lon);                             // 2
    entry.push_back(lf_optional(p.track));              // 3 track
    entry.push_back(lf_optionalWhole(p.altitude));      // 4 barometric altitude
    entry.push_back(lf_optional(p.groundSpeed));        // 5
    entry.push_back("1000");                            // 6 squawk
    entry.push_back(flight.mark);                       // 7 source mark
    entry.push_back(flight.type);                       // 8
    entry.push_back(flight.registration);               // 9
    entry.push_back(p.time);                            // 10 report time
    entry.push_back(flight.origin);                     // 11
    entry.push_back(flight.destination);                // 12
    entry.push_back(flight.callsign);                   // 13
    entry.push_back(p.onGround ? 1 : 0);                // 14
    entry.push_back(lf_optionalWhole(p.verticalRate));  // 15
    entry.push_back("");                                // 16 flight number
    entry.push_back(flight.source);                     // 17 source kind
    entry.push_back(lf_optionalWhole(p.geoAltitude));   // 18 geometric altitude
    entry.push_back(-1);                                // 19 indicated airspeed
    entry.push_back(p.tas ? json(*p.tas) : json(-1));   // 20 true airspeed
    entry.push_back(-1.0);                              // 21 mach
    entry.push_back(-1.0);                              // 22 track rate
    entry.push_back(p.roll ? json(*p.roll) : json(-1)); // 23 roll
    entry.push_back(lf_optional(p.heading));            // 24 magnetic heading
    entry.push_back(lf_optional(p.heading));            // 25 true heading
    entry.push_back(nullptr);                           // 26 wind direction
    entry.push_back(nullptr);                           // 27 wind speed
    entry.push_back(flight.category);                   // 28 category
    return entry;
}

json lf_liveSlice(const Scenario& scenario, double time, const Box& box) {
    json slice = json::object();
    // Keyed by hex id, so a second state with the same id replaces the first. With no flights the
    // result is {} and not null, as slice starts out as an object.
    for (const auto& state : scenario.flightsAt(time, box))
        slice[state.flight->hex] = lf_liveEntry(state);
    return slice;
}

} // namespace

const char* gf_serviceStatusMessage(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Parameter fault";
    case 401:
        return "GUID not found, please re-authenticate";
    case 402:
        return "License expired";
    case 403:
        return "No data for this license type";
    case 404:
        return "License not found";
    case 405:
        return "Another session is active for this license";
    case 406:
        return "Request rate limit exceeded, slow down";
    case 500:
        return "No database connection";
    default:
        return "Emulated status";
    }
}

TrafficRoutes::TrafficRoutes(Emulator& emulator, Scenario scenario) : m_emulator(emulator) {
    // Bad fault text throws out of the constructor. Once it returns, m_scenario is set, which the
    // answer methods rely on when they dereference it unchecked.
    setScenario(std::move(scenario));
}

// Parses every fault before changing anything, so that one bad text throws and leaves the old
// scenario and rules in force. Sessions and recorded requests carry over to the new scenario, and
// the new faults go behind rules already in the plan, which therefore win where both match.
void TrafficRoutes::setScenario(Scenario scenario) {
    std::vector<Fault> faults;
    for (const auto& text : scenario.faults) {
        std::string error;
        auto fault = parseFault(text, error);
        if (!fault)
            throw std::runtime_error(error);
        faults.push_back(std::move(*fault));
    }
    {
        std::lock_guard lock(m_mutex);
        m_scenario = std::make_shared<const Scenario>(std::move(scenario));
    }
    for (auto& fault : faults)
        m_emulator.faults().add(std::move(fault));
}

void TrafficRoutes::install(Router& router) {
    const std::pair<const char*, Answer (TrafficRoutes::*)(const httplib::Request&)> routes[] = {
        {"/v4/auth", &TrafficRoutes::auth},
        {"/v4/deauth", &TrafficRoutes::deauth},
        {"/v4/nearestmetar", &TrafficRoutes::nearestMetar},
        {"/v4/weather", &TrafficRoutes::weather},
        {"/v4/traffic", &TrafficRoutes::traffic},
    };
    for (const auto& [path, answer] : routes) {
        // path and answer are copied into the handler because it runs after this loop has ended;
        // this object must live as long as the router may call it.
        router.exact("POST", path,
                     [this, path = path, answer = answer](const httplib::Request& request,
                                                          httplib::Response& response) {
                         handle(path, answer, request, response);
                     });
    }
    router.exact("POST", std::string(kControlPrefix) + "traffic/scenario",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     try {
                         // json::parse and setScenario both report by throwing, so bad JSON and
                         // bad fault text end alike in HTTP 400 with the reason as text, and the
                         // former scenario stays.
                         setScenario(Scenario::fromJson(json::parse(request.body), "posted scenario"));
                         response.set_content("ok\n", "text/plain");
                     } catch (const std::exception& e) {
                         response.status = 400;
                         response.set_content(std::string(e.what()) + "\n", "text/plain");
                     }
                 });
}

void TrafficRoutes::handle(const char* path, Answer (TrafficRoutes::*answerOf)(const httplib::Request&),
                           const httplib::Request& request, httplib::Response& response) {
    Answer answer;
    {
        // Held until the answer is built: session returns a pointer into m_sessions, and
        // m_scenario must not be swapped halfway through. Turning the answer into text happens
        // after the lock is released.
        std::lock_guard lock(m_mutex);
        ServiceRequest record{path, {}};
        // The license is masked here, so serviceRequests and forms show only the placeholder. A
        // name sent twice keeps the last value.
        for (const auto& [name, value] : request.params)
            record.form[name] = name == "license" ? "(hidden)" : value;
        m_requests.push_back(std::move(record));
        const Fault* fault = currentFault();
        const int forced = fault ? fault->answerStatus : 0;
        // 200 and 406 still run the method and are written over its result below: with answer=406
        // and a good license, /v4/auth makes a session and returns its GUID beside status 406,
        // whereas answer=404 leaves m_sessions alone.
        if (forced > 0 && forced != 200 && forced != 406) {
            // A refusal does nothing: no session is made or ended.
            answer = lf_statusAnswer(forced);
        } else {
            try {
                answer = (this->*answerOf)(request);
            } catch (const ParameterFault&) {
                answer = lf_statusAnswer(400);
            }
            // A forced status also covers a refusal: an unknown GUID with answer=200 is answered
            // with 200 and "OK", but without data.
            if (forced > 0) {
                answer["status"] = forced;
                answer["message"] = gf_serviceStatusMessage(forced);
            }
        }
    }
    response.set_content(answer.dump(), "application/json");
}

// Fills answer only when it returns null. The pointer leads into m_sessions, so it must not be
// kept past the lock or past an erase of that session.
const TrafficRoutes::Session* TrafficRoutes::session(const httplib::Request& request, Answer& answer) const {
    const auto it = m_sessions.find(lf_param(request, "GUID"));
    if (it == m_sessions.end()) {
        answer = lf_statusAnswer(401);
        return nullptr;
    }
    return &it->second;
}

TrafficRoutes::Answer TrafficRoutes::auth(const httplib::Request& request) {
    const Scenario& scenario = *m_scenario;
    const ServiceKey* key = scenario.findKey(lf_param(request, "license"));
    if (!key)
        return lf_statusAnswer(404);
    // Compared with the real clock, in seconds, not with the scenario's now(); a key expiring in
    // this very second is still good.
    if (key->expiry < static_cast<std::int64_t>(std::time(nullptr)))
        return lf_statusAnswer(402);
    if (key->singleSession) {
        // Sessions are keyed by GUID, so finding one for this license takes a scan. Until deauth
        // removes it, another auth with the same key gets 405, even from the same client.
        for (const auto& [guid, session] : m_sessions)
            if (session.license == key->license)
                return lf_statusAnswer(405);
    }
    const std::string guid = lf_newGuid();
    m_sessions[guid] = Session{key->license, key->type};
    return json{{"status", 200},         {"message", "OK"},           {"rrl", scenario.rrl},
                {"wrrl", scenario.wrrl}, {"server", scenario.server}, {"type", key->type},
                {"GUID", guid},          {"expiry", key->expiry}};
}

TrafficRoutes::Answer TrafficRoutes::deauth(const httplib::Request& request) {
    const auto it = m_sessions.find(lf_param(request, "GUID"));
    if (it == m_sessions.end())
        return lf_statusAnswer(401);
    m_sessions.erase(it);
    return json{{"status", 200}, {"message", "Logged out"}, {"server", m_scenario->server}};
}

TrafficRoutes::Answer TrafficRoutes::nearestMetar(const httplib::Request& request) {
    Answer answer;
    if (!session(request, answer))
        return answer;
    const double lat = lf_number(request, "lat");
    const double lon = lf_number(request, "lon");
    double distance = 0.0;
    json data = json::array();
    // Without a station data stays an empty array and the status is still 200. Only the station
    // and the pressure vary in the METAR: a qnh of 1008 gives "Q1008", and one that is no number
    // gives "Q1013".
    if (const WeatherStation* station = m_scenario->nearestStation(lat, lon, &distance)) {
        data.push_back({{"ICAO", station->icao},
                        {"Dist", distance},
                        {"METAR", fmt::format("{} 00000KT 9999 FEW030 15/10 Q{}", station->icao,
                                              station->qnh.is_number() ? station->qnh.dump() : "1013")}});
    }
    return json{{"status", 200}, {"message", "OK"}, {"data", data}};
}

TrafficRoutes::Answer TrafficRoutes::weather(const httplib::Request& request) {
    Answer answer;
    const Session* user = session(request, answer);
    if (!user)
        return answer;
    const double lat = lf_number(request, "lat");
    const double lon = lf_number(request, "lon");
    if (lf_whole(request, "toffset", 0) > 0 && user->type != 2)
        return lf_statusAnswer(403);
    const Scenario& scenario = *m_scenario;
    // A station named in airports wins; otherwise the nearest is used, and with no station at all
    // data is {}.
    const WeatherStation* station = scenario.findStation(lf_param(request, "airports"));
    if (!station)
        station = scenario.nearestStation(lat, lon);
    json data = json::object();
    if (station)
        data = json{{"QNH", station->qnh}, {"ICAO", station->icao}};
    return json{{"status", 200}, {"message", "OK"}, {"wrrl", scenario.wrrl}, {"data", data}};
}

TrafficRoutes::Answer TrafficRoutes::traffic(const httplib::Request& request) {
    Answer answer;
    const Session* user = session(request, answer);
    if (!user)
        return answer;
    const long toffset = lf_whole(request, "toffset", 0);
    if (toffset < 0)
        throw ParameterFault("toffset below 0");
    if (toffset > 0 && user->type != 2)
        return lf_statusAnswer(403);
    // toffset counts minutes back from the scenario's time: 90 moves it 5400 seconds earlier.
    const double time = m_scenario->now() - static_cast<double>(toffset) * 60.0;
    const std::string type = lf_param(request, "querytype");
    if (type == "locationtraffic")
        return liveTraffic(request, time);
    if (type == "parkedtraffic")
        return parkedTraffic(request, time);
    throw ParameterFault("unknown querytype");
}

TrafficRoutes::Answer TrafficRoutes::liveTraffic(const httplib::Request& request, double time) {
    const Scenario& scenario = *m_scenario;
    const Box box = lf_box(request);
    const long count = lf_whole(request, "buffercount", 0);
    const long step = lf_whole(request, "buffertime", 0);
    if (count < 0 || count > 20 || step < 0 || step > 3600)
        throw ParameterFault("buffercount or buffertime out of range");
    json data = json::object();
    // Without buffers data maps hex ids straight to entries; with them it holds one such map per
    // slice. For time 1000, buffercount 3 and buffertime 10, buffer_0 is at 1000, buffer_1 at 990
    // and buffer_2 at 980.
    if (count == 0) {
        data = lf_liveSlice(scenario, time, box);
    } else {
        for (long k = 0; k < count; ++k)
            data[fmt::format("buffer_{}", k)] =
                lf_liveSlice(scenario, time - static_cast<double>(k * step), box);
    }
    return json{{"status", 200}, {"message", "OK"}, {"rrl", scenario.rrl}, {"data", data}};
}

TrafficRoutes::Answer TrafficRoutes::parkedTraffic(const httplib::Request& request, double time) {
    const Box box = lf_box(request);
    json data = json::object();
    for (const ParkedAircraft* aircraft : m_scenario->parkedAt(time, box)) {
        // Order carries the meaning here as in lf_liveEntry, though the places differ: latitude
        // comes first, since the hex id is only the key.
        data[aircraft->hex] = json::array({aircraft->lat, aircraft->lon, aircraft->stand, aircraft->type,
                                           aircraft->registration, aircraft->time, aircraft->callsign});
    }
    return json{{"status", 200}, {"message", "OK"}, {"data", data}};
}

std::vector<ServiceRequest> TrafficRoutes::serviceRequests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::map<std::string, std::string>> TrafficRoutes::forms(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::map<std::string, std::string>> found;
    // Refused requests are found too, since handle records before it answers; the forms come in
    // the order recorded.
    for (const auto& request : m_requests)
        if (request.path == path)
            found.push_back(request.form);
    return found;
}

bool TrafficRoutes::hasSession(const std::string& guid) const {
    std::lock_guard lock(m_mutex);
    return m_sessions.count(guid) != 0;
}

std::size_t TrafficRoutes::sessionCount() const {
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

} // namespace emu

// The traffic service's world: what the emulator's API v4 answers from.
//
// A scenario is a JSON file (format in README.md): the key table (license
// type standard 1 or professional 2, expiry), weather stations with their
// QNH, flights as timed positions with their identity, and parked aircraft
// with stand names and report times. The scenario has a clock of its own:
// "start" is the scenario time at the moment the scenario was loaded, and
// "rate" how fast it runs (0 freezes it), so recorded tracks of any date can
// be replayed.
//
// A flight is reported from its first point on: between two points at the
// linear interpolation (angles the short way round), after its last point
// at that point with that point's report time for staleSeconds, then no
// more. A flight whose points are recorded reports (interpolate false) is
// served as a real feed serves them: the latest point, with its own report
// time, until a newer one is due; a position made up between two recorded
// ones would turn a hop of an apron's reflections into a smooth run.
// Parked aircraft are reported once their report time has passed.
//
// Threads: a Scenario is read-only once loaded; TrafficRoutes swaps whole
// scenarios under its own lock.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu {

struct ServiceKey {
    std::string license;
    int type = 1;               // 1 standard, 2 professional
    std::int64_t expiry = 0;    // seconds since 1970 (wall clock)
    bool singleSession = false; // a second login while one is active is refused (405)
};

struct WeatherStation {
    std::string icao;
    double lat = 0.0;
    double lon = 0.0;
    nlohmann::json qnh; // served as given: a number, a text, anything
};

// One timed position of a flight. Missing numbers stay unset and are served
// as the service serves an unknown value.
struct TrackPoint {
    double time = 0.0; // scenario seconds since 1970
    double lat = 0.0;
    double lon = 0.0;
    std::optional<double> altitude;     // barometric, feet
    std::optional<double> geoAltitude;  // feet
    std::optional<double> groundSpeed;  // knots
    std::optional<double> track;        // degrees true
    std::optional<double> verticalRate; // feet per minute
    std::optional<double> heading;      // true heading, degrees
    std::optional<double> roll;         // degrees
    std::optional<double> tas;          // knots
    bool onGround = false;
};

struct Flight {
    std::string hex; // hex id, lower case
    std::string type, registration, callsign, origin, destination;
    std::string category = "A3";
    std::string source = "adsb_icao"; // index 17
    std::string mark;                 // index 7
    std::vector<TrackPoint> points;   // sorted by time
    bool interpolate = true;          // false: recorded reports, served as they came
};

struct ParkedAircraft {
    std::string hex;
    double lat = 0.0;
    double lon = 0.0;
    std::string stand, type, registration, callsign;
    double time = 0.0; // report time, scenario seconds since 1970
};

// A flight's state at one moment.
struct FlightState {
    const Flight* flight = nullptr;
    TrackPoint point; // time: the report time
};

// The query area of a request; left > right crosses the antimeridian.
struct Box {
    double top = 0.0, bottom = 0.0, left = 0.0, right = 0.0;
    bool contains(double lat, double lon) const;
};

class Scenario {
public:
    // Parses a scenario; throws std::runtime_error naming the member at
    // fault (source names the file in the text).
    static Scenario fromJson(const nlohmann::json& json, const std::string& source = "scenario");
    static Scenario fromFile(const std::string& path);

    std::vector<ServiceKey> keys;
    std::vector<WeatherStation> stations;
    std::vector<Flight> flights;
    std::vector<ParkedAircraft> parked;
    std::vector<std::string> faults; // fault rules in text form
    std::int32_t rrl = 2000;
    std::int32_t wrrl = 2000;
    std::string server = "emulator";
    double staleSeconds = 30.0;
    double clockStart = 0.0; // scenario time when loaded; 0: the wall clock
    double clockRate = 1.0;

    // Scenario time now.
    double now() const;
    const ServiceKey* findKey(const std::string& license) const;
    // The station nearest to a position, with its distance in nm; null when
    // there is none.
    const WeatherStation* nearestStation(double lat, double lon, double* distanceNm = nullptr) const;
    const WeatherStation* findStation(const std::string& icao) const;
    // Flights reported at a scenario time inside the box, in flight order.
    std::vector<FlightState> flightsAt(double time, const Box& box) const;
    // Parked aircraft reported by a scenario time inside the box.
    std::vector<const ParkedAircraft*> parkedAt(double time, const Box& box) const;

private:
    std::chrono::steady_clock::time_point m_loaded = std::chrono::steady_clock::now();
};

// The state of a flight at a time; nullopt while it is not reported.
std::optional<FlightState> gf_flightAt(const Flight& flight, double time, double staleSeconds);
// Great-circle distance in nautical miles.
double gf_emulatorDistanceNm(double lat1, double lon1, double lat2, double lon2);

} // namespace emu

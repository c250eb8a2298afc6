/*
 * Builds a world in memory from a JSON document and then answers what is in it at a given moment.
 * fromFile parses the text and hands it to fromJson, which settles the clock first, because "t"
 * times count from its start, and then reads the arrays through the small lf_ readers. Those throw
 * with a path such as scenario.flights[2].points[0].lat, so a bad document yields no Scenario at
 * all. Later, flightsAt asks gf_flightAt for the state of each flight and filters the answers by
 * the box. Several lookups return pointers into the scenario's own vectors, so the Scenario must
 * outlive those results and its vectors must not change meanwhile.
 */
#include "service_emulator/traffic_scenario.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace emu {

namespace {

using nlohmann::json;

constexpr double kPi = std::numbers::pi;

double lf_wallNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Member readers that name what is wrong: "where.member".
[[noreturn]] void lf_bad(const std::string& where, const char* name, const char* expected) {
    throw std::runtime_error(fmt::format("{}.{}: {} expected", where, name, expected));
}

// A missing member and an explicit null both give the fallback; a value of another type throws. On
// a JSON value that is no object, find answers end(), so a stray number in an array reads as an
// object without members and fails at its first required one.
std::string lf_text(const json& object, const char* name, const std::string& where,
                    std::string fallback = {}) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        lf_bad(where, name, "a text");
    return it->get<std::string>();
}

std::optional<double> lf_optionalNumber(const json& object, const char* name, const std::string& where) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        lf_bad(where, name, "a number");
    return it->get<double>();
}

// An empty fallback marks the member as required: the error for a missing one is then the same as
// for a value of the wrong type.
double lf_number(const json& object, const char* name, const std::string& where,
                 std::optional<double> fallback) {
    const auto value = lf_optionalNumber(object, name, where);
    if (value)
        return *value;
    if (!fallback)
        lf_bad(where, name, "a number");
    return *fallback;
}

// A number kept as a whole number of type Whole; one the type cannot hold is
// refused, not cut into some other value.
template <typename Whole>
Whole lf_whole(double value, const std::string& where, const char* name) {
    // The minimum is a power of two and exact as a double, while the maximum of a 64-bit type is
    // not, so the upper bound is written as -low, exclusive. For int32 that accepts values below
    // 2147483648. Whole must be a signed type, since a minimum of 0 would leave an empty range.
    constexpr double low = static_cast<double>(std::numeric_limits<Whole>::min());
    // Written as a negated "in range" so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(value >= low && value < -low))
        lf_bad(where, name,
               fmt::format("a number from {} to {}", std::numeric_limits<Whole>::min(),
                           std::numeric_limits<Whole>::max())
                   .c_str());
    // The fraction is dropped towards zero: 2.9 becomes 2. The check above must come first, as
    // converting a double the type cannot hold is undefined behaviour.
    return static_cast<Whole>(value);
}

// Returns a reference into the document, or to the static empty array when the member is missing
// or null, so callers can loop without a special case. The document has to stay alive while the
// reference is used.
const json& lf_array(const json& object, const char* name, const std::string& where) {
    static const json empty = json::array();
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return empty;
    if (!it->is_array())
        lf_bad(where, name, "an array");
    return *it;
}

void lf_checkPosition(double lat, double lon, const std::string& where) {
    if (!(lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0))
        throw std::runtime_error(fmt::format("{}: position {},{} out of range", where, lat, lon));
}

// "time" in seconds since 1970, or "t" in seconds after the clock's start.
double lf_time(const json& object, const std::string& where, double start) {
    // "time" wins when both are given. With neither, the error names "t", because that is the
    // member read as required.
    if (const auto time = lf_optionalNumber(object, "time", where))
        return *time;
    return start + lf_number(object, "t", where, std::nullopt);
}

ServiceKey lf_key(const json& object, const std::string& where) {
    ServiceKey key;
    key.license = lf_text(object, "license", where);
    if (key.license.empty())
        lf_bad(where, "license", "a non-empty text");
    key.type = lf_whole<int>(lf_number(object, "type", where, 1.0), where, "type");
    // Key expiry runs on the wall clock, not on the scenario's clock, so a key stays valid while a
    // track of an old date is replayed. A negative daysLeft makes an expired key: -1 puts the
    // expiry half a day in the past.
    const double wall = lf_wallNow();
    if (const auto expiry = lf_optionalNumber(object, "expiry", where))
        key.expiry = lf_whole<std::int64_t>(*expiry, where, "expiry");
    else
        // Half a day more, so that whole days left come out as given.
        key.expiry = lf_whole<std::int64_t>(
            wall + lf_number(object, "daysLeft", where, 365.0) * 86400.0 + 43200.0, where, "daysLeft");
    const auto single = object.find("singleSession");
    key.singleSession = single != object.end() && single->is_boolean() && single->get<bool>();
    return key;
}

TrackPoint lf_point(const json& object, const std::string& where, double start) {
    TrackPoint point;
    point.time = lf_time(object, where, start);
    point.lat = lf_number(object, "lat", where, std::nullopt);
    point.lon = lf_number(object, "lon", where, std::nullopt);
    lf_checkPosition(point.lat, point.lon, where);
    // Optional numbers stay unset rather than becoming 0, so that lf_mix and the code that serves
    // them can tell an unknown value from a real zero.
    point.altitude = lf_optionalNumber(object, "alt", where);
    point.geoAltitude = lf_optionalNumber(object, "geoAlt", where);
    point.groundSpeed = lf_optionalNumber(object, "gs", where);
    point.track = lf_optionalNumber(object, "track", where);
    point.verticalRate = lf_optionalNumber(object, "vs", where);
    point.heading = lf_optionalNumber(object, "heading", where);
    point.roll = lf_optionalNumber(object, "roll", where);
    point.tas = lf_optionalNumber(object, "tas", where);
    const auto ground = object.find("ground");
    point.onGround = ground != object.end() && ground->is_boolean() && ground->get<bool>();
    return point;
}

std::string lf_lowerHex(std::string hex) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char outside ASCII can have.
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return hex;
}

bool lf_flag(const json& object, const char* name, const std::string& where, bool fallback) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        lf_bad(where, name, "true or false");
    return it->get<bool>();
}

Flight lf_flight(const json& object, const std::string& where, double start, bool interpolate) {
    Flight flight;
    // The document's own "interpolate" arrives here as the fallback, so a flight's setting
    // overrides it.
    flight.interpolate = lf_flag(object, "interpolate", where, interpolate);
    flight.hex = lf_lowerHex(lf_text(object, "hex", where));
    if (flight.hex.empty())
        lf_bad(where, "hex", "a non-empty text");
    flight.type = lf_text(object, "type", where);
    flight.registration = lf_text(object, "registration", where);
    flight.callsign = lf_text(object, "callsign", where);
    flight.origin = lf_text(object, "origin", where);
    flight.destination = lf_text(object, "destination", where);
    flight.category = lf_text(object, "category", where, "A3");
    flight.source = lf_text(object, "source", where, "adsb_icao");
    flight.mark = lf_text(object, "mark", where);
    const json& points = lf_array(object, "points", where);
    for (std::size_t i = 0; i < points.size(); ++i)
        flight.points.push_back(lf_point(points[i], fmt::format("{}.points[{}]", where, i), start));
    // gf_flightAt searches the points by bisection and relies on this order. The sort is stable,
    // so points with equal times keep their order in the document, and at that time the one listed
    // last is reported.
    std::stable_sort(flight.points.begin(), flight.points.end(),
                     [](const TrackPoint& a, const TrackPoint& b) { return a.time < b.time; });
    return flight;
}

ParkedAircraft lf_parked(const json& object, const std::string& where, double start) {
    ParkedAircraft aircraft;
    aircraft.hex = lf_lowerHex(lf_text(object, "hex", where));
    if (aircraft.hex.empty())
        lf_bad(where, "hex", "a non-empty text");
    aircraft.lat = lf_number(object, "lat", where, std::nullopt);
    aircraft.lon = lf_number(object, "lon", where, std::nullopt);
    lf_checkPosition(aircraft.lat, aircraft.lon, where);
    aircraft.stand = lf_text(object, "stand", where);
    aircraft.type = lf_text(object, "type", where);
    aircraft.registration = lf_text(object, "registration", where);
    aircraft.callsign = lf_text(object, "callsign", where);
    aircraft.time = lf_time(object, where, start);
    return aircraft;
}

double lf_mix(double a, double b, double f) {
    return a + (b - a) * f;
}

// With one side unset there is nothing to interpolate, so the nearer point decides: from 1000 to
// unset gives 1000 at f = 0.25 and unset at f = 0.75. The middle, f = 0.5, belongs to b.
std::optional<double> lf_mix(const std::optional<double>& a, const std::optional<double>& b, double f) {
    if (a && b)
        return lf_mix(*a, *b, f);
    return f < 0.5 ? a : b;
}

// Angles in degrees the short way round, in 0..360.
std::optional<double> lf_mixAngle(const std::optional<double>& a, const std::optional<double>& b, double f) {
    if (!a || !b)
        return f < 0.5 ? a : b;
    // remainder folds the difference into -180..180. From 350 to 10 it is -340, folded to 20, so f
    // = 0.75 gives 365 and, after fmod, 5. From 10 to 350 the turn is -20, and f = 0.75 gives -5,
    // which the last step lifts to 355.
    const double turn = std::remainder(*b - *a, 360.0);
    double angle = std::fmod(*a + turn * f, 360.0);
    return angle < 0.0 ? angle + 360.0 : angle;
}

TrackPoint lf_between(const TrackPoint& a, const TrackPoint& b, double time) {
    // The guard avoids dividing by zero for two points with the same time; a is then used as it
    // stands.
    const double f = b.time > a.time ? (time - a.time) / (b.time - a.time) : 0.0;
    TrackPoint point;
    point.time = time;
    point.lat = lf_mix(a.lat, b.lat, f);
    // Longitudes the short way round too, across the antimeridian.
    point.lon = std::remainder(a.lon + std::remainder(b.lon - a.lon, 360.0) * f, 360.0);
    point.altitude = lf_mix(a.altitude, b.altitude, f);
    point.geoAltitude = lf_mix(a.geoAltitude, b.geoAltitude, f);
    point.groundSpeed = lf_mix(a.groundSpeed, b.groundSpeed, f);
    point.track = lf_mixAngle(a.track, b.track, f);
    point.verticalRate = lf_mix(a.verticalRate, b.verticalRate, f);
    point.heading = lf_mixAngle(a.heading, b.heading, f);
    point.roll = lf_mix(a.roll, b.roll, f);
    point.tas = lf_mix(a.tas, b.tas, f);
    point.onGround = f < 0.5 ? a.onGround : b.onGround;
    return point;
}

} // namespace

bool Box::contains(double lat, double lon) const {
    if (lat > top || lat < bottom)
        return false;
    // The edges belong to the box. With left 170 and right -170 the second form applies: 175 and
    // -175 are inside, 0 is not.
    return left <= right ? (lon >= left && lon <= right) : (lon >= left || lon <= right);
}

Scenario Scenario::fromJson(const json& document, const std::string& source) {
    if (!document.is_object())
        throw std::runtime_error(source + ": a JSON object expected");
    Scenario scenario;
    const std::string where = source;
    if (const auto clock = document.find("clock"); clock != document.end() && clock->is_object()) {
        scenario.clockStart = lf_number(*clock, "start", where + ".clock", 0.0);
        scenario.clockRate = lf_number(*clock, "rate", where + ".clock", 1.0);
    }
    // A start of 0, whether given or left out, means the wall clock. This has to be settled before
    // flights and parked aircraft are read, since their "t" values are added to it.
    if (scenario.clockStart == 0.0)
        scenario.clockStart = lf_wallNow();
    scenario.rrl = lf_whole<std::int32_t>(lf_number(document, "rrl", where, 2000.0), where, "rrl");
    scenario.wrrl = lf_whole<std::int32_t>(lf_number(document, "wrrl", where, 2000.0), where, "wrrl");
    scenario.server = lf_text(document, "server", where, "emulator");
    scenario.staleSeconds = lf_number(document, "staleSeconds", where, 30.0);
    const double start = scenario.clockStart;
    const bool interpolate = lf_flag(document, "interpolate", where, true);
    const json& keys = lf_array(document, "keys", where);
    for (std::size_t i = 0; i < keys.size(); ++i)
        scenario.keys.push_back(lf_key(keys[i], fmt::format("{}.keys[{}]", where, i)));
    const json& stations = lf_array(document, "stations", where);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const std::string at = fmt::format("{}.stations[{}]", where, i);
        WeatherStation station;
        station.icao = lf_text(stations[i], "icao", at);
        station.lat = lf_number(stations[i], "lat", at, std::nullopt);
        station.lon = lf_number(stations[i], "lon", at, std::nullopt);
        lf_checkPosition(station.lat, station.lon, at);
        // Kept as raw JSON without a type check, so a scenario can serve odd values. Unlike in the
        // other readers, an explicit null is kept as null; 1013 stands in just for a missing
        // member.
        station.qnh = stations[i].value("qnh", json(1013));
        scenario.stations.push_back(std::move(station));
    }
    const json& flights = lf_array(document, "flights", where);
    for (std::size_t i = 0; i < flights.size(); ++i)
        scenario.flights.push_back(
            lf_flight(flights[i], fmt::format("{}.flights[{}]", where, i), start, interpolate));
    const json& parked = lf_array(document, "parked", where);
    for (std::size_t i = 0; i < parked.size(); ++i)
        scenario.parked.push_back(lf_parked(parked[i], fmt::format("{}.parked[{}]", where, i), start));
    const json& faults = lf_array(document, "faults", where);
    for (std::size_t i = 0; i < faults.size(); ++i) {
        if (!faults[i].is_string())
            throw std::runtime_error(fmt::format("{}.faults[{}]: a fault rule text expected", where, i));
        scenario.faults.push_back(faults[i].get<std::string>());
    }
    return scenario;
}

Scenario Scenario::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open scenario " + path);
    std::ostringstream text;
    text << in.rdbuf();
    json document;
    try {
        document = json::parse(text.str());
    } catch (const json::exception& e) {
        // Parse errors are turned into std::runtime_error with the path in front, the type the
        // readers throw too, so a caller needs one handler for both.
        throw std::runtime_error(fmt::format("{}: {}", path, e.what()));
    }
    return fromJson(document, path);
}

double Scenario::now() const {
    // The steady clock keeps scenario time from jumping when the system time is set. With start
    // 1000 and rate 2, five seconds after loading it is 1010.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_loaded).count();
    return clockStart + clockRate * elapsed;
}

const ServiceKey* Scenario::findKey(const std::string& license) const {
    for (const auto& key : keys)
        if (key.license == license)
            return &key;
    return nullptr;
}

// A linear scan in which a tie keeps the station listed first. Without stations the distance is
// set to 0, so callers must test the returned pointer and not the distance.
const WeatherStation* Scenario::nearestStation(double lat, double lon, double* distanceNm) const {
    const WeatherStation* nearest = nullptr;
    double best = 0.0;
    for (const auto& station : stations) {
        const double d = gf_emulatorDistanceNm(lat, lon, station.lat, station.lon);
        if (!nearest || d < best) {
            nearest = &station;
            best = d;
        }
    }
    if (distanceNm)
        *distanceNm = best;
    return nearest;
}

const WeatherStation* Scenario::findStation(const std::string& icao) const {
    for (const auto& station : stations)
        if (!icao.empty() && station.icao == icao)
            return &station;
    return nullptr;
}

std::vector<FlightState> Scenario::flightsAt(double time, const Box& box) const {
    std::vector<FlightState> states;
    for (const auto& flight : flights) {
        auto state = gf_flightAt(flight, time, staleSeconds);
        // The box is tested against the position at the asked time, so an interpolated flight can
        // be inside although none of its recorded points is.
        if (state && box.contains(state->point.lat, state->point.lon))
            states.push_back(*state);
    }
    return states;
}

std::vector<const ParkedAircraft*> Scenario::parkedAt(double time, const Box& box) const {
    std::vector<const ParkedAircraft*> found;
    for (const auto& aircraft : parked)
        if (aircraft.time <= time && box.contains(aircraft.lat, aircraft.lon))
            found.push_back(&aircraft);
    return found;
}

std::optional<FlightState> gf_flightAt(const Flight& flight, double time, double staleSeconds) {
    const auto& points = flight.points;
    if (points.empty() || time < points.front().time)
        return std::nullopt;
    // Taking the last point and everything after it here means the search below finds a later
    // point. With the last point at 100 and staleSeconds 30, time 130 still gets that point and
    // 131 gets nothing.
    if (time >= points.back().time) {
        if (time > points.back().time + staleSeconds)
            return std::nullopt;
        return FlightState{&flight, points.back()};
    }
    // next is the first point later than time. The checks above rule out both begin and end, so
    // next - 1 and *next are valid, and next - 1 is the latest point already due.
    const auto next = std::upper_bound(points.begin(), points.end(), time,
                                       [](double t, const TrackPoint& p) { return t < p.time; });
    if (!flight.interpolate)
        return FlightState{&flight, *(next - 1)};
    return FlightState{&flight, lf_between(*(next - 1), *next, time)};
}

double gf_emulatorDistanceNm(double lat1, double lon1, double lat2, double lon2) {
    const double rad = kPi / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    // The haversine term. dLon needs no folding at the antimeridian, because the squared sine
    // repeats every 360 degrees: -358 gives the same as 2. Rounding can carry h slightly past 1
    // for opposite points, hence the clamp.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) * (10800.0 / kPi);
}

} // namespace emu

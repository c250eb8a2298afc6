// Seeds of the traffic service's answers and of the scenario files. The real
// ones come from a recorded ADS-B trace (a Boeing 737-900 over one day, with
// taxiing at Minneapolis): replayed as the service emulator's scenario, the
// emulator's own answers to the program's requests are the answer seeds, and
// the trace also drives the embedded simulator's user aircraft.
#include "seeds/seeds.h"
#include "support/service_server.h"
#include "traffic_client/rt_request.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace seeds {

namespace {

using nlohmann::json;

// Ways into the service answer target.
enum Way : char {
    // The value goes in front of the answer as the seed's first byte, so the numbers must agree
    // with those the target reads.
    LOGIN = 0,
    METAR = 1,
    WEATHER = 2,
    BUFFERED = 3,
    ENTRIES = 4,
    SLICES = 5,
    PARKED = 6,
    PARKED_ENTRIES = 7
};

// Relative to the real-data folder, as realFile expects it.
constexpr const char* kTrace = "adsb/trace_full_ac671b.json";

// One point of the trace. The members of type json pass the trace's values on unchanged, so a null
// there stays null in the scenario.
struct TracePoint {
    double time, lat, lon;
    json altitude; // feet, or null on the ground
    json groundSpeed, track, verticalRate;
    bool ground;
};

// Turns the trace's rows, which are arrays read by position, into points. Row times are offsets
// from the trace's timestamp: with a timestamp of 1000, an offset of 12.5 becomes 1012.5.
std::vector<TracePoint> lf_readTrace(const json& trace) {
    std::vector<TracePoint> points;
    const double start = trace.at("timestamp").get<double>();
    for (const json& p : trace.at("trace")) {
        // The altitude column holds a text instead of a number while the aircraft is on the
        // ground. That text becomes null, and the ground flag keeps the information.
        const bool ground = p[3].is_string();
        points.push_back(TracePoint{start + p[0].get<double>(), p[1].get<double>(), p[2].get<double>(),
                                    ground ? json() : p[3], p[4], p[5], p[7], ground});
    }
    return points;
}

// The trace as the emulator's scenario, its clock stopped at the first time
// the aircraft taxies; the ground points of the day become parked aircraft.
json lf_emulatorScenario(const json& trace, const std::vector<TracePoint>& points, double now) {
    // The aircraft's identity comes from the trace; callsign, route and category are fixed.
    json flight = {{"hex", trace.at("icao")}, {"type", trace.at("t")}, {"registration", trace.at("r")},
                   {"callsign", "DAL1812"},   {"origin", "MMUN"},      {"destination", "KMSP"},
                   {"category", "A3"},        {"source", "adsb_icao"}, {"points", json::array()}};
    json parked = json::array();
    // Counts ground points only, since the increment below is skipped for points in the air.
    int stand = 0;
    for (const TracePoint& p : points) {
        // Every point goes into the flight, ground points included, so the same point can also
        // become a parked aircraft.
        flight["points"].push_back({{"time", p.time},
                                    {"lat", p.lat},
                                    {"lon", p.lon},
                                    {"alt", p.altitude},
                                    {"gs", p.groundSpeed},
                                    {"track", p.track},
                                    {"vs", p.verticalRate},
                                    {"ground", p.ground}});
        // Takes the 1st, 41st, 81st ground point and so on, which thins out the many points of one
        // taxi run. For the 41st the values are hex a00029, stand G2, type A320, registration
        // N801DN and callsign DAL1041; the type alternates, with B739 for the 1st and 81st.
        if (p.ground && ++stand % 40 == 1)
            parked.push_back({{"hex", fmt::format("a{:05x}", stand)},
                              {"lat", p.lat},
                              {"lon", p.lon},
                              {"stand", fmt::format("G{}", stand / 40 + 1)},
                              {"type", stand % 80 == 1 ? "B739" : "A320"},
                              {"registration", fmt::format("N{}DN", 800 + stand / 40)},
                              {"callsign", fmt::format("DAL{}", 1000 + stand)},
                              {"time", p.time}});
    }
    // Rate 0 holds the clock at now, so answers do not depend on how long the requests take. The
    // license must be the one lf_askEmulator logs in with. One station gives its pressure as a
    // number and the other as a text, so both forms occur.
    return {{"clock", {{"start", now}, {"rate", 0}}},
            {"rrl", 2000},
            {"wrrl", 2000},
            {"server", "seed emulator"},
            {"staleSeconds", 120},
            {"keys", {{{"license", "SEED-KEY-0123456789"}, {"type", 2}, {"daysLeft", 30}}}},
            {"stations",
             {{{"icao", "KMSP"}, {"lat", 44.8848}, {"lon", -93.2223}, {"qnh", 1013}},
              {{"icao", "KDEN"}, {"lat", 39.8617}, {"lon", -104.6731}, {"qnh", "2992"}}}},
            {"flights", {flight}},
            {"parked", parked}};
}

// The emulator's answer to one request, as the program's request frame
// receives it.
std::string lf_ask(const std::string& path, const std::string& body) {
    // An error is printed and whatever answer arrived is still returned. The caller's JSON parsing
    // then throws if that answer is not JSON.
    CurlHandle handle;
    std::string answer, error;
    gf_postRtRequest(handle, path, body, answer, error);
    if (!error.empty())
        std::cout << path << ": " << error << "\n";
    return answer;
}

// Every answer the readers take, for the aircraft's position at the clock.
void lf_askEmulator(SeedFolder& seeds, const json& scenario, const TracePoint& at) {
    // The server lives until this function returns, so it covers all the requests below, and each
    // call works with a fresh one for its own scenario.
    test::ServiceServer server(scenario);
    // Must come first: the later requests carry the GUID from this answer.
    const std::string login = lf_ask("/v4/auth", "license=SEED-KEY-0123456789&software=ORVL_10.7.1");
    seeds.add(LOGIN, "login.json", login);
    const std::string guid = json::parse(login).value("GUID", "");
    const std::string place = fmt::format("GUID={}&toffset=0&lat={:.4f}&lon={:.4f}", guid, at.lat, at.lon);
    seeds.add(METAR, "nearestmetar.json", lf_ask("/v4/nearestmetar", place));
    seeds.add(WEATHER, "weather.json", lf_ask("/v4/weather", place + "&querytype=locwx&alt=0&airports=KMSP"));
    // A box around the aircraft, 0.5 degrees to the north and south and 0.7 to the east and west.
    // For latitude 44.88 and longitude -93.22 it runs from 44.38 to 45.38 and from -93.92 to
    // -92.52.
    const std::string box = fmt::format("GUID={}&top={:.2f}&bottom={:.2f}&left={:.2f}&right={:.2f}&toffset=0",
                                        guid, at.lat + 0.5, at.lat - 0.5, at.lon - 0.7, at.lon + 0.7);
    const std::string live = lf_ask("/v4/traffic", box + "&querytype=locationtraffic");
    const std::string buffered =
        lf_ask("/v4/traffic", box + "&querytype=locationtraffic&buffercount=5&buffertime=6");
    const std::string parked = lf_ask("/v4/traffic", box + "&querytype=parkedtraffic");
    // The same buffered answer serves two ways in, the next line being the second.
    seeds.add(BUFFERED, "buffered.json", buffered);
    seeds.add(SLICES, "slices.json", buffered);
    seeds.add(PARKED, "parked.json", parked);
    // Iterating over a JSON object gives its values without the keys, so {"a":[1],"b":[2]} becomes
    // [[1],[2]]. An answer without data leaves an empty array.
    json entries = json::array();
    for (const json& entry : json::parse(live).value("data", json::object()))
        entries.push_back(entry);
    seeds.add(ENTRIES, "entries.json", entries.dump());
    // The parked entries, by contrast, keep their keys: the data object is written as it is,
    // without the answer around it.
    seeds.add(PARKED_ENTRIES, "parked_entries.json",
              json::parse(parked).value("data", json::object()).dump());
}

// Answers the real service may give that the emulator does not make up.
void lf_handMadeAnswers(SeedFolder& seeds) {
    // Each row pairs a way with a raw text; neighbouring literals join into one answer. Besides
    // plain answers and refusals there are wrong types, missing fields and extreme numbers:
    // -9223372036854775808 is the lowest signed 64-bit value, 18446744073709551615 the highest
    // unsigned one, and 1e300 is beyond any integer type. The QNH rows vary the unit and the JSON
    // type of the same field.
    const std::pair<Way, const char*> answers[] = {
        {LOGIN, R"({"status":200,"GUID":"a1b2","rrl":2000,"wrrl":2000,"type":1,"expiry":1,"server":"rt1"})"},
        {LOGIN, R"({"status":406,"GUID":"a1b2","rrl":50,"wrrl":999999999999})"},
        {LOGIN, R"({"status":404,"message":"License not found"})"},
        {LOGIN, R"({"status":405})"},
        {LOGIN, R"({"status":500,"message":"No DB"})"},
        {LOGIN, R"({"status":200})"},
        {LOGIN, R"({"status":"200","GUID":17,"type":2.5,"expiry":-9223372036854775808})"},
        {METAR, R"({"status":200,"data":[{"ICAO":"EHAM","Dist":1.2,"METAR":"EHAM 121225Z 24012KT"}]})"},
        {METAR, R"({"status":200,"data":[]})"},
        {METAR, R"({"status":200,"data":[{}]})"},
        {METAR, R"({"status":200,"data":{"ICAO":"EHAM"}})"},
        {METAR, R"({"status":406,"message":"slow down"})"},
        {WEATHER, R"({"status":200,"wrrl":2000,"data":{"QNH":1021,"ICAO":"EHAM"}})"},
        {WEATHER, R"({"status":200,"data":{"QNH":29.92}})"},
        {WEATHER, R"({"status":200,"data":{"QNH":"1013 hPa"}})"},
        {WEATHER, R"({"status":200,"data":{"QNH":2992}})"},
        {WEATHER, R"({"status":200,"data":{"QNH":null}})"},
        {WEATHER, R"({"status":200,"data":{"QNH":18446744073709551615}})"},
        {WEATHER, R"({"status":200,"data":[1013]})"},
        {WEATHER, R"({"status":500,"message":"no weather"})"},
        {BUFFERED, R"({"status":200,"rrl":2000,"data":{"buffer_0":{},"buffer_4":null}})"},
        {BUFFERED, R"({"status":200,"data":{"buffer_2":[1,2]}})"},
        {BUFFERED, R"({"status":406,"message":"slow down"})"},
        {ENTRIES,
         R"([["4840d6",52.35,4.8,90.0,5000,250.0,"1000","","B738","PH-BXA",1718000000.5,"EHAM","LEBL",)"
         R"("KLM1234",0,-500,"","adsb_icao",5100,-1,300.0,-1.0,-1.0,2.5,88.0,89.0,null,null,"A3"]])"},
        {ENTRIES, R"([["4840d7",52.31,4.76,0,0,0,"","F","GRND","",1718000000.0],["2710",1,2],"x",[]])"},
        {ENTRIES, R"({"4840d8":["4840d8",52.309,4.764,0,null,3,"","","B744","TOW 1",1718000000.0,"","",)"
                  R"("TOW 1",1,0,"","adsb_icao",null,-1,-1,-1,-1,-1,361,0,null,null,"C1"]})"},
        {SLICES, R"({"data":{"buffer_0":{"4840d6":["4840d6",52.35,4.8]},"buffer_1":{"x":1}}})"},
        {PARKED,
         R"({"status":200,"data":{"4840d7":[52.305,4.76,"D4","B747","PH-BFA",1718019600.0,"KLM685"]}})"},
        {PARKED, R"({"status":403,"message":"no data for this license"})"},
        {PARKED_ENTRIES, R"({"4840d7":[52.305,4.76,"D4","B747","PH-BFA",1e300,"KLM685"],"2710":[1,2],)"
                         R"("4840d9":[52.306,4.761,"D5","A388","D-AIPX",1718019600,".DLH4"]})"}};
    // Runs on across all ways, so the number in the name is the row's place in the whole table,
    // not within its way.
    int number = 0;
    for (const auto& [way, answer] : answers)
        seeds.add(way, fmt::format("hand{}.json", ++number), answer);
}

// Gives nothing when the real-data file is absent, which realFile has already reported. A file
// that is there but is not JSON throws.
std::optional<json> lf_trace() {
    const auto text = realFile(kTrace);
    if (!text)
        return std::nullopt;
    return json::parse(*text);
}

// The index of the trace's first ground point (taxiing in after the first
// landing).
std::size_t lf_firstGround(const std::vector<TracePoint>& points) {
    // Points are in trace order, so the first match is the earliest. Without any ground point the
    // result is 0, the start of the trace.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].ground)
            return i;
    return 0;
}

} // namespace

void serviceAnswers(SeedFolder& seeds) {
    // Comes before the trace is looked for, so these seeds are written even without the real data.
    lf_handMadeAnswers(seeds);
    const auto trace = lf_trace();
    if (!trace)
        return;
    const std::vector<TracePoint> points = lf_readTrace(*trace);
    // A few points after the first ground point, so the aircraft is already under way on the
    // ground.
    const TracePoint& taxi = points[lf_firstGround(points) + 5];
    // The clock and the position come from the same point, so the requests ask about the place
    // where the flight is at that moment.
    lf_askEmulator(seeds, lf_emulatorScenario(*trace, points, taxi.time), taxi);
    // A second round at another time of the day. Its seeds have the same names as the first
    // round's and are told apart by their numbers.
    const TracePoint& cruise = points[50];
    lf_askEmulator(seeds, lf_emulatorScenario(*trace, points, cruise.time), cruise);
}

void scenarios(SeedFolder& seeds) {
    constexpr char simulator = 0, emulator = 1;
    // A project file, so a missing one stops the run instead of being left out.
    seeds.add(simulator, "example.json", projectFile("tests/data/simconnect/example_scenario.json"));
    seeds.add(simulator, "empty.json", "{}");
    seeds.add(simulator, "demo.json",
              R"({ "simulator": 2024, "ground_elevation_ft": -11, "packages": "packages",
  "running": true, "user": { "title": "Cessna Skyhawk Asobo", "atc_model": "C172", "atc_id": "PH-DEM",
  "lat": 52.3105, "lon": 4.7683, "heading_deg": 240, "on_ground": true },
  "snapshot": { "path": "world.json", "interval_s": 1 },
  "script": [ { "at": 1, "flight_load": { "file": "x.FLT", "user": { "lat": 1, "lon": 2 } } },
              { "at": 2, "refuse_open": 1 }, { "at": 3, "exception": 7 }, { "at": 4, "quit": true } ] })");
    // Written with an indent of one space, while trace.json for the emulator below is compact.
    seeds.add(emulator, "service.json", test::serviceScenario().dump(1));
    // Without the trace, the seeds added so far remain and the rest is skipped.
    const auto trace = lf_trace();
    if (!trace)
        return;
    const std::vector<TracePoint> points = lf_readTrace(*trace);
    const std::size_t first = lf_firstGround(points);
    seeds.add(emulator, "trace.json", lf_emulatorScenario(*trace, points, points[first].time).dump());

    // The simulator's user aircraft taxies along the recorded ground track:
    // a teleport each half second of simulator time.
    json script = json::array();
    // Takes every fourth point after the first ground point, up to nine, and stops early when the
    // trace ends. With the first ground point at index 100, round 3 uses point 112 at 1.5 seconds.
    for (std::size_t i = 1; i <= 9 && first + i * 4 < points.size(); ++i) {
        const TracePoint& p = points[first + i * 4];
        // The recorded track can be null, and the heading is then 0, so that the script always
        // holds a number.
        script.push_back({{"at", 0.5 * static_cast<double>(i)},
                          {"teleport",
                           {{"lat", p.lat},
                            {"lon", p.lon},
                            {"on_ground", p.ground},
                            {"heading_deg", p.track.is_number() ? p.track : json(0)}}}});
    }
    // Steps carry their own time; this one shares 2.0 seconds with the fourth teleport and is
    // listed after all of them.
    script.push_back({{"at", 2.0}, {"move", {{"ground_speed_kt", 12}, {"heading_deg", 120}}}});
    // The user aircraft starts at the first ground point itself, which is why the teleports above
    // begin with round 1 and not 0.
    const TracePoint& start = points[first];
    const json user = {{"title", "Boeing 737-900 Delta"},
                       {"atc_model", trace->at("t")},
                       {"atc_id", trace->at("r")},
                       {"lat", start.lat},
                       {"lon", start.lon},
                       {"on_ground", true},
                       {"heading_deg", 120},
                       {"zulu", "2025-02-05T01:12:00Z"}};
    seeds.add(
        simulator, "trace.json",
        json{{"simulator", 2020}, {"ground_elevation_ft", 841}, {"user", user}, {"script", script}}.dump(1));
}

} // namespace seeds

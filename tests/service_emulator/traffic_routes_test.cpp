/*
 * Runs the emulated traffic service on a scenario with a frozen clock, so that positions, report
 * times and statuses can be worked out beforehand. The usual path is a login that yields an id,
 * then form requests with that id, whose JSON answers are compared with the scenario. Failures are
 * brought about by fault rules, and a whole scenario can be replaced while the emulator runs. The
 * later tests need no server: they check that bad scenarios are refused by naming the member, and
 * how a flight's position follows from its points.
 */
#include "service_emulator/control_routes.h"
#include "service_emulator/traffic_routes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <httplib.h>
#include <memory>

namespace {

using nlohmann::json;

// Must equal the clock start in the scenario below, because the expected times are counted from
// it.
constexpr double kStart = 1718000000.0;
// Latitude 52.0 to 52.5 and longitude 4.5 to 5.0, ready to be put into a form.
const char* const kBox = "top=52.5&bottom=52.0&left=4.5&right=5.0";

// A frozen clock at kStart; one flight crossing the box, one outside it, one
// that appears 10 s before the start; two parked aircraft, one reported only
// after the start.
json lf_scenario() {
    // Each t is in seconds from the clock's start, and rate 0 keeps the time there however long a
    // test takes. The start lies halfway between the first flight's points at -60 and 60, so its
    // expected values are plain averages: longitude 4.8, altitude 4000, speed 210. Changing a
    // point changes the numbers in several tests.
    return json::parse(R"({
        "clock": {"start": 1718000000.0, "rate": 0},
        "rrl": 1500,
        "keys": [{"license": "PRO", "type": 2}, {"license": "STD", "type": 1}],
        "flights": [
            {"hex": "4840D6", "type": "B738", "registration": "PH-BXA", "callsign": "KLM1234",
             "origin": "EHAM", "destination": "LEBL",
             "points": [
                {"t": -60, "lat": 52.3, "lon": 4.7, "alt": 3000, "gs": 200, "track": 80, "heading": 350},
                {"t": 60, "lat": 52.3, "lon": 4.9, "alt": 5000, "gs": 220, "track": 100, "heading": 10}]},
            {"hex": "3c6444",
             "points": [{"t": -100, "lat": 48.0, "lon": 11.0}, {"t": 100, "lat": 48.1, "lon": 11.0}]},
            {"hex": "abc123", "callsign": "LATE1",
             "points": [{"t": -10, "lat": 52.2, "lon": 4.6, "alt": 0, "gs": 10, "ground": true}]}],
        "parked": [
            {"hex": "4840d7", "lat": 52.31, "lon": 4.76, "stand": "D4", "type": "B744",
             "registration": "PH-BFA", "callsign": "KLM685", "t": -3600},
            {"hex": "4840d8", "lat": 52.31, "lon": 4.77, "stand": "D6", "t": 100}]
    })");
}

// The emulator owns the routes, and m_routes only points at them so that tests can look at
// sessions and recorded requests. The client is declared last and is therefore destroyed before
// the emulator.
class TrafficRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto routes =
            std::make_unique<emu::TrafficRoutes>(m_emulator, emu::Scenario::fromJson(lf_scenario()));
        // The pointer has to be taken before the move, which leaves routes empty.
        m_routes = routes.get();
        m_emulator.add(std::move(routes));
        m_emulator.add(std::make_unique<emu::ControlRoutes>(m_emulator));
        m_emulator.start();
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_emulator.port());
    }

    // POSTs a form; the answer's body (empty when the connection failed).
    std::string post(const std::string& path, const std::string& form) {
        const auto result = m_client->Post(path, form, "application/x-www-form-urlencoded");
        return result ? result->body : std::string();
    }
    // An empty or broken body makes parse throw, so a failed connection ends the test here instead
    // of giving an empty answer.
    json postJson(const std::string& path, const std::string& form) { return json::parse(post(path, form)); }
    // Returns the session id that the other requests need, or an empty string when the answer has
    // none, as for an unknown license.
    std::string login(const char* key = "PRO") {
        const json answer = postJson("/v4/auth", std::string("license=") + key + "&software=ORVL_10.7.1");
        return answer.value("GUID", "");
    }
    // Puts the id and the box in front of the fields that differ from test to test.
    std::string trafficForm(const std::string& guid, const std::string& rest) {
        return "GUID=" + guid + "&" + kBox + "&" + rest;
    }

    // Declared before the client and the borrowed pointer, so it outlives both.
    emu::Emulator m_emulator;
    emu::TrafficRoutes* m_routes = nullptr;
    std::unique_ptr<httplib::Client> m_client;
};

// An entry is an array in which only the position tells what a value means, so the fields are
// checked index by index. A shifted field would make several of these lines fail at once.
TEST_F(TrafficRoutesTest, PlainLocationTrafficHasTheInterpolatedEntries) {
    const std::string guid = login();
    const std::string text = post("/v4/traffic", trafficForm(guid, "querytype=locationtraffic&toffset=0"));
    const json answer = json::parse(text);
    EXPECT_EQ(answer["status"], 200);
    EXPECT_EQ(answer["rrl"], 1500);
    const json& data = answer["data"];
    ASSERT_TRUE(data.is_object());
    // Two of the three flights lie in the box: the one crossing it and the one that appeared 10 s
    // ago.
    EXPECT_EQ(data.size(), 2u) << data.dump(); // not the flight outside the box
    // The scenario writes 4840D6 in capitals, while the answer uses small letters both as the key
    // and in the entry.
    const json& entry = data.at("4840d6");
    ASSERT_TRUE(entry.is_array());
    // Indexes up to 28 are read below, and a constant JSON array does not check its bounds.
    ASSERT_GE(entry.size(), 29u);
    EXPECT_EQ(entry[0], "4840d6");
    EXPECT_TRUE(entry[1].is_number_float());
    EXPECT_DOUBLE_EQ(entry[1].get<double>(), 52.3);
    EXPECT_NEAR(entry[2].get<double>(), 4.8, 1e-9);
    // 3 is the track and 25 the heading. They differ on purpose in the scenario, so mixing them up
    // would show: 90 against 0.
    EXPECT_NEAR(entry[3].get<double>(), 90.0, 1e-9); // track halfway from 80 to 100
    EXPECT_EQ(entry[4], 4000);
    EXPECT_NEAR(entry[5].get<double>(), 210.0, 1e-9);
    EXPECT_EQ(entry[8], "B738");
    EXPECT_EQ(entry[9], "PH-BXA");
    EXPECT_TRUE(entry[10].is_number_float());
    // The time is that of the computed position, not of the last waypoint passed, which would be
    // 60 s earlier.
    EXPECT_EQ(entry[10].get<double>(), kStart);
    EXPECT_EQ(entry[11], "EHAM");
    EXPECT_EQ(entry[12], "LEBL");
    EXPECT_EQ(entry[13], "KLM1234");
    EXPECT_EQ(entry[17], "adsb_icao");
    EXPECT_NEAR(entry[25].get<double>(), 0.0, 1e-9); // heading 350 to 10 the short way round
    EXPECT_EQ(entry[28], "A3");
    // Positions and time stamps keep a fraction in the text itself.
    EXPECT_NE(text.find("52.3,"), std::string::npos);
    // The parsed value could not show this: a time written as 1718000000 would compare equal but
    // lack the fraction.
    EXPECT_NE(text.find("1718000000.0"), std::string::npos);
    // The late flight stands still after its single point, on the ground.
    EXPECT_EQ(data.at("abc123")[14], 1);
    EXPECT_EQ(data.at("abc123")[13], "LATE1");
}

// Slice k shows the traffic 6 * k seconds before the start, so buffer_0 is the present and
// buffer_4 lies 24 s back.
TEST_F(TrafficRoutesTest, BufferedLocationTrafficHasFiveSlicesSixSecondsApart) {
    const std::string guid = login();
    const json answer = postJson(
        "/v4/traffic", trafficForm(guid, "querytype=locationtraffic&toffset=0&buffercount=5&buffertime=6"));
    EXPECT_EQ(answer["status"], 200);
    const json& data = answer["data"];
    for (int k = 0; k < 5; ++k) {
        const std::string name = "buffer_" + std::to_string(k);
        ASSERT_TRUE(data.contains(name)) << name;
        const json& entry = data[name].at("4840d6");
        EXPECT_EQ(entry[10].get<double>(), kStart - 6.0 * k) << name;
        // The flight covers 0.2 degrees of longitude in 120 s, which is 0.01 for each slice: 4.80,
        // 4.79, and so on down to 4.76 in buffer_4.
        EXPECT_NEAR(entry[2].get<double>(), 4.8 - 0.2 * (6.0 * k) / 120.0, 1e-9) << name;
    }
    // The late flight appeared 10 s before the start: in buffer_0 and buffer_1 only.
    EXPECT_TRUE(data["buffer_0"].contains("abc123"));
    EXPECT_TRUE(data["buffer_1"].contains("abc123"));
    // This slice is 12 s before the start, 2 s before the late flight's only point, and buffer_1
    // at 6 s is after it.
    EXPECT_FALSE(data["buffer_2"].contains("abc123"));
}

// Parked entries have a layout of their own: the address is only the key, and the array begins
// with the latitude.
TEST_F(TrafficRoutesTest, ParkedTrafficHasStandsAndReportTimes) {
    const std::string guid = login();
    const std::string text = post("/v4/traffic", trafficForm(guid, "querytype=parkedtraffic&toffset=0"));
    const json answer = json::parse(text);
    EXPECT_EQ(answer["status"], 200);
    const json& data = answer["data"];
    // The stand D6 aircraft has t 100, which a clock frozen at 0 never reaches.
    ASSERT_EQ(data.size(), 1u) << data.dump(); // the later report is not out yet
    const json& entry = data.at("4840d7");
    EXPECT_DOUBLE_EQ(entry[0].get<double>(), 52.31);
    EXPECT_DOUBLE_EQ(entry[1].get<double>(), 4.76);
    EXPECT_EQ(entry[2], "D4");
    EXPECT_EQ(entry[3], "B744");
    EXPECT_EQ(entry[4], "PH-BFA");
    EXPECT_TRUE(entry[5].is_number_float());
    // Here the time is that of the report itself, an hour before the start, since a parked
    // aircraft is not moved on to the present.
    EXPECT_EQ(entry[5].get<double>(), kStart - 3600.0);
    EXPECT_EQ(entry[6], "KLM685");
}

// An offset of 1 asks for the traffic one minute back. The key of type 2 gets it, and the key of
// type 1 is refused with 403 but still served at offset 0.
TEST_F(TrafficRoutesTest, HistoryIsForProfessionalKeys) {
    const std::string pro = login("PRO");
    const json past = postJson("/v4/traffic", trafficForm(pro, "querytype=locationtraffic&toffset=1"));
    EXPECT_EQ(past["status"], 200);
    // One minute back is t -60, exactly the first point, so the longitude is 4.7 without any
    // averaging.
    EXPECT_NEAR(past["data"]["4840d6"][2].get<double>(), 4.7, 1e-9); // a minute before the start
    const std::string standard = login("STD");
    EXPECT_EQ(postJson("/v4/traffic", trafficForm(standard, "querytype=locationtraffic&toffset=1"))["status"],
              403);
    EXPECT_EQ(postJson("/v4/traffic", trafficForm(standard, "querytype=locationtraffic&toffset=0"))["status"],
              200);
}

// These statuses are read from the JSON body. Each request is wrong in one way only, so the status
// can be put down to that one field.
TEST_F(TrafficRoutesTest, StatusesOfTheService) {
    EXPECT_EQ(postJson("/v4/auth", "license=NOPE&software=x")["status"], 404);
    const std::string guid = login();
    // The box is complete and valid here, which leaves the unknown id as the only reason for the
    // refusal.
    EXPECT_EQ(postJson("/v4/traffic",
                       "GUID=unknown&querytype=parkedtraffic&top=1&bottom=0&left=0&right=1")["status"],
              401);
    // The id is valid from here on, so a 400 means that the form is at fault: a missing box, an
    // unknown query type or a value that is no number.
    EXPECT_EQ(postJson("/v4/traffic", "GUID=" + guid + "&querytype=parkedtraffic")["status"], 400);
    EXPECT_EQ(postJson("/v4/traffic", trafficForm(guid, "querytype=other"))["status"], 400);
    EXPECT_EQ(postJson("/v4/traffic",
                       "GUID=" + guid + "&querytype=parkedtraffic&top=a&bottom=0&left=0&right=1")["status"],
              400);
    EXPECT_EQ(postJson("/v4/nearestmetar", "GUID=" + guid + "&lat=52&lon=x")["status"], 400);
    // Logging out ends the id.
    EXPECT_EQ(postJson("/v4/deauth", "GUID=" + guid)["status"], 200);
    EXPECT_FALSE(m_routes->hasSession(guid));
    // An id that has been logged out is treated like one that never existed, for traffic as well
    // as for a second logout.
    EXPECT_EQ(postJson("/v4/traffic", trafficForm(guid, "querytype=locationtraffic"))["status"], 401);
    EXPECT_EQ(postJson("/v4/deauth", "GUID=" + guid)["status"], 401);
}

// All faults share one session and nearly all the same path. Each is limited to a single request,
// so the next one meets only the rule added just before it.
TEST_F(TrafficRoutesTest, FaultsPerEndpoint) {
    const std::string guid = login();
    const std::string form = trafficForm(guid, "querytype=locationtraffic");
    // Takes the fault by value and returns the changed copy, ready to be added.
    auto once = [](emu::Fault fault) {
        fault.times = 1;
        return fault;
    };
    // This kind of fault changes the status inside the JSON answer, and the service's message for
    // that status comes with it.
    m_emulator.faults().add(once(emu::answerStatusFault("/v4/traffic", 406)));
    const json slow = postJson("/v4/traffic", form);
    EXPECT_EQ(slow["status"], 406);
    EXPECT_EQ(slow["message"], "Request rate limit exceeded, slow down");
    m_emulator.faults().add(once(emu::answerStatusFault("/v4/traffic", 500)));
    // Compared as a whole object, so any further member, such as data, would fail.
    EXPECT_EQ(postJson("/v4/traffic", form), json({{"status", 500}, {"message", "No database connection"}}));
    m_emulator.faults().add(once(emu::emptyFault("/v4/traffic")));
    EXPECT_EQ(post("/v4/traffic", form), "");
    m_emulator.faults().add(once(emu::malformedFault("/v4/traffic")));
    json spoilt;
    // The body arrives but is no valid JSON, so it is the parser that has to throw.
    EXPECT_THROW(spoilt = json::parse(post("/v4/traffic", form)), json::parse_error);
    m_emulator.faults().add(once(emu::dropFault("/v4/traffic")));
    // Asks the client directly, because post() turns a dropped connection into an empty string and
    // would hide the difference from an empty answer.
    EXPECT_FALSE(m_client->Post("/v4/traffic", form, "application/x-www-form-urlencoded"));
    // A refusal by fault does nothing: the session is still there.
    m_emulator.faults().add(once(emu::answerStatusFault("/v4/deauth", 500)));
    EXPECT_EQ(postJson("/v4/deauth", "GUID=" + guid)["status"], 500);
    EXPECT_TRUE(m_routes->hasSession(guid));
    // Also shows that all the faults are used up and that the session survived them.
    EXPECT_EQ(postJson("/v4/traffic", form)["status"], 200);
}

// The login sends the key, and the record of requests must hold a placeholder instead. All values
// are searched, not just the license field, in case the key turned up under another name.
TEST_F(TrafficRoutesTest, LicenseIsNeverKept) {
    login();
    for (const auto& request : m_routes->serviceRequests())
        for (const auto& [name, value] : request.form)
            EXPECT_EQ(value.find("PRO"), std::string::npos) << name;
    // The field itself stays in the record, so a test can still see that a license was sent.
    EXPECT_EQ(m_routes->forms("/v4/auth").at(0).at("license"), "(hidden)");
}

TEST_F(TrafficRoutesTest, ScenarioFaultsAndReplacementByControlRoute) {
    // Starts from the common scenario, so the keys needed for the login are still in it.
    json scenario = lf_scenario();
    scenario["faults"] = {"/v4/weather:answer=500,times=1"};
    // The outer braces make an array with one element and the next pair makes that element an
    // object, as the scenario's list of stations needs.
    scenario["stations"] = {{{"icao", "EHAM"}, {"lat", 52.3}, {"lon", 4.76}, {"qnh", 1009}}};
    const auto posted = m_client->Post("/_emulator/traffic/scenario", scenario.dump(), "application/json");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200) << posted->body;
    // Logs in after the replacement, so the session belongs to the new scenario.
    const std::string guid = login();
    const std::string form =
        "GUID=" + guid + "&querytype=locwx&toffset=0&lat=52.3&lon=4.7&alt=0&airports=EHAM";
    // The fault came with the scenario and holds for one request: the first gets 500, and the same
    // form then gets the weather.
    EXPECT_EQ(postJson("/v4/weather", form)["status"], 500);
    const json weather = postJson("/v4/weather", form);
    EXPECT_EQ(weather["status"], 200);
    EXPECT_EQ(weather["data"]["QNH"], 1009);
    // The point asked for is not at the station, but with a single station in the scenario that
    // one is the nearest.
    const json metar = postJson("/v4/nearestmetar", "GUID=" + guid + "&toffset=0&lat=52.0&lon=4.0");
    EXPECT_EQ(metar["data"][0]["ICAO"], "EHAM");
    // A scenario that does not parse is refused whole.
    const auto refused = m_client->Post("/_emulator/traffic/scenario",
                                        R"({"flights":[{"hex":"a","points":[{"t":0,"lat":95,"lon":0}]}]})",
                                        "application/json");
    ASSERT_TRUE(refused);
    // Latitude 95 is beyond the pole. The answer names the point by its place in the lists, so the
    // author of a long scenario can find it.
    EXPECT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("flights[0].points[0]"), std::string::npos) << refused->body;
}

// A scenario text and the part of the error message that must name the faulty member, written as a
// path from the source's name.
struct BadScenarioCase {
    const char* json;
    const char* member;
};

class BadScenarioTest : public ::testing::TestWithParam<BadScenarioCase> {};

TEST_P(BadScenarioTest, NamesTheMember) {
    try {
        // The second argument is the name that begins each path in the messages.
        emu::Scenario::fromJson(json::parse(GetParam().json), "s.json");
        // Leaves the test by a return, not by an exception, so the handler below does not see it.
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().member), std::string::npos) << e.what();
    }
}

// The path goes down to the member that is missing or has the wrong type. For a position out of
// range it stops at the entry, as with longitude 200 in parked[0]. In the last group -3e9 is below
// the smallest 32-bit integer, -2147483648, and -1e19 is below the smallest 64-bit one, about
// -9.22e18.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, BadScenarioTest,
    ::testing::Values(
        BadScenarioCase{"[]", "s.json: a JSON object"},
        BadScenarioCase{R"({"keys":[{"type":2}]})", "s.json.keys[0].license"},
        BadScenarioCase{R"({"flights":[{"points":[]}]})", "s.json.flights[0].hex"},
        BadScenarioCase{R"({"flights":[{"hex":"a","points":[{"lat":1,"lon":2}]}]})",
                        "s.json.flights[0].points[0].t"},
        BadScenarioCase{R"({"flights":{}})", "s.json.flights"},
        BadScenarioCase{R"({"interpolate":1})", "s.json.interpolate"},
        BadScenarioCase{R"({"flights":[{"hex":"a","interpolate":"no"}]})", "s.json.flights[0].interpolate"},
        BadScenarioCase{R"({"stations":[{"icao":"X","lat":"52","lon":4}]})", "s.json.stations[0].lat"},
        BadScenarioCase{R"({"parked":[{"hex":"a","lat":0,"lon":200,"t":0}]})", "s.json.parked[0]"},
        BadScenarioCase{R"({"faults":[5]})", "s.json.faults[0]"},
        // Numbers the whole-number fields cannot hold.
        BadScenarioCase{R"({"rrl":1e300})", "s.json.rrl"}, BadScenarioCase{R"({"wrrl":-3e9})", "s.json.wrrl"},
        BadScenarioCase{R"({"keys":[{"license":"K","type":1e10}]})", "s.json.keys[0].type"},
        BadScenarioCase{R"({"keys":[{"license":"K","expiry":-1e19}]})", "s.json.keys[0].expiry"},
        BadScenarioCase{R"({"keys":[{"license":"K","daysLeft":1e15}]})", "s.json.keys[0].daysLeft"}));

// Times are absolute here, and the last argument is how many seconds a flight stays after its
// final point. The flight exists from 100 to 110, is held until 140 and has no state before or
// after that.
TEST(FlightStateTest, InterpolatesThenHoldsThenEnds) {
    emu::Flight flight;
    emu::TrackPoint first, last;
    first.time = 100.0;
    first.lat = 10.0;
    first.lon = 179.9;
    last.time = 110.0;
    last.lat = 10.0;
    last.lon = -179.9;
    flight.points = {first, last};
    EXPECT_FALSE(emu::gf_flightAt(flight, 99.0, 30.0));
    const auto middle = emu::gf_flightAt(flight, 105.0, 30.0);
    ASSERT_TRUE(middle);
    // The points lie 0.2 degrees apart across the line, so the middle may come out as 180 or -180,
    // and the absolute value accepts both.
    EXPECT_NEAR(std::fabs(middle->point.lon), 180.0, 1e-9); // across the antimeridian, not the long way
    const auto held = emu::gf_flightAt(flight, 130.0, 30.0);
    ASSERT_TRUE(held);
    // At 130 the flight has been held for 20 s, and the time is not moved on, so the age of the
    // position can still be seen.
    EXPECT_EQ(held->point.time, 110.0); // the last report's time
    EXPECT_FALSE(emu::gf_flightAt(flight, 140.1, 30.0));
    // The order is top, bottom, left, right. A left edge greater than the right one means that the
    // box crosses the antimeridian: 179.95 and -179.5 are inside, 0 is not.
    const emu::Box wrap{11.0, 9.0, 179.0, -179.0};
    EXPECT_TRUE(wrap.contains(10.0, 179.95));
    EXPECT_TRUE(wrap.contains(10.0, -179.5));
    EXPECT_FALSE(wrap.contains(10.0, 0.0));
}

TEST(FlightStateTest, RecordedReportsAreServedAsTheyCameWithTheirOwnTime) {
    // A report a second, the second one a hop 300 m east: a feed repeats the
    // latest report until the next comes, it makes up no position between.
    const auto scenario = emu::Scenario::fromJson(nlohmann::json::parse(R"({
        "clock": {"start": 1000, "rate": 0}, "interpolate": false,
        "flights": [{"hex": "4b17fd", "points": [
            {"t": 0, "lat": 47.45, "lon": 8.56, "ground": true, "gs": 0},
            {"t": 1, "lat": 47.45, "lon": 8.564, "ground": true},
            {"t": 2, "lat": 47.45, "lon": 8.56, "ground": true}]},
            {"hex": "4b17fe", "interpolate": true, "points": [
            {"t": 0, "lat": 47.45, "lon": 8.56}, {"t": 1, "lat": 47.45, "lon": 8.564}]}]})"));
    ASSERT_EQ(scenario.flights.size(), 2u);
    const emu::Flight& recorded = scenario.flights[0];
    // This flight says nothing about interpolation and takes the scenario's false, while the
    // second one overrides it with its own true.
    EXPECT_FALSE(recorded.interpolate);
    EXPECT_TRUE(scenario.flights[1].interpolate);
    // The time asked for, and the longitude and time of the report that must be served then.
    struct Expected {
        double at, lon, time;
    };
    // The clock's start is added to each t, so the reports are at 1000, 1001 and 1002. The latest
    // one not after the time asked for counts: 1001.5 gives that of 1001, and 1004 still gives the
    // last one.
    for (const Expected& e :
         {Expected{1000.0, 8.56, 1000.0}, Expected{1000.6, 8.56, 1000.0}, Expected{1001.5, 8.564, 1001.0},
          Expected{1002.0, 8.56, 1002.0}, Expected{1004.0, 8.56, 1002.0}}) {
        SCOPED_TRACE(e.at);
        const auto state = emu::gf_flightAt(recorded, e.at, 5.0);
        ASSERT_TRUE(state);
        // Compared exactly, because the value is taken from a report and not calculated.
        EXPECT_EQ(state->point.lon, e.lon);
        EXPECT_EQ(state->point.time, e.time);
    }
    EXPECT_EQ(emu::gf_flightAt(recorded, 1000.6, 5.0)->point.groundSpeed, 0.0);
    // The last report is from 1002 and is held for 5 s, so at 1007.1 the flight is gone.
    EXPECT_FALSE(emu::gf_flightAt(recorded, 1007.1, 5.0));
    // Waypoints of a made-up track are flown between.
    EXPECT_NEAR(emu::gf_flightAt(scenario.flights[1], 1000.5, 5.0)->point.lon, 8.562, 1e-9);
}

} // namespace

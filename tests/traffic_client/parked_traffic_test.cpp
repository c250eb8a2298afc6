/*
 * Checks how parked traffic is fetched from an emulated RT service and turned into a list of
 * records. The scenario supplies the reports, the fixture fills the global settings and type
 * tables and logs in, and gf_fetchParkTraffic leaves its result in g_rtTrafficClient.parked, where
 * the tests read it. Faults injected into the same server separate thrown, logged and empty
 * outcomes. processLine and gf_destinationPoint are also called directly, without a fetch.
 */
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "support/service_fixture.h"
#include "traffic_client/parked_traffic.h"
#include "traffic_client/traffic_box.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using nlohmann::json;

// 2024-06-10 12:10:00 UTC: half-hour 24.
constexpr double kNow = 1718021400.0;

// Each t is an offset in seconds from the clock's start, and rate 0 keeps the clock there, so ages
// do not drift during a test. D4's -1800 gives 11:40, half-hour 23, hence age 1. E5's -46800 falls
// on 23:10 of the day before, half-hour 46, and its age wraps to 24 - 46 + 48 = 26.
json lf_parkedScenario() {
    json scenario = test::serviceScenario();
    scenario["clock"] = {{"start", kNow}, {"rate", 0}};
    scenario["parked"] = json::parse(R"([
        {"hex": "4840d7", "lat": 52.305, "lon": 4.76, "stand": "D4", "type": "B747", "registration": "PH-BFA", "callsign": "KLM685", "t": -1800},
        {"hex": "2710", "lat": 52.305, "lon": 4.76, "stand": "X1", "type": "B738", "registration": "PH-XXX", "t": -60},
        {"hex": "4840d8", "lat": 52.306, "lon": 4.76, "stand": "D6", "type": "B744", "registration": "DAIPX", "t": -60},
        {"hex": "4840d9", "lat": 52.305, "lon": 4.76, "stand": "D4", "type": "B738", "registration": "PH-BXB", "t": -7200},
        {"hex": "4840da", "lat": 52.307, "lon": 4.76, "stand": "E1", "type": "B738", "callsign": "KLM685", "t": -3600},
        {"hex": "4840db", "lat": 52.307, "lon": 4.76, "stand": "E2", "type": "C172", "registration": "PH-ABC", "t": -60},
        {"hex": "4840dc", "lat": 52.307, "lon": 4.76, "stand": "E3", "type": "ZZZZ", "registration": "PH-ABD", "t": -60},
        {"hex": "4840dd", "lat": 52.307, "lon": 4.76, "stand": "R1", "type": "B738", "registration": "PH-ABE", "t": -60},
        {"hex": "4840de", "lat": 52.307, "lon": 4.76, "stand": "U1", "type": "B738", "registration": "PH-ABF", "t": -60},
        {"hex": "4840df", "lat": 52.307, "lon": 4.76, "stand": "E4", "type": "B738", "callsign": "ABC00000", "registration": "PH-ABG", "t": -60},
        {"hex": "4840e0", "lat": 52.307, "lon": 4.76, "stand": "E5", "type": "B738", "registration": "PH-ABH", "t": -46800},
        {"hex": "4840e1", "lat": 52.307, "lon": 4.76, "stand": "E6", "type": "B738", "callsign": ".ABCDEF", "t": -60},
        {"hex": "4840e2", "lat": 52.307, "lon": 4.76, "stand": "E7", "type": "B738", "callsign": "LONGCALLS", "registration": "PH-ABI", "t": -60}
    ])");
    return scenario;
}

class ParkedTrafficTest : public test::ServiceTest {
protected:
    ParkedTrafficTest() : ServiceTest(lf_parkedScenario()) {}
    void SetUp() override {
        ServiceTest::SetUp();
        // The program's time is the newest report time: half-hour 24.
        g_rtProfessional = true;
        g_timeShiftOn = true;
        g_rtTrafficClient.timeStamp = kNow;
        // C172 is a known type but is entered neither as large nor as heavy below, which makes E2
        // the light aircraft; ZZZZ stays unknown.
        for (const char* type : {"B738", "B744", "A388", "C172"})
            g_aircraftTypes.insert(type);
        g_largeTypes.insert("B738");
        g_heavyTypes.insert("B744");
        g_heavyTypes.insert("A388");
        // The key has a hyphen while D6 reports DAIPX, so the lookup must match without it. CLH
        // differs from DLH, and A388 from the reported B744, so the test can tell which source
        // won.
        g_registrations["D-AIPX"] = RegcodeRecord{"DLH", "A388", "CLH", false};
        MAX_FIT.store(20);
        RT_PARKTRAFFIC_ONLY.store(false);
        LIGHT_AIRCRAFT.store(false);
        logIn();
    }
    // The settings and tables are globals that outlive the test object, so they are undone here
    // before the base fixture goes.
    void TearDown() override {
        g_timeShiftOn.store(false);
        gf_clearDataBase();
        ServiceTest::TearDown();
    }
    ParkedFetchFrame frame() const { return {52.3086, 4.7639, "R1", "U1"}; }
    std::vector<std::string> stands() const {
        std::vector<std::string> found;
        for (const auto& record : g_rtTrafficClient.parked)
            found.push_back(record.stand);
        return found;
    }
};

TEST_F(ParkedTrafficTest, ConvertsFiltersAndSortsYoungestFirst) {
    ASSERT_TRUE(gf_fetchParkTraffic(frame()));
    // Youngest first (age 0 for the reports of a minute ago, then D4 of
    // half an hour ago); D4's older report, E1's repeated callsign, the light
    // type, the empty type, the reserved and the user's stand, the old report
    // and the hex id 10000 are gone.
    EXPECT_EQ(stands(), (std::vector<std::string>{"D6", "E4", "E6", "E7", "D4"}));
    // Reports of equal age stand in the order of their hex ids here: indexes 0 to 3 are the age-0
    // stands, index 4 is D4.
    const auto& parked = g_rtTrafficClient.parked;
    const ParkTrafficRecord& d6 = parked[0];
    EXPECT_EQ(d6.hexId, 0x4840d8u);
    EXPECT_EQ(d6.airline, "CLH"); // the operator over the airline
    EXPECT_EQ(d6.type, "A388");   // the data base's type over the report's
    // D6 reports no callsign, so its registration is expected in that place.
    EXPECT_EQ(d6.callsign, "DAIPX");
    EXPECT_EQ(d6.age, 0);
    EXPECT_TRUE(d6.origin.empty() && d6.destination.empty());
    EXPECT_TRUE(parked[1].callsign.empty()); // "ABC00000"
    EXPECT_EQ(parked[2].callsign, "ABCDEF");
    EXPECT_TRUE(parked[3].callsign.empty()); // nine characters
    const ParkTrafficRecord& d4 = parked[4];
    EXPECT_EQ(d4.type, "B744"); // B747 renamed
    EXPECT_EQ(d4.callsign, "KLM685");
    EXPECT_EQ(d4.age, 1);
    EXPECT_DOUBLE_EQ(d4.lat, 52.305);
    // The box of 3 nm around the park airport, two decimals.
    const auto form = server.traffic().forms("/v4/traffic").at(0);
    // 3 nm are 0.05 degrees of latitude: 52.3086 + 0.05 = 52.3586 is sent as 52.36, and 52.3086 -
    // 0.05 = 52.2586 as 52.26.
    EXPECT_EQ(form.at("top"), "52.36");
    EXPECT_EQ(form.at("bottom"), "52.26");
    EXPECT_EQ(form.at("querytype"), "parkedtraffic");
}

// Settings are read anew at each fetch, and the list is replaced, not extended. A limit of 0
// leaves the current half-hour alone; RT_PARKTRAFFIC_ONLY then brings back D4 (age 1) and E5 (age
// 26) although MAX_FIT is still 0.
TEST_F(ParkedTrafficTest, AgeLimitsBySettings) {
    MAX_FIT.store(47);
    ASSERT_TRUE(gf_fetchParkTraffic(frame()));
    EXPECT_EQ(stands().size(), 6u); // E5, 26 half-hours old, too
    MAX_FIT.store(0);
    ASSERT_TRUE(gf_fetchParkTraffic(frame()));
    EXPECT_EQ(stands(), (std::vector<std::string>{"D6", "E4", "E6", "E7"}));
    RT_PARKTRAFFIC_ONLY.store(true);
    ASSERT_TRUE(gf_fetchParkTraffic(frame()));
    EXPECT_EQ(stands().size(), 6u);
    LIGHT_AIRCRAFT.store(true);
    ASSERT_TRUE(gf_fetchParkTraffic(frame()));
    EXPECT_EQ(stands().size(), 7u); // the C172 at E2
}

// In each case one of thrown and logged is filled; the empty one means no exception, or no log
// text to look for.
struct ParkedStatusCase {
    int status;
    const char* thrown;
    const char* logged;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of its
// type; without it a failing case would print as raw bytes.
void PrintTo(const ParkedStatusCase& c, std::ostream* out) {
    *out << c.status;
}

class ParkedStatusTest : public ParkedTrafficTest, public ::testing::WithParamInterface<ParkedStatusCase> {};

TEST_P(ParkedStatusTest, ThrowsOrLogs) {
    server.faults().add(emu::answerStatusFault("/v4/traffic", GetParam().status));
    std::string thrown;
    // Stays false when the call throws, so the check below fits both outcomes, the exception and
    // the false return.
    bool result = false;
    try {
        result = gf_fetchParkTraffic(frame());
    } catch (const orv::SysErrorException& e) {
        thrown = e.what();
    }
    EXPECT_EQ(thrown, GetParam().thrown);
    EXPECT_FALSE(result);
    if (*GetParam().logged) {
        EXPECT_NE(test::logText().find(GetParam().logged), std::string::npos) << test::logText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ParkedStatusTest,
    ::testing::Values(ParkedStatusCase{400, "sys error 400: RT API parameter fault", ""},
                      ParkedStatusCase{403, "sys error 403: No data for this license type", ""},
                      ParkedStatusCase{401, "",
                                       "===> RT Parked traffic: re-authentication to RT API is needed ORVL"},
                      ParkedStatusCase{500, "", "===> RT parkedtraffic error status: 500"},
                      ParkedStatusCase{406, "", "===> RT parkedtraffic error status: 406"}),
    [](const auto& info) { return std::to_string(info.param.status); });

// A lost or unreadable answer counts as no traffic: the fetch returns true with an empty list,
// unlike a refused status, which returns false or throws.
TEST_F(ParkedTrafficTest, TransportFaultsGiveAnEmptyList) {
    server.faults().add(emu::dropFault("/v4/traffic"));
    EXPECT_TRUE(gf_fetchParkTraffic(frame()));
    EXPECT_TRUE(g_rtTrafficClient.parked.empty());
    EXPECT_NE(test::logText().find("curl parkedtraffic code_pt:"), std::string::npos);
    server.faults().clear();
    server.faults().add(emu::malformedFault("/v4/traffic"));
    EXPECT_TRUE(gf_fetchParkTraffic(frame()));
    EXPECT_TRUE(g_rtTrafficClient.parked.empty());
    EXPECT_NE(test::logText().find("===> parkedtraffic exception:"), std::string::npos);
    // The malformed fault is still set, yet the result is now false with status 0: a missing
    // session id is an error of its own, not an empty list.
    g_rtTrafficClient.guid.clear();
    EXPECT_FALSE(gf_fetchParkTraffic(frame()));
    EXPECT_NE(test::logText().find("RT parkedtraffic error status: 0"), std::string::npos);
}

// An entry is read by position: latitude, longitude, stand, type, registration, report time,
// callsign. The first three entries each spoil one thing (text as time, a position next to 0/0, a
// number as stand) and must add no record.
TEST_F(ParkedTrafficTest, BadMembersAreSkipped) {
    RtTrafficClient& client = g_rtTrafficClient;
    client.parked.clear();
    client.parkedEntry = json::parse(R"([52.3, 4.7, "A1", "B738", "PH-BXA", "noon", "KLM1"])");
    processLine(client, "4840d6", frame());
    EXPECT_NE(test::logText().find("exception in processLine: "), std::string::npos);
    client.parkedEntry = json::parse(R"([0.0005, 0.01, "A1", "B738", "PH-BXA", 1718020000.7, "KLM1"])");
    processLine(client, "4840d6", frame());
    client.parkedEntry = json::parse(R"([52.3, 4.7, 7, "B738", "PH-BXA", 1718020000, "KLM1"])");
    processLine(client, "4840d6", frame());
    EXPECT_TRUE(client.parked.empty());
    client.parkedEntry = json::parse(R"([52.3, 4.7, "A1", "B738", "PH-BXA", 1718020000.7, "KLM1"])");
    // Hex 2711 is 10001, one above the id 10000 that the fetch drops. The fractional time is
    // accepted: 1718020000 lies 42400 s into its day, and 42400 / 1800 = 23.6 gives half-hour 23.
    processLine(client, "2711", frame());
    ASSERT_EQ(client.parked.size(), 1u);
    EXPECT_EQ(client.parked[0].age, 23); // the half-hour of 11:46:40 UTC, before the fetch makes it an age
}

// The bearing is in radians, the distance in feet. Along the equator 1 nm is 1/60 degree, so 20 nm
// east of 179.9 is 180.2333, which must wrap to 180.2333 - 360 = -179.7667.
TEST(DestinationPointTest, CrossesTheAntimeridian) {
    const LatLon point = gf_destinationPoint(0.0, 179.9, std::numbers::pi / 2, 20.0 * g_feetPerNm);
    EXPECT_NEAR(point.lat, 0.0, 1e-9);
    EXPECT_NEAR(point.lon, -179.7667, 1e-4);
    const LatLon east = gf_destinationPoint(0.0, 0.0, std::numbers::pi / 2, 60.0 * g_feetPerNm);
    EXPECT_NEAR(east.lon, 1.0, 1e-9);
}

} // namespace

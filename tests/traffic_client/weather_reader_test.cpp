/*
 * Checks the way from a weather answer to a published QNH in three steps: gf_qnhOfWeather converts
 * one JSON text, gf_publishQnh hands a value to the shared globals, and lf_weatherLoop does both
 * against the fixture's test server. The loop tests run the loop on a second thread, wait for a
 * visible effect such as a request count or a log text, then stop it and read its code from a
 * future. Both threads work on globals such as g_rtWeatherClient and g_statusWindow, so position
 * and login have to be in place before the loop starts.
 */
#include "core/log.h"
#include "core/status_values.h"
#include "support/service_fixture.h"
#include "support/test_folders.h"
#include "traffic_client/reader_thread.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/user_fix.h"
#include "traffic_client/weather_reader.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace {

using test::ServiceTest;

// The QNH table: what a weather answer's data.QNH becomes.
struct QnhCase {
    const char* name;
    const char* answer;
    std::optional<std::int32_t> qnh; // nothing: not published
    const char* logged;              // "" for nothing
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const QnhCase& c, std::ostream* out) {
    *out << c.name;
}

class QnhTest : public test::FolderTest, public ::testing::WithParamInterface<QnhCase> {};

// The answer goes in twice, parsed for the value and as raw text for the log: the case NoData
// expects its whole JSON text to be quoted there.
TEST_P(QnhTest, ReadsChecksAndConverts) {
    gf_openLog();
    const std::string text = GetParam().answer;
    EXPECT_EQ(gf_qnhOfWeather(nlohmann::json::parse(text), text), GetParam().qnh);
    const std::string log = test::logText();
    // Tests the first character. A case without an expected text must leave no "===>" mark in the
    // log at all, so an unexpected complaint fails it too.
    if (*GetParam().logged) {
        EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    } else {
        EXPECT_EQ(log.find("===>"), std::string::npos) << log;
    }
}

// Values from 930 to 1080 are taken as they are. Above 1080 a value counts as hundredths of an
// inch of mercury: 2992 is 29.92 in, times about 33.86 gives 1013, while 1081 gives 366, which is
// refused. The float 29.92 is not above 1080, so it is only rounded to 30 and refused. Texts
// follow std::stoi, which skips leading blanks and stops at the first non-digit, so " 1012hPa"
// gives 1012, and "abc" or a number too large for int throws.
INSTANTIATE_TEST_SUITE_P(
    Answers, QnhTest,
    ::testing::Values(
        QnhCase{"Whole", R"({"data":{"QNH":1013}})", 1013, ""},
        QnhCase{"InchesOfMercury", R"({"data":{"QNH":2992}})", 1013, ""},
        QnhCase{"InchesAsFloat", R"({"data":{"QNH":29.92}})", std::nullopt, "Strange QNH 30 found in"},
        QnhCase{"FloatRoundsHalfAway", R"({"data":{"QNH":1012.5}})", 1013, ""},
        QnhCase{"Text", R"({"data":{"QNH":"1015"}})", 1015, ""},
        QnhCase{"TextWithUnit", R"({"data":{"QNH":" 1012hPa"}})", 1012, ""},
        QnhCase{"TextNoNumber", R"({"data":{"QNH":"abc"}})", std::nullopt, "QNH string invalid arg: stoi"},
        QnhCase{"TextTooLong", R"({"data":{"QNH":"99999999999"}})", std::nullopt,
                "QNH string out of range: stoi"},
        QnhCase{"BelowRange", R"({"data":{"QNH":925}})", std::nullopt, "Strange QNH 925 found in"},
        QnhCase{"LowestAccepted", R"({"data":{"QNH":930}})", 930, ""},
        QnhCase{"HighestAccepted", R"({"data":{"QNH":1080}})", 1080, ""},
        QnhCase{"AboveRangeIsInches", R"({"data":{"QNH":1081}})", std::nullopt, "Strange QNH 366 found in"},
        QnhCase{"Negative", R"({"data":{"QNH":-5}})", std::nullopt, "Strange QNH -5 found in"},
        QnhCase{"Huge", R"({"data":{"QNH":18446744073709551615}})", std::nullopt, "Strange QNH"},
        QnhCase{"HugeFloat", R"({"data":{"QNH":1e300}})", std::nullopt, "Strange QNH"},
        QnhCase{"NoData", R"({"status":200})", std::nullopt, "No QNH found in {\"status\":200}"},
        QnhCase{"EmptyData", R"({"data":{}})", std::nullopt, "No QNH found in"},
        QnhCase{"DataArray", R"({"data":[1013]})", std::nullopt, "No QNH found in"},
        QnhCase{"NullQnh", R"({"data":{"QNH":null}})", std::nullopt, "No QNH found in"},
        QnhCase{"EmptyText", R"({"data":{"QNH":""}})", std::nullopt, "QNH string invalid arg"},
        QnhCase{"Flag", R"({"data":{"QNH":true}})", std::nullopt, "No QNH found in"}),
    [](const auto& info) { return std::string(info.param.name); });

class QnhPublishTest : public test::FolderTest {};

// A value is published when it differs from the client's last one, or when it is 1013. The steps
// build on each other through client.qnh, so their order matters.
TEST_F(QnhPublishTest, PublishesChangesAndEvery1013) {
    RtWeatherClient& client = g_rtWeatherClient;
    // Starts from another lamp state, so that g_lampOk below can only come from the publishing.
    g_statusWindow.weatherLamp = g_lampIdle;
    gf_publishQnh(client, 1013); // equal to the start value, published all the same
    EXPECT_EQ(g_statusWindow.qnh.load(), 1013);
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampOk);
    gf_publishQnh(client, 1020);
    EXPECT_EQ(g_rtTrafficClient.qnh.load(), 1020);
    EXPECT_EQ(g_qnh.load(), 1020);
    EXPECT_EQ(client.qnh, 1020);
    // Zero serves as a marker: if the repeated 1020 were published again, it would overwrite it.
    g_statusWindow.qnh = 0;
    gf_publishQnh(client, 1020); // unchanged: not published again
    EXPECT_EQ(g_statusWindow.qnh.load(), 0);
    gf_publishQnh(client, 1013);
    EXPECT_EQ(g_statusWindow.qnh.load(), 1013);
    // The same marker with the opposite outcome: a repeated 1013 has to replace the zero.
    g_statusWindow.qnh = 0;
    gf_publishQnh(client, 1013);
    EXPECT_EQ(g_statusWindow.qnh.load(), 1013);
    // A stopped reader's lamp is left alone.
    g_statusWindow.weatherLamp = g_lampStopped;
    // 1000 differs from the last value, so this call does publish; only the lamp is exempt.
    gf_publishQnh(client, 1000);
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampStopped);
}

// The weather loop on a thread of the test, stopped by the test.
class WeatherLoopTest : public ServiceTest {
protected:
    // The position and the login come before any start(): the loop builds its requests from them
    // and returns at once when the client's guid is empty.
    void SetUp() override {
        ServiceTest::SetUp();
        // Near Frankfurt: the nearest station is EDDF (QNH 1020).
        gf_setReaderUserFix({50.1, 8.6, 12.9});
        logIn();
    }
    void start() {
        // std::launch::async forces a real thread. With the default policy the task might be
        // deferred, and then the loop would not run until get() and ended() could never see it
        // ready. The lambda drops the loop's bool result and passes on its code.
        m_loop = std::async(std::launch::async, [] {
            std::int32_t code = 0;
            lf_weatherLoop(g_rtWeatherClient, code);
            return code;
        });
    }
    // Stops the loop (unless it ended by itself) and answers its code.
    std::int32_t finish(bool stop = true) {
        // With stop set to false no stop is requested, so the code can only be the one the loop
        // ended with by itself.
        if (stop)
            g_rtWeatherClient.requestStop();
        // get() blocks until the loop has returned and leaves the future empty, so finish() may be
        // called once for each start().
        return m_loop.get();
    }
    // A time of 0.0 only polls: it tells whether the loop has ended by now, without waiting.
    bool ended(double seconds) {
        return m_loop.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    }
    std::size_t count(const char* path) { return server.requests().count(path); }

    // The destructor of a future made by std::async waits for its task, so a loop still running
    // would hold up the end of the test.
    std::future<std::int32_t> m_loop;
};

TEST_F(WeatherLoopTest, PublishesTheQnhOfTheNearestStation) {
    start();
    // 1020 is not the start value 1013, so seeing it proves that a fetched value got through.
    ASSERT_TRUE(waitFor([] { return g_statusWindow.qnh.load() == 1020; }));
    EXPECT_TRUE(g_rtWeatherClient.weatherFresh);
    EXPECT_EQ(g_rtWeatherClient.metarIcao, "EDDF");
    // The loop is stopped before the recorded forms are read, so no further request can arrive in
    // between.
    EXPECT_EQ(finish(), g_readerStopCode);
    const auto forms = server.traffic().forms("/v4/weather");
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms[0].at("airports"), "EDDF");
    // The altitude is cut, not rounded: 12.9 from SetUp is sent as 12. Latitude and longitude
    // carry four decimals.
    EXPECT_EQ(forms[0].at("alt"), "12");
    EXPECT_EQ(forms[0].at("lat"), "50.1000");
    EXPECT_EQ(forms[0].at("lon"), "8.6000");
    EXPECT_EQ(forms[0].at("querytype"), "locwx");
    EXPECT_EQ(forms[0].at("toffset"), "0");
    EXPECT_EQ(forms[0].at("GUID"), g_rtWeatherClient.guid);
}

// 0.6 tells cutting from rounding, since rounding would send 1.
TEST_F(WeatherLoopTest, AltitudeBelowOneFootIsSentAsZero) {
    gf_setReaderUserFix({50.1, 8.6, 0.6});
    start();
    ASSERT_TRUE(waitFor([this] { return count("/v4/weather") >= 1; }));
    finish();
    EXPECT_EQ(server.traffic().forms("/v4/weather").at(0).at("alt"), "0");
}

// Calls the loop directly on the test's thread, which works only because it returns before its
// first request. The code keeps the 0 it was given.
TEST_F(WeatherLoopTest, WithoutLoginTheLoopDoesNotRun) {
    g_rtWeatherClient.guid.clear();
    std::int32_t code = 0;
    EXPECT_FALSE(lf_weatherLoop(g_rtWeatherClient, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(count("/v4/nearestmetar"), 0u);
}

// Weather statuses that end the loop, and those it lives with.
struct StatusCase {
    const char* path;
    int status;
    bool ends;
    const char* logged;
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.path << " " << c.status;
}

class WeatherStatusTest : public WeatherLoopTest, public ::testing::WithParamInterface<StatusCase> {};

// A status that ends the loop becomes its code; for the others the loop has to keep polling until
// it is stopped.
TEST_P(WeatherStatusTest, EndsOrGoesOn) {
    const StatusCase& c = GetParam();
    // The fault is set before the start, so the first request already meets it and no good QNH can
    // slip in ahead of it.
    server.faults().add(emu::answerStatusFault(c.path, c.status));
    start();
    if (c.ends) {
        ASSERT_TRUE(ended(10.0));
        // No stop request here, as it could hide the status behind g_readerStopCode.
        EXPECT_EQ(finish(false), c.status);
    } else {
        // Still polling after several cycles; then stopped by its flag.
        ASSERT_TRUE(waitFor([this, &c] { return count(c.path) >= 3; }));
        EXPECT_FALSE(ended(0.0));
        EXPECT_EQ(finish(), g_readerStopCode);
    }
    if (*c.logged) {
        EXPECT_NE(test::logText().find(c.logged), std::string::npos) << test::logText();
    }
    EXPECT_EQ(g_statusWindow.qnh.load(), 0); // no QNH was ever published
}

// The two requests differ at 403, which ends the loop when it answers /v4/weather but not when it
// answers /v4/nearestmetar. 400 and 401 end it on either path, 406 and 500 on neither.
INSTANTIATE_TEST_SUITE_P(
    Statuses, WeatherStatusTest,
    ::testing::Values(StatusCase{"/v4/weather", 406, false, "===> 406 json weather Request rate limit"},
                      StatusCase{"/v4/weather", 500, false, "===> 500 json weather No database connection"},
                      StatusCase{"/v4/weather", 400, true, ""}, StatusCase{"/v4/weather", 401, true, ""},
                      StatusCase{"/v4/weather", 403, true, ""}, StatusCase{"/v4/weather", 418, true, ""},
                      StatusCase{"/v4/nearestmetar", 400, true, ""},
                      StatusCase{"/v4/nearestmetar", 401, true, ""},
                      StatusCase{"/v4/nearestmetar", 403, false, ""},
                      StatusCase{"/v4/nearestmetar", 406, false, "===> 406 json nearestmetar"},
                      StatusCase{"/v4/nearestmetar", 500, false, "===> 500 json nearestmetar"}));

// A third nearestmetar request means that two cycles have passed completely, so a weather request
// would have shown up by then.
TEST_F(WeatherLoopTest, FailedNearestMetarSkipsTheWeatherRequest) {
    server.faults().add(emu::answerStatusFault("/v4/nearestmetar", 500));
    start();
    ASSERT_TRUE(waitFor([this] { return count("/v4/nearestmetar") >= 3; }));
    finish();
    EXPECT_EQ(count("/v4/weather"), 0u);
}

TEST_F(WeatherLoopTest, NoStationFoundSkipsTheWeatherRequest) {
    auto scenario = test::serviceScenario();
    // Without stations the server has no nearest one to give, so metarIcao stays empty and there
    // is no airport to ask the weather for.
    scenario["stations"] = nlohmann::json::array();
    server.traffic().setScenario(emu::Scenario::fromJson(scenario));
    start();
    ASSERT_TRUE(waitFor([this] { return count("/v4/nearestmetar") >= 2; }));
    finish();
    EXPECT_EQ(count("/v4/weather"), 0u);
    EXPECT_TRUE(g_rtWeatherClient.metarIcao.empty());
}

// Transport problems: logged, weather not fresh, the loop goes on. A hang
// outlasts the request's time-out (1 s here), so the request ends first.
struct TransportCase {
    const char* name;
    emu::Fault fault;
    const char* logged;
};

void PrintTo(const TransportCase& c, std::ostream* out) {
    *out << c.name;
}

class WeatherTransportTest : public WeatherLoopTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(WeatherTransportTest, LogsAndGoesOn) {
    // A hang outlasts the request's limit only when that is short.
    if (GetParam().fault.hang)
        test::hangingServiceLimits();
    server.faults().add(GetParam().fault);
    start();
    // The second request to the faulty path shows that the loop outlived the first failure, which
    // it has logged by then.
    ASSERT_TRUE(waitFor([this] { return count(GetParam().fault.path.c_str()) >= 2; }));
    EXPECT_FALSE(ended(0.0));
    EXPECT_EQ(finish(), g_readerStopCode);
    EXPECT_NE(test::logText().find(GetParam().logged), std::string::npos) << test::logText();
    EXPECT_EQ(g_statusWindow.qnh.load(), 0);
}

// The hanging cases hold the answer back for 1500 ms, longer than the 1 s limit, so the request
// fails with a time-out rather than with a late answer.
INSTANTIATE_TEST_SUITE_P(
    Faults, WeatherTransportTest,
    ::testing::Values(
        TransportCase{"Dropped", emu::dropFault("/v4/weather"), "weather code_w:"},
        TransportCase{"Empty", emu::emptyFault("/v4/weather"), "===> Empty content?, no QNH to be found"},
        TransportCase{"Malformed", emu::malformedFault("/v4/weather"), "===> weather exception:"},
        TransportCase{"Hanging", emu::hangFault("/v4/weather", 1500), "weather code_w: Timeout was reached"},
        TransportCase{"MetarDropped", emu::dropFault("/v4/nearestmetar"), "nearestmetar code_w:"},
        TransportCase{"MetarEmpty", emu::emptyFault("/v4/nearestmetar"), "===> nearest metar: empty content"},
        TransportCase{"MetarMalformed", emu::malformedFault("/v4/nearestmetar"),
                      "===> nearestmetar exception:"},
        TransportCase{"MetarHanging", emu::hangFault("/v4/nearestmetar", 1500),
                      "nearestmetar code_w: Timeout was reached"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeatherLoopTest, TransportFailureMakesTheWeatherStale) {
    start();
    // Fresh weather has to be seen first. Otherwise the wait for stale weather below could succeed
    // before the loop had done anything.
    ASSERT_TRUE(waitFor([] { return g_rtWeatherClient.weatherFresh.load(); }));
    server.faults().add(emu::dropFault("/v4/weather"));
    ASSERT_TRUE(waitFor([] { return !g_rtWeatherClient.weatherFresh.load(); }));
    finish();
}

TEST_F(WeatherLoopTest, StrangeQnhKeepsTheLastGoodOne) {
    start();
    ASSERT_TRUE(waitFor([] { return g_qnh.load() == 1020; }));
    auto scenario = test::serviceScenario();
    // Leaves EDDF as the only station, so it is still the nearest one, but now with a QNH text
    // that std::stoi cannot read.
    scenario["stations"] = {{{"icao", "EDDF"}, {"lat", 50.03}, {"lon", 8.57}, {"qnh", "abc"}}};
    server.traffic().setScenario(emu::Scenario::fromJson(scenario));
    // Waits for the complaint in the log, which proves that the bad answer was processed before
    // the three copies of the QNH are compared.
    ASSERT_TRUE(waitFor([] { return test::logText().find("QNH string invalid arg") != std::string::npos; }));
    finish();
    EXPECT_EQ(g_qnh.load(), 1020);
    EXPECT_EQ(g_rtTrafficClient.qnh.load(), 1020);
    EXPECT_EQ(g_statusWindow.qnh.load(), 1020);
}

} // namespace

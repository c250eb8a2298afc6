#include "shell/status_window.h"
#include "support/service_fixture.h"
#include "traffic_client/reader_thread.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/user_fix.h"
#include "traffic_client/weather_reader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

// What the shell heard from the readers.
struct Report {
    std::string name;
    bool restart;
};
std::mutex g_reportsMutex;
std::vector<Report> g_reports;
std::atomic<std::uint32_t> g_counter{0};

void lf_recordStop(std::string_view name, bool restart) {
    std::lock_guard lock(g_reportsMutex);
    g_reports.push_back({std::string(name), restart});
}

std::vector<Report> lf_reports() {
    std::lock_guard lock(g_reportsMutex);
    return g_reports;
}

class WeatherReaderThreadTest : public test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        g_readerShell = {&g_counter, lf_recordStop};
        gf_setReaderUserFix({52.3, 4.7, 0.0});
    }
    void TearDown() override {
        gf_stopWeatherReader();
        g_readerShell = {};
        ServiceTest::TearDown();
    }
};

TEST_F(WeatherReaderThreadTest, RunsNamedCountedAndStopsQuietly) {
    logIn();
    gf_startWeatherReader();
    ASSERT_TRUE(waitFor([] { return g_statusWindow.qnh.load() == 1013; }));
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampOk);
    EXPECT_EQ(g_counter.load(), 1u);
    char name[16] = {};
    pthread_getname_np(g_weatherReaderThread.native_handle(), name, sizeof name);
    EXPECT_STREQ(name, "Weather Reader");
    gf_stopWeatherReader(); // wakes the reader out of its pause
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampStopped);
    EXPECT_EQ(g_counter.load(), 0u);
    EXPECT_TRUE(lf_reports().empty());
    EXPECT_FALSE(g_rtTrafficClient.stop.load());
    const std::string log = test::logText();
    EXPECT_NE(log.find("          Weather Reader connected"), std::string::npos);
    EXPECT_EQ(log.find("===>"), std::string::npos) << log;
}

struct EndCase {
    const char* path;
    int status;
    bool restart;
    const char* logged;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.path << " " << c.status;
}

class WeatherReaderEndTest : public WeatherReaderThreadTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WeatherReaderEndTest, ReportsAndStopsTheOtherReader) {
    logIn();
    server.faults().add(emu::answerStatusFault(GetParam().path, GetParam().status));
    gf_startWeatherReader();
    ASSERT_TRUE(waitFor([] { return !lf_reports().empty(); }));
    g_weatherReaderThread.join();
    const auto reports = lf_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, "Weather Reader");
    EXPECT_EQ(reports[0].restart, GetParam().restart);
    EXPECT_TRUE(g_rtTrafficClient.stop.load());
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampStopped);
    EXPECT_EQ(g_counter.load(), 0u);
    EXPECT_NE(test::logText().find(GetParam().logged), std::string::npos) << test::logText();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WeatherReaderEndTest,
    ::testing::Values(
        EndCase{"/v4/weather", 401, true, "===> re-authentication to RT API is needed, restart ORVL"},
        EndCase{"/v4/nearestmetar", 401, true, "===> re-authentication to RT API is needed, restart ORVL"},
        EndCase{"/v4/weather", 400, false, "===> Weather RT API: parameter fault"},
        EndCase{"/v4/weather", 403, false, "===> Weather RT API: No data for this license type"},
        EndCase{"/v4/weather", 418, false, "===> Weather RT API error: 418"}));

TEST_F(WeatherReaderThreadTest, WithoutLoginTheReaderEndsWithCodeZero) {
    g_rtWeatherClient.guid.clear();
    gf_startWeatherReader();
    ASSERT_TRUE(waitFor([] { return !lf_reports().empty(); }));
    EXPECT_FALSE(lf_reports()[0].restart);
    EXPECT_NE(test::logText().find("===> Weather RT API error: 0"), std::string::npos);
}

TEST_F(WeatherReaderThreadTest, AnEscapedErrorIsReportedOnceWithoutRestart) {
    RtTrafficClient other;
    std::atomic<std::uint32_t> lamp{0};
    const ReaderFrame frame{"Weather Reader",
                            g_rtWeatherClient,
                            other,
                            lamp,
                            [](RtClient&, std::int32_t&) -> bool { throw std::runtime_error("boom"); },
                            "Weather"};
    gf_runReaderFrame(frame);
    EXPECT_EQ(lamp.load(), g_lampStopped);
    ASSERT_EQ(lf_reports().size(), 1u);
    EXPECT_FALSE(lf_reports()[0].restart);
    EXPECT_TRUE(other.stop.load());
    EXPECT_NE(test::logText().find("===> Weather RT API exception: boom"), std::string::npos);
}

TEST_F(WeatherReaderThreadTest, WithoutTheShellTheStopIsLogged) {
    g_readerShell = {};
    g_rtWeatherClient.guid.clear();
    gf_startWeatherReader();
    g_weatherReaderThread.join();
    EXPECT_NE(test::logText().find("===> The Weather Reader has stopped with an error"), std::string::npos);
}

} // namespace

/*
 * Runs the weather reader against the emulated service and checks how it ends. A requested stop is
 * quiet, while a refused status, a missing login or an escaped exception is reported either
 * through g_readerError or as a restart request. An observer takes the place of the exit sequence
 * and just records the delay. As the reader has a thread of its own, the tests poll shared atomics
 * with waitFor before they check the rest.
 */
#include "core/exit_request.h"
#include "core/status_values.h"
#include "support/service_fixture.h"
#include "traffic_client/reader_thread.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/user_fix.h"
#include "traffic_client/weather_reader.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace {

// What the shell heard from the readers: a restart asked for (the exit
// sequence is only observed) or the reader-error flag.
std::atomic<std::uint32_t> g_restartDelay{0};

void lf_observeExit(std::uint32_t delaySeconds) {
    g_restartDelay.store(delaySeconds);
}

bool lf_reported() {
    return g_readerError.load() != 0 || g_exitReason.load() != ExitReason::notYetSet;
}

bool lf_restartAsked() {
    return g_exitReason.load() == ExitReason::restart;
}

class WeatherReaderThreadTest : public test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        g_exitSequence = lf_observeExit;
        g_readerError.store(0);
        gf_setReaderUserFix({52.3, 4.7, 0.0});
    }
    void TearDown() override {
        // Comes before the base tear-down, because a running reader still uses the server and the
        // clients. It is also reached with the thread already joined or never started, so the stop
        // must accept both.
        gf_stopWeatherReader();
        ServiceTest::TearDown();
    }
};

TEST_F(WeatherReaderThreadTest, RunsNamedCountedAndStopsQuietly) {
    logIn();
    gf_startWeatherReader();
    ASSERT_TRUE(waitFor([] { return g_statusWindow.qnh.load() == 1013; }));
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampOk);
    EXPECT_EQ(g_activeThreads.load(), 1u);
    char name[16] = {};
    // Read while the thread still runs, as its handle is of no use after the join. Linux allows 15
    // characters and a terminator; this name has 14.
    pthread_getname_np(g_weatherReaderThread.native_handle(), name, sizeof name);
    EXPECT_STREQ(name, "Weather Reader");
    gf_stopWeatherReader(); // wakes the reader out of its pause
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampStopped);
    EXPECT_EQ(g_activeThreads.load(), 0u);
    // A requested stop must differ from a failure: nothing is reported, the traffic reader's stop
    // flag stays unset and no line carries the error mark.
    EXPECT_FALSE(lf_reported());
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
    ASSERT_TRUE(waitFor([] { return lf_reported(); }));
    // The report can become visible before the reader has finished; the join makes the lamp, the
    // thread count and the stop flag final before they are checked.
    g_weatherReaderThread.join();
    EXPECT_EQ(lf_restartAsked(), GetParam().restart);
    EXPECT_EQ(g_readerError.load() != 0, !GetParam().restart);
    if (GetParam().restart) {
        // Polled, because the observer may be called after the reader itself has ended.
        EXPECT_TRUE(waitFor([] { return g_restartDelay.load() == 15; }));
    }
    EXPECT_NE(test::logText().find("The Weather Reader has stopped with an error"), std::string::npos);
    EXPECT_TRUE(g_rtTrafficClient.stop.load());
    EXPECT_EQ(g_statusWindow.weatherLamp.load(), g_lampStopped);
    EXPECT_EQ(g_activeThreads.load(), 0u);
    EXPECT_NE(test::logText().find(GetParam().logged), std::string::npos) << test::logText();
}

// A 401 on either of the two requests asks for a restart, since a new login is needed. The other
// statuses set g_readerError and ask for none.
INSTANTIATE_TEST_SUITE_P(
    Ends, WeatherReaderEndTest,
    ::testing::Values(
        EndCase{"/v4/weather", 401, true, "===> re-authentication to RT API is needed, restart ORVL"},
        EndCase{"/v4/nearestmetar", 401, true, "===> re-authentication to RT API is needed, restart ORVL"},
        EndCase{"/v4/weather", 400, false, "===> Weather RT API: parameter fault"},
        EndCase{"/v4/weather", 403, false, "===> Weather RT API: No data for this license type"},
        EndCase{"/v4/weather", 418, false, "===> Weather RT API error: 418"}));

// An empty session id ends the reader with code 0, which is no HTTP status, and as an error
// instead of a restart.
TEST_F(WeatherReaderThreadTest, WithoutLoginTheReaderEndsWithCodeZero) {
    g_rtWeatherClient.guid.clear();
    gf_startWeatherReader();
    ASSERT_TRUE(waitFor([] { return lf_reported(); }));
    EXPECT_FALSE(lf_restartAsked());
    EXPECT_NE(test::logText().find("===> Weather RT API error: 0"), std::string::npos);
}

// Runs the frame on the test's own thread with a body that throws, so no waiting is needed. The
// local client and lamp show that the frame works on what it is handed, not on the globals.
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
    EXPECT_EQ(g_readerError.load(), 1);
    EXPECT_FALSE(lf_restartAsked());
    EXPECT_TRUE(other.stop.load());
    EXPECT_NE(test::logText().find("===> Weather RT API exception: boom"), std::string::npos);
}

} // namespace

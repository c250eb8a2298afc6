// Whole traffic runs of the program against the emulators, with the traffic
// service misbehaving at the moments where the start-up thread, the readers
// and the exit thread meet: one start-up thread and one main loop at any
// time, the buffered slices matched before the main loop, and a close
// during the login.
#include "core/exit_request.h"
#include "core/status_values.h"
#include "liveries/livery_data.h"
#include "liveries/scan_lists.h"
#include "service_emulator/faults.h"
#include "shell/exit_sequence.h"
#include "shell/traffic_run.h"
#include "support/process_limits.h"
#include "support/program_run.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class RunEndToEndTest : public test::ProgramRunTest {
protected:
    void addFault(const std::string& rule) {
        std::string error;
        const auto fault = emu::parseFault(rule, error);
        ASSERT_TRUE(fault) << error;
        service.faults().add(*fault);
    }
    static std::size_t liveAircraft() {
        std::lock_guard lock(g_trafficMutex);
        return g_liveAircraft.size();
    }
};

// The buffered start and the first poll are refused with 401 while the
// start-up thread still waits for the first traffic: the Traffic Reader asks
// for a restart in 15 s. The waiting thread of the first run must end
// before the restart resets its state, or it would go on into a main loop
// of its own beside the new run's.
TEST_F(RunEndToEndTest, ARestartDuringTheWaitForTrafficLeavesOneStartUpAndOneMainLoop) {
    ORVL_SKIP_ON_WINDOWS("the test counts the threads by name in /proc, which Windows lacks");
    addFault("/v4/traffic:answer=401,times=2");
    // The program's own wait for the first traffic (15 s): longer than the
    // exit's wait for the run's threads, so a start-up thread the exit gives
    // up on still waits when the restart resets the run.
    g_trafficRunWaits.trafficPasses = 150;
    start();
    ASSERT_TRUE(waitFor([] { return logCount("Restarting after 15 seconds") == 1; }, 120s))
        << test::logText();
    const auto restarted = Clock::now();
    ASSERT_TRUE(waitFor([] { return logCount("Authenticated at RT server") == 2; }, 120s)) << test::logText();
    const std::uint32_t loginTick = g_tick.load();
    ASSERT_TRUE(waitFor([loginTick] { return g_tick.load() > loginTick + 100; }, 120s)) << test::logText();
    // Past the end of the first run's wait for traffic.
    std::this_thread::sleep_until(restarted + 5s);

    EXPECT_EQ(threadsNamed("StartUp"), 1);
    // One main loop ticks 100 times a second; a second one beside it
    // doubles that.
    const auto from = Clock::now();
    const std::uint32_t first = g_tick.load();
    std::this_thread::sleep_for(3s);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    const double perSecond = (g_tick.load() - first) / seconds;
    EXPECT_GT(perSecond, 0.0);
    EXPECT_LT(perSecond, 150.0);

    close();
    EXPECT_EQ(finish(60s), 0);
    EXPECT_TRUE(waitFor([] { return g_activeThreads.load() == 0; }, 60s)) << g_activeThreads.load();
    EXPECT_EQ(logCount("No traffic in this region?"), 0u);
}

// The buffered answer comes long after the wait for the first traffic gave
// up. Its slices are matched into the live aircraft with the traffic clock
// where the main loop found it: before the first pass of the loop, which
// alone moves the clock. Each aircraft's newest buffered sample (the fifth
// slice, 24 s after the first) is then due exactly 2400 ticks after that.
TEST_F(RunEndToEndTest, ALateBufferedAnswerIsMatchedBeforeTheMainLoopRuns) {
    addFault("/v4/traffic:delay=5000,times=1");
    g_trafficRunWaits.trafficPasses = 10; // 1 s
    const std::uint32_t startTick = g_tick.load();
    start();
    ASSERT_TRUE(waitFor([startTick] { return g_tick.load() > startTick + 100 && liveAircraft() == 4; }, 120s))
        << test::logText();

    std::lock_guard lock(g_trafficMutex);
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        std::vector<std::int64_t> due;
        for (const TrafficSample& sample : aircraft.samples)
            due.push_back(static_cast<std::int64_t>(sample.dueTick) - startTick);
        const bool newestSliceOnTime =
            std::any_of(due.begin(), due.end(), [](std::int64_t t) { return t >= 2400 && t <= 2405; });
        EXPECT_TRUE(newestSliceOnTime) << aircraft.callsign << ": due " << testing::PrintToString(due);
    }
}

// The close button pressed while the login waits for the service's answer:
// the exit sequence waits for the login to end (within its grace) and logs
// out, and no reader starts.
TEST_F(RunEndToEndTest, ACloseDuringTheLoginLogsOutAndStartsNoReader) {
    addFault("/v4/auth:delay=3000,times=1");
    g_exitTimings.loginGrace = 30s;
    start();
    // The service lamp leaves "not yet" just before the login.
    ASSERT_TRUE(waitFor([] { return g_statusWindow.serviceNotYet.load() == 0; }, 120s)) << test::logText();
    close();
    EXPECT_EQ(finish(60s), 0);
    // The service answers the login 3 s after it was asked, whether or not
    // the program is still there (a close just before the login asks none),
    // and records a request only after its answer went out: the logout's
    // record may come a moment after the program ended.
    waitFor([this] { return served("/v4/auth") == 1 && served("/v4/deauth") == 1; }, 60s);
    EXPECT_EQ(served("/v4/deauth"), served("/v4/auth"));
    EXPECT_EQ(served("/v4/nearestmetar"), 0u);
    EXPECT_EQ(served("/v4/weather"), 0u);
    EXPECT_EQ(served("/v4/traffic"), 0u);
    EXPECT_EQ(logCount("User closed ORVL"), 1u);
}

// A close must end the program within 5 s whatever the service does: a
// login that hangs is given up after its grace, and nothing of the service
// is used after it.
TEST_F(RunEndToEndTest, ACloseDuringAHangingLoginEndsTheProgramWithinFiveSeconds) {
    addFault("/v4/auth:hang=60000,times=1");
    g_exitTimings.loginGrace = 1s;
    start();
    ASSERT_TRUE(waitFor([] { return g_statusWindow.serviceNotYet.load() == 0; }, 120s)) << test::logText();
    std::this_thread::sleep_for(1s); // one second into the login
    const auto closed = Clock::now();
    close();
    ASSERT_TRUE(finish(60s));
    EXPECT_LT(Clock::now() - closed, 5s);
    EXPECT_EQ(logCount("Authenticated at RT server"), 0u);
    EXPECT_EQ(served("/v4/weather"), 0u);
    EXPECT_EQ(served("/v4/traffic"), 0u);
    EXPECT_EQ(logCount("User closed ORVL"), 1u);
    EXPECT_EQ(threadsNamed("StartUp"), 0);
}

// The Traffic Reader's 401 asks for a restart; the close pressed while the
// restart's exit runs makes that exit the program's end: one close, one
// end, and no second login.
TEST_F(RunEndToEndTest, ACloseDuringARestartsExitEndsTheProgram) {
    addFault("/v4/traffic:answer=401,times=2");
    start();
    ASSERT_TRUE(waitFor([] { return logCount("Exiting: RESTART") == 1; }, 120s)) << test::logText();
    const auto closed = Clock::now();
    close();
    ASSERT_TRUE(finish(60s)) << test::logText();
    EXPECT_LT(Clock::now() - closed, 5s);
    EXPECT_EQ(logCount("Authenticated at RT server"), 1u);
    EXPECT_EQ(logCount("User closed ORVL"), 1u);
    EXPECT_EQ(logCount("Restarting after"), 0u);
    EXPECT_EQ(threadsNamed("StartUp"), 0);
}

// A close while the liveries are scanned: the scan ends without reading the
// rest, and no thread of the program is left when wWinMain returns (the
// process would destroy its globals under it). The test holds the start-up
// thread in the claim of the first file's titles until the exit has run, so
// the close comes while the walk has files left.
TEST_F(RunEndToEndTest, ACloseDuringTheLiveriesScanEndsItAndLeavesNoThread) {
    ORVL_SKIP_ON_WINDOWS("the test finds the scan's thread by its name in /proc, which Windows lacks");
    constexpr int kFiles = 300;
    constexpr int kSections = 4;
    const auto package = folders.root() / "packages" / "Community" / "aig-aitraffic-oci-held";
    for (int file = 0; file < kFiles; ++file) {
        std::string text = "[GENERAL]\nicao_type_designator = \"B738\"\n";
        for (int section = 0; section < kSections; ++section)
            text += fmt::format("[FLTSIM.{0}]\ntitle = \"Held {1:04}-{0}\"\nicao_airline = \"KLM\"\n",
                                section, file);
        test::writeFile(package / "SimObjects" / "Airplanes" / fmt::format("M{:04}", file) / "aircraft.cfg",
                        text);
    }
    std::unique_lock claims(g_scannedTitlesMutex);
    start();
    ASSERT_TRUE(waitFor([] { return threadsNamed("LiveryScan") > 0; }, 120s)) << test::logText();
    close();
    ASSERT_TRUE(waitFor([] { return logCount("User closed ORVL") == 1; }, 60s)) << test::logText();
    claims.unlock();
    ASSERT_TRUE(finish(60s));
    EXPECT_EQ(threadsNamed("StartUp"), 0);
    EXPECT_EQ(threadsNamed("LiveryScan"), 0);
    EXPECT_EQ(logCount("liveries scan ends"), 1u);
    {
        std::lock_guard lock(g_scannedTitlesMutex);
        EXPECT_LE(g_scannedTitles.size(), static_cast<std::size_t>(kSections));
    }
    EXPECT_EQ(logCount("Authenticated at RT server"), 0u);
    lf_clearLiveryScanLists();
}

} // namespace

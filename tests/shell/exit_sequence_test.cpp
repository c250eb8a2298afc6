/*
 * Runs the exit sequence FinalExit and checks what it leaves behind, for a program that ends and
 * for one that restarts. Both take the aircraft out of the simulator; a final exit then resets the
 * settings meant for one run, while a restart resets the run's state and counts down. A close
 * requested along the way can end the countdown, turn a restart into a final exit or cut short the
 * pause after an error. The sequence works on global flags, queues and timings, which the fixture
 * sets up and puts back.
 */
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "shell/exit_sequence.h"
#include "shell/main_loop.h"
#include "sim_link/ai_queues.h"
#include "support/shell_test.h"
#include "traffic/traffic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ExitSequenceTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Cuts the waits to milliseconds; tests that need a long one raise that single value
        // afterwards.
        g_exitTimings = ExitTimings{10ms, 10ms, 10ms, 10ms, 10ms, 5, 50ms};
        gf_reserveTrafficContainers();
    }
    void TearDown() override {
        gf_resetTraffic();
        {
            std::lock_guard lock(g_simConnectMutex);
            g_removeQueue.clear();
        }
        g_exitTimings = ExitTimings{};
        // A flag left set would make the next test's exit request find an exit already running.
        g_exitInProgress.store(0);
        g_userClosed.store(0);
        g_restarting.store(false);
        ShellTest::TearDown();
    }
    // What gf_requestExit does, on the test's thread.
    static void runExit(ExitReason reason, std::uint32_t delay) {
        g_exitReason.store(reason);
        g_exitInProgress.store(1);
        // Called directly rather than on an exit thread, so the sequence is complete when this
        // returns and its results can be checked at once.
        FinalExit(delay);
    }
    static std::vector<std::uint32_t> linkRemovals() {
        std::lock_guard lock(g_simConnectMutex);
        // The copy is made before the lock is released, so the caller can read it without holding
        // the mutex.
        return g_removeQueue;
    }
};

TEST_F(ExitSequenceTest, ClosingTheProgramTakesEveryAiOutAndForgetsTheRunsSettings) {
    LiveAircraft live;
    live.callsign = "KLM1234";
    live.objectId = 30;
    live.state = AI_IN_SIM;
    g_liveAircraft.push_back(live);
    g_removalQueue.push_back(31); // a removal the traffic manager had not sent yet
    gf_setStringParameter(DESTINATION, "EHAM");
    gf_setStringParameter(BLOCK_CALLSIGN, "TRA5678");
    // With this off, the exit sets SIM_TIME back to false, as checked below.
    KEEP_SIM_TIME_PAR.store(false);
    gf_setBoolParameter(SIM_TIME, true);
    gf_setIntParameter(TIME_SHIFT_HOURS, 5);
    g_ghostCallsigns.push_back("GHOST1_");

    runExit(ExitReason::userClosedSim, 0);

    // The removal still waiting goes to the link first, followed by the aircraft that is in the
    // simulator.
    EXPECT_EQ(linkRemovals(), (std::vector<std::uint32_t>{31, 30}));
    EXPECT_TRUE(g_removalQueue.empty());
    EXPECT_EQ(saved("DESTINATION"), "");
    EXPECT_EQ(saved("BLOCK_CALLSIGN"), "");
    EXPECT_EQ(saved("SIM_TIME"), "false");
    EXPECT_EQ(saved("TIME_SHIFT_HOURS"), "0");
    EXPECT_TRUE(g_ghostCallsigns.empty());
    EXPECT_EQ(g_userClosed.load(), 1);
    EXPECT_EQ(g_exitInProgress.load(), 0);
    EXPECT_FALSE(g_restarting.load());
    const std::string log = test::logText();
    const auto exiting = log.find("Exiting: USER CLOSED SIM");
    ASSERT_NE(exiting, std::string::npos);
    // The search starts at the line found before, which proves the order of the two log lines and
    // not just their presence.
    EXPECT_NE(log.find("User closed ORVL", exiting), std::string::npos);
}

struct RestartCase {
    const char* name;
    ExitReason reason;
    // A plain restart switches both scan settings off; restartIpp keeps them on for the next run.
    bool scansKept;
};

class RestartTest : public ExitSequenceTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, ResetsTheRunAndCountsDown) {
    gf_setBoolParameter(SCAN_LIVERIES, true);
    gf_setBoolParameter(SCAN_AIRPORTS, true);
    // The values from here on differ from those of a fresh run, so each check below fails if the
    // restart forgets to reset it.
    g_seconds.store(1234);
    g_renewalPhase.store(1);
    g_flightPaused.store(true);
    g_readerError.store(1);
    gf_raiseRequest(g_renewParkingRequest);
    LiveAircraft live;
    live.objectId = 30;
    live.state = AI_IN_SIM;
    g_liveAircraft.push_back(live);

    runExit(GetParam().reason, 2);

    EXPECT_TRUE(g_restarting.load());
    EXPECT_EQ(g_exitReason.load(), ExitReason::notYetSet);
    EXPECT_EQ(g_exitInProgress.load(), 0);
    EXPECT_EQ(SCAN_LIVERIES.get(), GetParam().scansKept);
    EXPECT_EQ(saved("SCAN_AIRPORTS"), GetParam().scansKept ? "true" : "false");
    EXPECT_TRUE(g_liveAircraft.empty());
    EXPECT_EQ(g_seconds.load(), 0u);
    EXPECT_EQ(g_renewalPhase.load(), 0);
    EXPECT_FALSE(g_flightPaused.load());
    EXPECT_EQ(g_readerError.load(), 0);
    EXPECT_EQ(g_renewParkingRequest.load(), 0);
    // The countdown starts at the delay of 2, seen in the log, and its last message is for 1
    // second, so the line stays at that text.
    EXPECT_EQ(information(), "Restarting after 1 second");
    EXPECT_NE(test::logText().find("Restarting after 2 seconds"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Reasons, RestartTest,
                         ::testing::Values(RestartCase{"Restart", ExitReason::restart, false},
                                           RestartCase{"AfterAChangeOfPathOrScan", ExitReason::restartIpp,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExitSequenceTest, ACloseDuringTheCountdownEndsIt) {
    g_exitTimings.countdownStep = 100ms;
    // 600 counts of 100 ms would take a minute, so a join that returns early shows that the close
    // ended the countdown.
    std::jthread restart([] { runExit(ExitReason::restart, 600); });
    // The countdown must be visible before the close is sent: by then the restart has let go of
    // the exit flag, and the close starts an exit of its own. A close sent earlier would take the
    // path of the next test.
    for (int i = 0; i < 6000 && information().find("Restarting after") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(information().find("Restarting after"), std::string::npos);
    gf_requestExit(ExitReason::userClosedSim, 0);
    restart.join(); // ends long before its 600 counts
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::userClosedSim);
    // The new sequence owns the flag now.
    EXPECT_EQ(g_exitInProgress.load(), 1);
}

// The close pressed while a restart's exit runs (the request finds the exit
// flag taken): the running exit becomes the final one, with what a close
// does and a final exit's settings, and no countdown follows.
TEST_F(ExitSequenceTest, ACloseDuringARestartsExitMakesItTheFinalExit) {
    gf_setStringParameter(DESTINATION, "EHAM");
    g_exitReason.store(ExitReason::restart);
    g_exitInProgress.store(1);
    // The flag is already taken, so this request starts nothing and only leaves its mark for the
    // FinalExit below, which acts on it despite its delay of 2.
    gf_requestExit(ExitReason::userClosedSim, 0);
    FinalExit(2);
    EXPECT_EQ(g_exitReason.load(), ExitReason::userClosedSim);
    EXPECT_EQ(g_userClosed.load(), 1);
    EXPECT_EQ(g_exitInProgress.load(), 0);
    EXPECT_FALSE(g_restarting.load());
    EXPECT_EQ(saved("DESTINATION"), "");
    const std::string log = test::logText();
    // The log names the restart first because the exit began as one; the close took over only
    // later.
    EXPECT_NE(log.find("Exiting: RESTART"), std::string::npos);
    EXPECT_NE(log.find("User closed ORVL"), std::string::npos);
    EXPECT_EQ(log.find("Restarting after"), std::string::npos);
}

// A close ends the pause that follows a system error: the program still
// ends for the error, without the user waiting out the pause.
TEST_F(ExitSequenceTest, ACloseEndsTheSystemErrorPause) {
    g_exitTimings.systemErrorPause = std::chrono::minutes(10);
    // Declared before the thread so that it outlives it: the jthread joins in its destructor,
    // which runs first.
    std::atomic<bool> ended{false};
    std::jthread exit([&ended] {
        runExit(ExitReason::systemError, 0);
        ended.store(true);
    });
    // The close comes while that exit runs.
    for (int i = 0; i < 3000 && g_exitInProgress.load() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    gf_requestExit(ExitReason::userClosedSim, 0);
    for (int i = 0; i < 3000 && !ended.load(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(ended.load()) << "the exit still pauses after the close";
    // The close only shortens the wait. The exit keeps its own reason and is not counted as closed
    // by the user.
    EXPECT_EQ(g_exitReason.load(), ExitReason::systemError);
    EXPECT_EQ(g_userClosed.load(), 0);
}

} // namespace

#include "core/exit_request.h"
#include "support/shell_test.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using test::ShellTest;

class ExitRequestTest : public ShellTest {};

TEST_F(ExitRequestTest, ReasonsHaveTheNamesTheLogShows) {
    EXPECT_EQ(gf_exitReasonName(ExitReason::notYetSet), "NOT_YET_SET");
    EXPECT_EQ(gf_exitReasonName(ExitReason::simWasClosed), "SIM WAS CLOSED");
    EXPECT_EQ(gf_exitReasonName(ExitReason::restart), "RESTART");
    EXPECT_EQ(gf_exitReasonName(ExitReason::restartIpp), "RESTART_IPP");
    EXPECT_EQ(gf_exitReasonName(ExitReason::userClosedSim), "USER CLOSED SIM");
    EXPECT_EQ(gf_exitReasonName(ExitReason::systemError), "SYSTEM ERROR");
    EXPECT_TRUE(gf_isRestart(ExitReason::restartIpp));
    EXPECT_FALSE(gf_isRestart(ExitReason::systemError));
}

TEST_F(ExitRequestTest, OfRequestsAtTheSameMomentOnlyOneStartsAnExit) {
    std::vector<std::jthread> requesters;
    for (int i = 0; i < 8; ++i)
        requesters.emplace_back(
            [i] { gf_requestExit(i % 2 ? ExitReason::restart : ExitReason::systemError, 1); });
    requesters.clear();
    ASSERT_TRUE(exitRequest());
    EXPECT_EQ(g_exitInProgress.load(), 1);
    const ExitReason first = g_exitReason.load();
    gf_requestExit(ExitReason::userClosedSim, 0);
    EXPECT_EQ(g_exitReason.load(), first);
}

TEST_F(ExitRequestTest, AReaderThatNeedsANewLoginRestartsTheRun) {
    gf_readerStopped("Traffic Reader", true);
    EXPECT_EQ(information(), "The Traffic Reader has stopped with an error");
    EXPECT_NE(test::logText().find("The Traffic Reader has stopped with an error"), std::string::npos);
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::restart);
    EXPECT_EQ(request->delay, 15u);
    EXPECT_EQ(g_readerError.load(), 0);
}

TEST_F(ExitRequestTest, AnyOtherReaderErrorIsLeftToTheMainLoop) {
    gf_readerStopped("Weather Reader", false);
    EXPECT_EQ(information(), "The Weather Reader has stopped with an error");
    EXPECT_EQ(g_readerError.load(), 1);
    EXPECT_FALSE(exitRequest());
}

// A restarting exit lets go of the exit flag before its countdown; a close
// that came before must not be lost in that hand-over: the flag stays with
// the running exit, which then ends the program.
TEST_F(ExitRequestTest, ACloseBeforeARestartLetsGoOfTheFlagStaysWithTheRunningExit) {
    gf_requestExit(ExitReason::restart, 15);
    ASSERT_TRUE(exitRequest());
    ASSERT_EQ(g_exitInProgress.load(), 1);
    EXPECT_EQ(g_closeRequested.load(), 0);
    gf_requestExit(ExitReason::systemError, 0);
    EXPECT_EQ(g_closeRequested.load(), 0);
    gf_requestExit(ExitReason::userClosedSim, 0);
    EXPECT_EQ(g_closeRequested.load(), 1);
    EXPECT_EQ(g_exitReason.load(), ExitReason::restart);
    EXPECT_FALSE(gf_releaseExitFlag());
    EXPECT_EQ(g_exitInProgress.load(), 1);
    EXPECT_FALSE(gf_pauseUnlessClosed(std::chrono::minutes(10)));
}

TEST_F(ExitRequestTest, WithoutACloseTheRestartLetsGoOfTheFlag) {
    gf_requestExit(ExitReason::restart, 15);
    ASSERT_TRUE(exitRequest());
    EXPECT_TRUE(gf_releaseExitFlag());
    EXPECT_EQ(g_exitInProgress.load(), 0);
    // The next request starts a new exit of its own (here it only takes the
    // flag and the reason: no exit thread outlives the test).
    g_exitSequence = nullptr;
    gf_requestExit(ExitReason::userClosedSim, 0);
    EXPECT_EQ(g_exitReason.load(), ExitReason::userClosedSim);
    EXPECT_EQ(g_closeRequested.load(), 0);
}

} // namespace

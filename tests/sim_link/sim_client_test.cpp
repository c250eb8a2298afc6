// The link thread against the embedded simulator: waiting, the handshake,
// its end on a stop, on a user error and on a lost connection.
#include "support/link_test.h"

#include "core/message_line.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "support/message_text.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

std::string lf_error() {
    std::lock_guard lock(g_messageLine.mutex);
    return g_messageLine.error;
}

std::size_t lf_count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The flight-end reports the link thread made.
std::atomic<int> g_flightEnds{0};
void lf_countFlightEnd() {
    ++g_flightEnds;
}

class SimClientTest : public LinkTest {
protected:
    void TearDown() override {
        gf_setFlightEndHandler(nullptr);
        if (thread.joinable()) {
            thread.request_stop();
            thread.join();
        }
        simconnect::gf_setClientLibraryProblem({});
        LinkTest::TearDown();
    }
    void startThread() { thread = std::jthread(SimClient); }
    bool waitForEnd() {
        return gf_waitFor([] { return g_activeThreads.load() == 0; });
    }

    std::jthread thread;
};

TEST_F(SimClientTest, ConnectsRegistersAndClosesOnStop) {
    start();
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return g_flightRunning.load() == 1; }));
    EXPECT_EQ(g_activeThreads.load(), 1u);
    char name[16] = {};
    pthread_getname_np(thread.native_handle(), name, sizeof(name));
    EXPECT_STREQ(name, "SimClient");

    EXPECT_EQ(g_waitingForSim.load(), 0);
    EXPECT_EQ(g_statusWindow.simConnected.load(), 1);
    EXPECT_EQ(g_statusWindow.flightRunning.load(), 1);
    EXPECT_EQ(gf_statusText(&StatusWindowState::simulatorText), "MSFS 2020 (11.0.282174.999)");
    EXPECT_EQ(test::informationText(), "") << "the waiting text is cleared once connected";
    // Frames flow and every definition, event and group was accepted.
    for (int i = 0; i < 50; ++i) {
        clock->advanceSeconds(0.02);
        std::this_thread::sleep_for(2ms);
    }
    const std::string log = test::logText();
    EXPECT_EQ(lf_count(log, "Waiting for MSFS 2020 ..."), 1u);
    EXPECT_NE(log.find("MSFS 2020 (11.0.282174.999) connected \r\n"), std::string::npos);
    EXPECT_EQ(log.find("SIMCON EXCEP"), std::string::npos) << log;

    thread.request_stop();
    thread.join();
    EXPECT_EQ(g_activeThreads.load(), 0u);
    EXPECT_EQ(sim->connectionCount(), 0u);
    EXPECT_EQ(g_statusWindow.simConnected.load(), 0);
    EXPECT_TRUE(exitRequests().empty());
}

// When the link thread ends, the user aircraft's flight has ended too: the
// traffic manager is told once, after the connection closed.
TEST_F(SimClientTest, TheLinksEndReportsTheEndOfTheFlight) {
    g_flightEnds.store(0);
    gf_setFlightEndHandler(lf_countFlightEnd);
    start();
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return g_flightRunning.load() == 1; }));
    EXPECT_EQ(g_flightEnds.load(), 0);
    thread.request_stop();
    thread.join();
    EXPECT_EQ(g_flightEnds.load(), 1);
    EXPECT_EQ(sim->connectionCount(), 0u);
}

TEST_F(SimClientTest, WaitsForTheSimulatorWithOneTextAndStopsPromptly) {
    MSFS_2020.store(false);
    startThread(); // no simulator installed: every open fails
    ASSERT_TRUE(gf_waitFor([] { return test::informationText() == "Waiting for MSFS 2024 ..."; }));
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(g_waitingForSim.load(), 1);
    const auto before = std::chrono::steady_clock::now();
    thread.request_stop();
    thread.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 900ms);
    const std::string log = test::logText();
    EXPECT_EQ(lf_count(log, "Waiting for MSFS 2024 ..."), 1u) << log;
    EXPECT_EQ(g_activeThreads.load(), 0u);
}

TEST_F(SimClientTest, RetriesTheOpenOncePerSecond) {
    start(R"({ "faults": { "refuse_open": 1 } })");
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return g_statusWindow.simConnected.load() == 1; }, 3000ms));
    EXPECT_EQ(g_waitingForSim.load(), 0);
}

// A client library that cannot be used (a missing SimConnect.dll on
// Windows) keeps the link waiting as for a simulator that is not running:
// the reason once on the message line and in the log, again when it
// changes, and the connection as soon as the library is there.
TEST_F(SimClientTest, LibraryProblemIsToldOnceAndTheOpenRetried) {
    start();
    const std::string missing = "SimConnect.dll not found in C:\\ORVL nor on the system's search path";
    const std::string unfit = "SimConnect.dll at C:\\ORVL\\SimConnect.dll lacks SimConnect_Open";
    simconnect::gf_setClientLibraryProblem(missing);
    startThread();
    ASSERT_TRUE(gf_waitFor([&] { return test::informationText() == missing; }));
    std::this_thread::sleep_for(2500ms); // more attempts, told no more
    EXPECT_EQ(g_waitingForSim.load(), 1);
    EXPECT_EQ(sim->connectionCount(), 0u);

    simconnect::gf_setClientLibraryProblem(unfit);
    ASSERT_TRUE(gf_waitFor([&] { return test::informationText() == unfit; }));
    simconnect::gf_setClientLibraryProblem({});
    ASSERT_TRUE(gf_waitFor([] { return g_statusWindow.simConnected.load() == 1; }));
    EXPECT_EQ(g_waitingForSim.load(), 0);

    const std::string log = test::logText();
    EXPECT_EQ(lf_count(log, missing + "\r\n"), 1u) << log;
    EXPECT_EQ(lf_count(log, unfit + "\r\n"), 1u) << log;
    EXPECT_EQ(lf_count(log, "SimConnect client library"), 0u) << "the embedded simulator has no file";
    EXPECT_TRUE(exitRequests().empty());
}

TEST_F(SimClientTest, EndsBeforeOpeningWhenAnExitRuns) {
    start();
    g_exitInProgress.store(1);
    startThread();
    thread.join();
    EXPECT_EQ(sim->connectionCount(), 0u);
    EXPECT_EQ(test::logText().find("Waiting for"), std::string::npos);
}

// A user error stays on the message line; the thread ends, closing the
// connection it no longer dispatches, and nothing asks for an exit.
TEST_F(SimClientTest, WrongSimulatorEndsTheThreadWithUserError71) {
    start(R"({ "simulator": 2020 })");
    MSFS_2020.store(false);
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return !lf_error().empty(); }));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lf_error(),
              "71: MSFS 2020 is running ..., switch Sim or toggle the Install path checkbox of ORVL");
    EXPECT_NE(test::logText().find("Error 71: MSFS 2020 is running"), std::string::npos);
    EXPECT_EQ(sim->connectionCount(), 0u);
    EXPECT_EQ(g_statusWindow.simConnected.load(), 0);
    EXPECT_TRUE(exitRequests().empty());
}

TEST_F(SimClientTest, LostConnectionAsksForSimWasClosed) {
    start();
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return g_flightRunning.load() == 1; }));
    sim->quit();
    const auto exits = exitRequests(1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].reason, ExitReason::simWasClosed);
    EXPECT_EQ(exits[0].delay, 0u);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g_flightRunning.load(), 0);
    EXPECT_EQ(g_statusWindow.simConnected.load(), 0);
    EXPECT_NE(test::logText().find(" Flight Simulator no longer connected, ORVL will stop ..."),
              std::string::npos);
}

TEST_F(SimClientTest, LostConnectionDuringAnExitAsksForNothing) {
    start();
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return g_flightRunning.load() == 1; }));
    g_exitInProgress.store(1);
    sim->quit();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(exitRequests().empty());
    EXPECT_EQ(test::logText().find("no longer connected"), std::string::npos);
}

} // namespace

namespace {

// The restart puts everything back after a user error; the thread closed
// its connection as it ended, and nothing of it is left to leak.
TEST_F(SimClientTest, ResetAfterAUserErrorClosesTheConnectionAndClearsTheRun) {
    start(R"({ "simulator": 2024 })");
    startThread();
    ASSERT_TRUE(gf_waitFor([] { return !lf_error().empty(); }));
    thread.join();
    ASSERT_EQ(sim->connectionCount(), 0u);
    UserState state;
    state.latitude = 47.0;
    g_userStateCache.store(state);
    g_userObjectId.store(1);
    g_userPositionValid.store(1);
    g_simRequestErrors = 2;
    g_userTitle = "Title";
    gf_queueRemove(4000);
    g_pendingCreations.push_back(PendingCreation{5, 6, "DLH4"});
    g_newObjectIds.push_back(4001);
    std::swap(g_fillPositions, g_sendPositions);
    g_fillPositions->push_back(PositionUpdate{});
    g_statusWindow.userModelKnown.store(0);
    gf_setStatusText(&StatusWindowState::userAircraftTitle, "Title", StatusBand::status);

    gf_resetSimLink();
    EXPECT_EQ(sim->connectionCount(), 0u);
    EXPECT_EQ(g_simConnect, nullptr);
    EXPECT_EQ(g_waitingForSim.load(), 1);
    EXPECT_EQ(g_flightRunning.load(), 0);
    EXPECT_EQ(g_userStateCache.load().latitude, 0.0);
    EXPECT_EQ(g_userObjectId.load(), g_startUserObjectId);
    EXPECT_EQ(g_userPositionValid.load(), 0);
    EXPECT_EQ(g_simRequestErrors, 0);
    EXPECT_TRUE(g_userTitle.empty());
    EXPECT_TRUE(g_removeQueue.empty());
    EXPECT_TRUE(g_pendingCreations.empty());
    EXPECT_TRUE(g_newObjectIds.empty());
    EXPECT_EQ(g_fillPositions, &g_positionBuffers[0]);
    EXPECT_EQ(g_sendPositions, &g_positionBuffers[1]);
    EXPECT_TRUE(g_positionBuffers[0].empty() && g_positionBuffers[1].empty());
    EXPECT_EQ(g_statusWindow.simConnected.load(), 0);
    EXPECT_EQ(g_statusWindow.userModelKnown.load(), 1);
    EXPECT_EQ(gf_statusText(&StatusWindowState::simulatorText), "");
    EXPECT_EQ(gf_statusText(&StatusWindowState::userAircraftTitle), "");
}

} // namespace

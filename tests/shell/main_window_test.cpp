#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "platform/win32/named_mutex.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/shell_test.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ShellTest;

void lf_useHeadless() {
    ::setenv("ORVL_UI", "headless", 1);
}

void lf_waitForWorkers() {
    for (int i = 0; i < 500 && g_activeThreads.load() > 0; ++i)
        std::this_thread::sleep_for(10ms);
}

class EntryTest : public test::FolderTest {};

TEST_F(EntryTest, ASecondInstanceEndsAtOnceAndLeavesTheRunningOnesLogAlone) {
    test::writeFile("Log.txt", "the running instance's log\r\n");
    win32::NamedMutex running;
    ASSERT_TRUE(running.create(g_instanceMutexName));
    EXPECT_EQ(wWinMain(ui::Backend::headless), -1);
    EXPECT_EQ(test::readFile("Log.txt"), "the running instance's log\r\n");
    EXPECT_FALSE(fs::exists("Log0.txt"));
}

TEST_F(EntryTest, AStoredPositionAtALimitOpensTheWindowAtTheDefault) {
    ASSERT_TRUE(gf_createDataFolder());
    test::writeFile(g_parametersPath, "<parameters><parameter name=\"MAIN_WINDOW_X\" value=\"30000\"/>"
                                      "<parameter name=\"MAIN_WINDOW_Y\" value=\"-29999\"/></parameters>");
    ASSERT_TRUE(initInstance("ORVL", ui::Backend::headless));
    EXPECT_EQ(ui::windowPosition(), (ui::Point{400, -29999}));
    ui::destroyMainWindow();
}

// The whole program: the start-up runs, the close button starts the exit
// sequence, which finishes the program through WM_APP_FINISH.
TEST_F(EntryTest, TheCloseButtonEndsTheProgramThroughTheExitSequence) {
    lf_useHeadless();
    fs::create_directory("docs");
    std::jthread user([] {
        // The user waits for the start-up to finish, then closes.
        for (int i = 0; i < 500 && !(ui::hasMainWindow() && ui::isEnabled(MAX_LIVE.controlId)); ++i)
            std::this_thread::sleep_for(10ms);
        lf_waitForWorkers();
        ui::requestClose();
    });
    EXPECT_EQ(wWinMain(ui::Backend::headless), 0);
    lf_waitForWorkers();
    const std::string log = test::readFile("Log.txt");
    EXPECT_NE(log.find("Exiting: USER CLOSED SIM\r\n"), std::string::npos);
    EXPECT_NE(log.find("User closed ORVL\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(g_parametersPath));
    EXPECT_TRUE(fs::exists("RealTraffic.lic"));
    EXPECT_FALSE(g_logOpen.load());
}

class MainWindowTest : public ShellTest {};

TEST_F(MainWindowTest, TheCloseButtonAsksForAnExitAndKeepsTheWindow) {
    ui::headless::pressClose();
    EXPECT_EQ(information(), "Close window button clicked, closing ORVL ...");
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::userClosedSim);
    EXPECT_EQ(request->delay, 0u);
    EXPECT_TRUE(ui::hasMainWindow());
    // A second request while the exit runs is ignored.
    gf_requestExit(ExitReason::restart, 15);
    EXPECT_EQ(g_exitReason.load(), ExitReason::userClosedSim);
}

TEST_F(MainWindowTest, FinishSavesThePositionClosesTheLogAndQuits) {
    ui::moveWindow({120, 35});
    ui::postMessage(WM_APP_FINISH);
    EXPECT_TRUE(ui::processPending());
    EXPECT_EQ(saved("MAIN_WINDOW_X"), "120");
    EXPECT_EQ(saved("MAIN_WINDOW_Y"), "35");
    EXPECT_FALSE(g_logOpen.load());
    const std::string log = test::readFile("Log.txt");
    // The last line is the time of the finish, "Mon Dec 14 02:40:09 2026".
    const std::size_t lastLine = log.rfind("\r\n", log.size() - 3);
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_EQ(log.size() - lastLine - 4, 24u) << log.substr(lastLine);
}

TEST_F(MainWindowTest, AMinimisedWindowKeepsThePreviousPosition) {
    MAIN_WINDOW_X.store(250);
    ui::moveWindow({-32000, 60});
    ui::postMessage(WM_APP_FINISH);
    EXPECT_TRUE(ui::processPending());
    EXPECT_EQ(saved("MAIN_WINDOW_X"), "250");
    EXPECT_EQ(saved("MAIN_WINDOW_Y"), "60");
}

TEST_F(MainWindowTest, StartingOutsideTheProgramFolderIsAUserError) {
    lf_startUpORVL();
    EXPECT_EQ(error(), "41: ORVL must be run from the ORVL folder!");
    EXPECT_EQ(g_activeThreads.load(), 0u);
    EXPECT_FALSE(exitRequest());
}

} // namespace

#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/output_file.h"
#include "core/settings.h"
#include "core/write_failure.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "platform/win32/environment.h"
#include "platform/win32/named_mutex.h"
#include "shell/exit_sequence.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/process_limits.h"
#include "support/program_run.h"
#include "support/roaming_folder.h"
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
    win32::setEnvironment("ORVL_UI", "headless");
}

// The waits below bound only a run that never gets there: a minute, for any
// busy machine.
void lf_waitForWorkers() {
    for (int i = 0; i < 6000 && g_activeThreads.load() > 0; ++i)
        std::this_thread::sleep_for(10ms);
}

// The whole program runs in these tests: it starts from a clean exit state
// and message line, whatever the tests before it left (FolderTest puts both
// back before each test), and what the run leaves (the readers' stop flags
// raised by its exit among them) is cleared as the test ends.
class EntryTest : public test::FolderTest {
protected:
    void SetUp() override { test::ownInstanceMutex(); }
    void TearDown() override {
        test::clearRunState();
        FolderTest::TearDown();
    }
};

TEST_F(EntryTest, ASecondInstanceEndsAtOnceAndLeavesTheRunningOnesLogAlone) {
    test::writeFile("Log.txt", "the running instance's log\r\n");
    win32::NamedMutex running;
    ASSERT_EQ(running.create(g_instanceMutexName), win32::MutexOutcome::created);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(wWinMain(ui::Backend::headless), -1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ORVL is already running"), std::string::npos) << said;
    EXPECT_NE(said.find("this copy ends"), std::string::npos) << said;
    EXPECT_EQ(test::readFile("Log.txt"), "the running instance's log\r\n");
    EXPECT_FALSE(fs::exists("Log0.txt"));
}

// A user named Jürgen: the shell's roaming folder and the program's folder
// have a letter outside ASCII in their names. The program finds its settings
// there, reads them, writes back what was missing, and logs in its folder.
TEST_F(EntryTest, FoldersNamedWithLettersBeyondAsciiHoldTheSettingsAndTheLog) {
    lf_useHeadless();
    const fs::path user = folders.root() / u8"J\u00fcrgen";
    test::RoamingFolder roaming(user);
    const fs::path program = user / u8"ORVL \u00e9t\u00e9";
    fs::create_directories(program / "docs");
    fs::current_path(program);
    const fs::path parameters = roaming.path() / "ORVL" / "parameters.xml";
    test::writeFile(parameters, "<?xml version=\"1.0\"?>\n<parameters>\n"
                                "<parameter name=\"MAX_LIVE\" value=\"7\"/>\n</parameters>\n");
    std::jthread closer([] {
        for (int i = 0; i < 500 && !ui::hasMainWindow(); ++i)
            std::this_thread::sleep_for(10ms);
        lf_waitForWorkers();
        ui::requestClose();
    });
    wWinMain(ui::Backend::headless);
    closer.join();
    lf_waitForWorkers();
    EXPECT_EQ(g_parametersPath, parameters);
    EXPECT_EQ(MAX_LIVE.get(), 7);
    const std::string saved = test::readFile(parameters);
    EXPECT_NE(saved.find("name=\"MAX_LIVE\" value=\"7\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("name=\"LATERAL_RANGE\""), std::string::npos) << saved; // a default added
    const std::string log = test::readFile(program / "Log.txt");
    EXPECT_NE(log.find("Exiting: USER CLOSED SIM\r\n"), std::string::npos) << log;
    fs::current_path(folders.work());
}

// Not being able to make the lock is no proof of another copy: the program
// runs, and says why it cannot tell on standard error and in its log.
TEST_F(EntryTest, ALockFileThatCannotBeMadeIsReportedAndTheProgramRuns) {
    ORVL_SKIP_ON_WINDOWS("the named mutex has no lock file there");
    lf_useHeadless();
    fs::create_directory("docs");
    fs::create_directories(folders.local() / "Local_$Orvalin$.lock");
    std::jthread user([] {
        for (int i = 0; i < 6000 && !ui::hasMainWindow(); ++i)
            std::this_thread::sleep_for(10ms);
        lf_waitForWorkers();
        ui::requestClose();
    });
    ::testing::internal::CaptureStderr();
    EXPECT_NE(wWinMain(ui::Backend::headless), -1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    user.join();
    lf_waitForWorkers();
    EXPECT_NE(said.find("ORVL cannot make its instance lock"), std::string::npos) << said;
    const std::string log = test::readFile("Log.txt");
    EXPECT_NE(log.find("===> ORVL cannot make its instance lock"), std::string::npos);
    EXPECT_NE(log.find("so it cannot tell whether another copy runs\r\n"), std::string::npos);
    EXPECT_NE(log.find("Exiting: USER CLOSED SIM\r\n"), std::string::npos);
}

// A start without its log (here a read-only file system, injected from the
// environment as the CI check does it): the window opens and shows why,
// standard error says it too, and the program ends by itself after the
// pause of a system error with the code of a start that failed, leaving no
// file behind.
TEST_F(EntryTest, ALogThatCannotBeMadeIsShownInTheWindowBeforeTheProgramEnds) {
    lf_useHeadless();
    fs::create_directory("docs");
    win32::setEnvironment(g_writeFaultVariable, "EROFS");
    const auto pause = g_exitTimings.systemErrorPause;
    g_exitTimings.systemErrorPause = 20ms;
    ::testing::internal::CaptureStderr();
    const int code = wWinMain(ui::Backend::headless);
    const std::string said = ::testing::internal::GetCapturedStderr();
    g_exitTimings.systemErrorPause = pause;
    win32::unsetEnvironment(g_writeFaultVariable);
    lf_waitForWorkers();
    const std::string told = "sys error 40: Failed to write file Log.txt (Read-only file system)";
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "ORVL: " + told + "\n");
    const auto painted = ui::headless::lastPaint();
    EXPECT_EQ(ui::headless::textsEqual(painted, told).size(), 1u);
    EXPECT_EQ(ui::headless::fillColourAt(painted, 860, 465), ui::rgb(255, 0, 0));
    EXPECT_FALSE(fs::exists("Log.txt"));
    EXPECT_FALSE(fs::exists(g_parametersPath)) << "a program that could not start touches no setting";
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
        // The user waits for the start-up to stop at its error, then closes.
        const auto errorShown = [] {
            std::lock_guard lock(g_messageLine.mutex);
            return !g_messageLine.error.empty();
        };
        for (int i = 0; i < 6000 && !(ui::hasMainWindow() && errorShown()); ++i)
            std::this_thread::sleep_for(10ms);
        lf_waitForWorkers();
        ui::requestClose();
    });
    // No service key in this folder: the start-up stopped at error 899,
    // which still stands when the program ends.
    EXPECT_EQ(wWinMain(ui::Backend::headless), 2);
    lf_waitForWorkers();
    const std::string log = test::readFile("Log.txt");
    EXPECT_NE(log.find("Error 899"), std::string::npos);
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

// The process's exit code tells a script how the program ended.
struct ExitCodeCase {
    const char* name;
    ExitReason reason;
    const char* error; // standing on the message line at the finish
    int code;
    bool writeFailed = false; // a file (the log among them) could not be written
};

class ExitCodeTest : public ShellTest, public ::testing::WithParamInterface<ExitCodeCase> {};

TEST_P(ExitCodeTest, TheFinishAnswersHowTheProgramEnded) {
    const ExitCodeCase& c = GetParam();
    g_exitReason.store(c.reason);
    g_writeFailed.store(c.writeFailed);
    if (c.error != nullptr)
        gf_showError(c.error);
    ui::postMessage(WM_APP_FINISH);
    EXPECT_EQ(ui::runMessageLoop(), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExitCodeTest,
    ::testing::Values(
        ExitCodeCase{"ClosedByTheUser", ExitReason::userClosedSim, nullptr, 0},
        ExitCodeCase{"SimulatorClosed", ExitReason::simWasClosed, nullptr, 0},
        ExitCodeCase{"ClosedWithAUserErrorStanding", ExitReason::userClosedSim,
                     "899: No RealTraffic license found", 2},
        ExitCodeCase{"SimulatorLinkFailed", ExitReason::simWasClosed, "Exception in SimClient", 2},
        ExitCodeCase{"SystemError", ExitReason::systemError, "mainLoop: bad allocation", 3},
        // Told when it happened, but a later step may have
        // cleared the message line since.
        ExitCodeCase{"AWriteFailedEarlier", ExitReason::userClosedSim, nullptr, 2, true},
        ExitCodeCase{"AWriteFailedBeforeASystemError", ExitReason::systemError, nullptr, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AMinimisedWindowKeepsThePreviousPosition) {
    MAIN_WINDOW_X.store(250);
    ui::moveWindow({-32000, 60});
    ui::postMessage(WM_APP_FINISH);
    EXPECT_TRUE(ui::processPending());
    EXPECT_EQ(saved("MAIN_WINDOW_X"), "250");
    EXPECT_EQ(saved("MAIN_WINDOW_Y"), "60");
}

TEST_F(MainWindowTest, StartingOutsideTheProgramFolderIsAUserError) {
    // On a thread of its own, as the program runs it: the start-up names its
    // thread, and the test's own must keep its name.
    std::jthread(lf_startUpORVL).join();
    EXPECT_EQ(error(), "41: ORVL must be run from the ORVL folder!");
    EXPECT_EQ(g_activeThreads.load(), 0u);
    EXPECT_FALSE(exitRequest());
}

} // namespace

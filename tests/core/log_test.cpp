#include "core/exceptions.h"
#include "core/log.h"
#include "core/output_file.h"
#include "core/write_failure.h"
#include "platform/win32/path_text.h"
#include "support/file_size_limit.h"
#include "support/message_text.h"
#include "support/process_limits.h"
#include "support/stderr_pipe.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

namespace {

class LogTest : public test::FolderTest {};

TEST_F(LogTest, WritersBeforeOpenDoNothing) {
    gf_logLine("a");
    gf_logError("b");
    gf_logIndented("c");
    EXPECT_FALSE(fs::exists("Log.txt"));
}

TEST_F(LogTest, BannerIsTheOnlyLineOfAFreshLog) {
    gf_openLog();
    const std::string text = test::logText();
    EXPECT_NE(text.find(" (utc) ORVL version 10.7.1 for MSFS 2020/2024\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\n"), text.size() - 2);
}

// Rotation with 0 to 3 old generations present.
struct RotationCase {
    bool log, log0, log00;
    const char* expect0;  // Log0.txt afterwards, nullptr = absent
    const char* expect00; // Log00.txt afterwards
};

class LogRotationTest : public test::FolderTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(LogRotationTest, ShiftsGenerations) {
    const auto& c = GetParam();
    if (c.log)
        writeFile("Log.txt", "current");
    if (c.log0)
        writeFile("Log0.txt", "previous");
    if (c.log00)
        writeFile("Log00.txt", "oldest");
    gf_openLog();
    if (c.expect0)
        EXPECT_EQ(readFile("Log0.txt"), c.expect0);
    else
        EXPECT_FALSE(fs::exists("Log0.txt"));
    if (c.expect00)
        EXPECT_EQ(readFile("Log00.txt"), c.expect00);
    else
        EXPECT_FALSE(fs::exists("Log00.txt"));
    EXPECT_NE(test::logText().find("ORVL version"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Generations, LogRotationTest,
                         ::testing::Values(RotationCase{false, false, false, nullptr, nullptr},
                                           RotationCase{true, false, false, "current", nullptr},
                                           RotationCase{true, true, false, "current", "previous"},
                                           RotationCase{true, true, true, "current", "previous"},
                                           RotationCase{false, true, true, "previous", "previous"}),
                         [](const auto& info) {
                             const RotationCase& c = info.param;
                             return std::string(c.log ? "Log" : "") + (c.log0 ? "Log0" : "") +
                                    (c.log00 ? "Log00" : "") + (c.log || c.log0 || c.log00 ? "" : "None");
                         });

TEST_F(LogTest, ErrorLinesAreOnDiskAtOnce) {
    gf_openLog();
    gf_logError("x");
    // Read without flushing: the error line must already be there.
    EXPECT_NE(readFile("Log.txt").find("===> x\r\n"), std::string::npos);
}

// Nobody flushes here: the log's own flusher must bring the line to the
// file. The wait is generous; the flusher's delay is a quarter of a second.
TEST_F(LogTest, OrdinaryLinesReachTheFileWithoutAFlush) {
    gf_openLog();
    gf_logLine("ordinary");
    bool found = false;
    for (int i = 0; i < 400 && !found; ++i) {
        found = readFile("Log.txt").find("ordinary\r\n") != std::string::npos;
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(found);
}

// A crash writes out what waits before the process dies: the child logs a
// line and dies at once, long before the flusher's delay has passed.
struct CrashCase {
    const char* name;
    void (*crash)();
};

class LogCrashTest : public test::FolderTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(LogCrashTest, KeepsTheLastLines) {
    ORVL_SKIP_ON_WINDOWS("a death test's child starts afresh there, in test folders of its own, so the "
                         "parent cannot read the log it left");
    const auto died = [](int status) { return !::testing::ExitedWithCode(0)(status); };
    EXPECT_EXIT(
        {
            gf_openLog();
            gf_logLine("the last words");
            gf_logIndented("and a detail");
            GetParam().crash();
        },
        died, "");
    const std::string text = readFile("Log.txt");
    EXPECT_NE(text.find("the last words\r\n          and a detail\r\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Crashes, LogCrashTest,
                         ::testing::Values(CrashCase{"Abort", [] { std::abort(); }},
                                           CrashCase{"Segfault", [] { std::raise(SIGSEGV); }},
                                           CrashCase{"Terminate", [] { std::terminate(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every line end on disk is CR LF, also where a text holds line breaks of
// its own.
TEST_F(LogTest, LineBreaksInsideATextAreCrLf) {
    gf_openLog();
    gf_logLine("Restarting after 15 seconds\n\n");
    gf_logIndented("a\r\nb");
    gf_logError("x\ny");
    const std::string text = test::logText();
    EXPECT_NE(text.find("\r\nRestarting after 15 seconds\r\n\r\n\r\n          a\r\nb\r\n===> x\r\ny\r\n"),
              std::string::npos);
    // No LF without its CR anywhere.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text[at - 1], '\r') << "at " << at;
}

TEST_F(LogTest, IndentedLinesHaveTenBlanks) {
    gf_openLog();
    gf_logIndented("x");
    gf_logLine("plain");
    EXPECT_NE(test::logText().find("\r\n          x\r\nplain\r\n"), std::string::npos);
}

// Log.txt that cannot be opened while the rotation finds nothing to copy: a
// link into a folder that does not exist. Only the open fails, with code 40,
// and every later write is a no-op.
TEST_F(LogTest, OpenFailureThrowsCode40) {
    ORVL_SKIP_ON_WINDOWS("the test makes a symbolic link, which libstdc++ cannot make there");
    fs::create_symlink("no_such_folder/Log.txt", "Log.txt");
    try {
        gf_openLog();
        FAIL() << "no exception";
    } catch (const orv::SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 40: Failed to write file Log.txt (No such file or directory)");
    }
    EXPECT_FALSE(g_logOpen.load());
    gf_logLine("ignored");
    gf_logError("ignored");
    EXPECT_FALSE(fs::exists("no_such_folder"));
    EXPECT_FALSE(fs::exists("Log0.txt"));
}

// A folder where Log.txt belongs fails already in the rotation, which cannot
// copy it: that is the file system's error, not code 40.
TEST_F(LogTest, ARotationThatCannotCopyIsTheFileSystemsError) {
    fs::create_directory("Log.txt");
    EXPECT_THROW(gf_openLog(), fs::filesystem_error);
    EXPECT_FALSE(g_logOpen.load());
}

// A disk that stops taking the log's bytes once `room` more have been
// written: injected, or a real refusal of the kernel (a file-size limit,
// EFBIG), which a non-root test can have.
struct LogFault {
    const char* name;
    std::function<void(std::uintmax_t used, std::uintmax_t room)> begin;
    std::function<void()> end;
    const char* reason;
    bool fileSizeLimit; // only where the platform limits file sizes
};

const LogFault kLogFaults[] = {
    {"Injected",
     [](std::uintmax_t, std::uintmax_t room) { gf_injectWriteFault(ENOSPC, static_cast<long long>(room)); },
     [] { gf_clearWriteFault(); }, "No space left on device", false},
    {"FileSizeLimit", [](std::uintmax_t used, std::uintmax_t room) { test::limitFileSize(used + room); },
     [] { test::unlimitFileSize(); }, "File too large", true},
};

void PrintTo(const LogFault& fault, std::ostream* out) {
    *out << fault.name;
}

class LogFailureTest : public test::FolderTest, public ::testing::WithParamInterface<LogFault> {
protected:
    void SetUp() override {
        if (GetParam().fileSizeLimit && !test::canLimitFileSize())
            GTEST_SKIP() << "no per-process file size limit here; the injected fault stands in for it";
    }
    void TearDown() override {
        GetParam().end();
        FolderTest::TearDown();
    }
    // How often standard error says that the log failed, and in which words.
    static std::size_t toldTimes(const std::string& said, const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++count;
        return count;
    }
    std::string toldText() const {
        return std::string("sys error 40: Failed to write file Log.txt (") + GetParam().reason + ")";
    }
};

// The disk fills in the middle of a line: the log is cut back to its last
// whole line, says so once (standard error and the message line), ignores
// what follows, and the process is marked for its exit code.
TEST_P(LogFailureTest, ALogThatFillsTheDiskEndsWithAWholeLineAndSaysSoOnce) {
    gf_openLog();
    gf_logLine("a whole line");
    gf_flushLog();
    const std::string whole = readFile("Log.txt");
    test::StderrPipe stderrPipe;
    GetParam().begin(whole.size(), 10);
    gf_logLine("a line too long for the room that is left");
    gf_flushLog();
    gf_logError("a line after the failure");
    gf_flushLog();
    gf_closeLog();
    GetParam().end();
    const std::string said = stderrPipe.take();
    EXPECT_EQ(readFile("Log.txt"), whole);
    EXPECT_EQ(toldTimes(said, "ORVL: " + toldText() + "\n"), 1u) << said;
    EXPECT_EQ(test::errorText(), toldText());
    EXPECT_TRUE(g_writeFailed.load());
}

// Not even the first line fits: no empty Log.txt is left.
TEST_P(LogFailureTest, ALogThatNeverTookALineIsNotLeftEmpty) {
    test::StderrPipe stderrPipe;
    GetParam().begin(0, 0);
    gf_openLog();
    gf_logLine("a line");
    gf_closeLog();
    GetParam().end();
    const std::string said = stderrPipe.take();
    EXPECT_FALSE(fs::exists("Log.txt"));
    EXPECT_EQ(toldTimes(said, toldText()), 1u) << said;
}

// A rotation that cannot copy a generation whole stops before Log.txt is
// emptied: every generation stays as it was, and no partial copy is left.
TEST_P(LogFailureTest, ARotationOnAFullDiskKeepsEveryGeneration) {
    writeFile("Log.txt", std::string(5000, 'c'));
    writeFile("Log0.txt", std::string(5000, 'p'));
    GetParam().begin(0, 0);
    EXPECT_THROW(gf_openLog(), fs::filesystem_error);
    GetParam().end();
    EXPECT_EQ(readFile("Log.txt"), std::string(5000, 'c'));
    EXPECT_EQ(readFile("Log0.txt"), std::string(5000, 'p'));
    EXPECT_FALSE(fs::exists("Log00.txt"));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator("."))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    EXPECT_FALSE(g_logOpen.load());
}

INSTANTIATE_TEST_SUITE_P(Faults, LogFailureTest, ::testing::ValuesIn(kLogFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The log is cut back at the path it was opened at, kept as UTF-8 text for
// the crash hook: in a folder named with letters beyond ASCII (a user
// "Jürgen" on Windows) that text must be read back as UTF-8, or the cut
// misses the file and half a line stays.
TEST_F(LogTest, ALogThatFillsTheDiskInAFolderNamedBeyondAsciiEndsWithAWholeLine) {
    const fs::path folder = win32::pathFromText("J\u00fcrgen \u03a9");
    fs::create_directory(folder);
    fs::current_path(folder);
    gf_openLog();
    gf_logLine("a whole line");
    gf_flushLog();
    const std::string whole = readFile("Log.txt");
    test::StderrPipe stderrPipe;
    gf_injectWriteFault(ENOSPC, 10);
    gf_logLine("a line too long for the room that is left");
    gf_flushLog();
    gf_closeLog();
    gf_clearWriteFault();
    stderrPipe.take();
    EXPECT_EQ(readFile("Log.txt"), whole);
    EXPECT_TRUE(g_writeFailed.load());
}

TEST(ExceptionsTest, Texts) {
    EXPECT_STREQ(orv::UserErrorException(41, "abc").what(), "41: abc");
    EXPECT_STREQ(orv::UserErrorException(99, "abc").what(), "abc");
    EXPECT_STREQ(orv::SysErrorException(40, "abc").what(), "sys error 40: abc");
    try {
        throw orv::UserErrorException(5, "x");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "5: x");
    }
}

} // namespace

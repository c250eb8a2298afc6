// A crash while the log hands its waiting lines to the file: the crash hook
// writes out what waits, but lines the file has already been given must not
// be written a second time. The moment is reached with the program's own
// calls: this binary's fwrite() and fflush() pass everything on, and once a
// test arms them, the flush of the marked line is followed by the crash (on
// the writing thread, or on another one while the writer is held just after
// it).
#include "core/log.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

using FwriteFunction = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
using FflushFunction = int (*)(std::FILE*);

constexpr std::string_view kMarkedLine = "handed over once";

enum class AfterWrite { nothing, crashHere, holdWriter };
std::atomic<AfterWrite> g_afterMarkedWrite{AfterWrite::nothing};
sem_t g_written;

void lf_afterMarkedWrite() {
    switch (g_afterMarkedWrite.exchange(AfterWrite::nothing)) {
    case AfterWrite::nothing:
        break;
    case AfterWrite::crashHere:
        std::abort();
    case AfterWrite::holdWriter:
        // The other thread crashes now; this one stays between the write
        // and the reset of the waiting lines for a while.
        ::sem_post(&g_written);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        break;
    }
}

} // namespace

// The log hands its lines to the file with fwrite() and then fflush(): the
// bytes are in the file when the flush returns, which is the moment the
// crash is made to come. The marked line is noted on its way through fwrite.
std::atomic<bool> g_markedWritten{false};

extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    // The fwrite() this binary would call without this one.
    static const auto realFwrite = reinterpret_cast<FwriteFunction>(::dlsym(RTLD_NEXT, "fwrite"));
    const std::size_t written = realFwrite(data, size, count, file);
    if (g_afterMarkedWrite.load() != AfterWrite::nothing && written > 0 &&
        std::string_view(static_cast<const char*>(data), size * count).find(kMarkedLine) !=
            std::string_view::npos)
        g_markedWritten.store(true);
    return written;
}

extern "C" int fflush(std::FILE* file) {
    static const auto realFflush = reinterpret_cast<FflushFunction>(::dlsym(RTLD_NEXT, "fflush"));
    const int result = realFflush(file);
    if (result == 0 && file != nullptr && g_markedWritten.exchange(false))
        lf_afterMarkedWrite();
    return result;
}

namespace {

class LogHandOverTest : public test::FolderTest, public ::testing::WithParamInterface<AfterWrite> {};

TEST_P(LogHandOverTest, ACrashWritesNoLineTwice) {
    const auto died = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
    EXPECT_EXIT(
        {
            gf_openLog();
            gf_logLine(kMarkedLine);
            ::sem_init(&g_written, 0, 0);
            g_afterMarkedWrite.store(GetParam());
            if (GetParam() == AfterWrite::crashHere) {
                gf_flushLog();
            } else {
                std::thread writer([] { gf_flushLog(); });
                while (::sem_wait(&g_written) != 0) {
                }
                std::abort();
            }
        },
        died, "");
    const std::string text = test::readFile("Log.txt");
    const auto first = text.find(kMarkedLine);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(kMarkedLine, first + 1), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Crashes, LogHandOverTest,
                         ::testing::Values(AfterWrite::crashHere, AfterWrite::holdWriter),
                         [](const auto& info) {
                             return std::string(info.param == AfterWrite::crashHere ? "OnTheWritingThread"
                                                                                    : "OnAnotherThread");
                         });

} // namespace

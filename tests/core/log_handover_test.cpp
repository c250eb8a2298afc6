// A crash while the log hands its waiting lines to the file: the crash hook
// writes out what waits, but lines the file has already been given must not
// be written a second time. The moment is reached with the program's own
// calls: this binary's write() and writev() pass everything on, and once a
// test arms them, the write of the marked line is followed by the crash (on
// the writing thread, or on another one while the writer is held just after
// it).
#include "core/log.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <semaphore.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
using WritevFunction = ssize_t (*)(int, const struct iovec*, int);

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

// The file streams write through both.
extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    // The write() this binary would call without this one.
    static const auto realWrite = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
    const ssize_t written = realWrite(fd, data, size);
    if (g_afterMarkedWrite.load() != AfterWrite::nothing && written > 0 &&
        std::string_view(static_cast<const char*>(data), size).find(kMarkedLine) != std::string_view::npos)
        lf_afterMarkedWrite();
    return written;
}

extern "C" ssize_t writev(int fd, const struct iovec* pieces, int count) {
    static const auto realWritev = reinterpret_cast<WritevFunction>(::dlsym(RTLD_NEXT, "writev"));
    const ssize_t written = realWritev(fd, pieces, count);
    bool marked = false;
    for (int i = 0; i < count && g_afterMarkedWrite.load() != AfterWrite::nothing; ++i)
        marked = marked || std::string_view(static_cast<const char*>(pieces[i].iov_base), pieces[i].iov_len)
                                   .find(kMarkedLine) != std::string_view::npos;
    if (marked && written > 0)
        lf_afterMarkedWrite();
    return written;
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

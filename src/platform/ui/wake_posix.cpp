// The GUI thread's wake-up on Linux: a non-blocking pipe, written by every
// cross-thread post and by the handler of SIGINT and SIGTERM.

#include "platform/ui/wake.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace ui::detail {
namespace {

// The pipe is made once and kept for the process's life so that the signal
// handler can always write to it. Lock-free atomics, so the signal handler
// may touch them.
int g_wakeRead = -1;
std::atomic<int> g_wakeWrite{-1};
std::atomic<bool> g_closeSignalled{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void lf_writeWakeByte(char byte) {
    const int fd = g_wakeWrite.load();
    if (fd >= 0) {
        // A full pipe already guarantees a wake-up; the result is of no use.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

extern "C" void lf_onCloseSignal(int) {
    g_closeSignalled.store(true);
    lf_writeWakeByte('s');
}

} // namespace

void makeWake() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            g_wakeRead = fds[0];
            g_wakeWrite.store(fds[1]);
        }
    });
}

void wake() {
    lf_writeWakeByte('w');
}

void drainWake() {
    char buffer[256];
    while (g_wakeRead >= 0 && ::read(g_wakeRead, buffer, sizeof buffer) > 0) {
    }
}

void waitForWake() {
    pollfd fd{g_wakeRead, POLLIN, 0};
    while (g_wakeRead >= 0 && ::poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
}

int wakeFd() {
    return g_wakeRead;
}

bool takeCloseSignal() {
    return g_closeSignalled.exchange(false);
}

void installCloseSignalHandlers() {
    makeWake();
    struct sigaction action {};
    action.sa_handler = lf_onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace ui::detail

/*
 * Ends the GUI thread's blocking wait from other threads or a signal handler by writing a byte to
 * a pipe. The waiter polls the read end and drainWake empties it. The bytes' values are discarded,
 * so a close signal is known only by its flag.
 */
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

// Lock-free atomics, so the signal handler may touch them.
int g_wakeRead = -1;
std::atomic<int> g_wakeWrite{-1};
std::atomic<bool> g_closeSignalled{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void lf_onCloseSignal(int) {
    // Set before the write, so the thread that the byte wakes already sees the flag.
    g_closeSignalled.store(true);
    const int fd = g_wakeWrite.load();
    if (fd >= 0) {
        const char byte = 's';
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

} // namespace

void makeWake() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        // Non-blocking, so a full pipe cannot stall a writer and drainWake's last read returns
        // instead of hanging. On failure both ends stay -1.
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            g_wakeRead = fds[0];
            g_wakeWrite.store(fds[1]);
        }
    });
}

void wake() {
    const int fd = g_wakeWrite.load();
    if (fd >= 0) {
        const char byte = 'w';
        // A full pipe already guarantees a wake-up; the result is of no use.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

void drainWake() {
    char buffer[256];
    while (g_wakeRead >= 0 && ::read(g_wakeRead, buffer, sizeof buffer) > 0) {
    }
}

int wakeDescriptor() {
    return g_wakeRead;
}

// Leaves the byte in the pipe: without drainWake the next wait returns at once. Signals interrupt
// poll even with SA_RESTART, hence the retry.
void waitForWake(int descriptor) {
    pollfd fd{descriptor, POLLIN, 0};
    while (descriptor >= 0 && ::poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
}

void installCloseSignals() {
    makeWake();
    struct sigaction action {};
    action.sa_handler = lf_onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool takeCloseSignal() {
    // Reads and clears in one step; several signals between calls count as one.
    return g_closeSignalled.exchange(false);
}

} // namespace ui::detail

#include "platform/win32/crash_hook.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace win32 {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);

std::atomic<void (*)()> s_hook{nullptr};
// Set by the first crashing thread; a second fault (in the hook itself, or
// on another thread at the same moment) goes straight to the old handler.
std::atomic<bool> s_crashing{false};
struct sigaction s_previous[kSignalCount];
std::atomic<bool> s_installed{false};

std::size_t lf_slot(int signal) {
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kFatalSignals[i] == signal)
            return i;
    return 0;
}

void lf_onFatalSignal(int signal) {
    const int savedErrno = errno;
    if (!s_crashing.exchange(true))
        if (void (*hook)() = s_hook.load())
            hook();
    // Back to what was there before, and the same signal again: when this
    // handler returns it is delivered (a fault also recurs at once), and the
    // process ends as it would have without the hook.
    sigaction(signal, &s_previous[lf_slot(signal)], nullptr);
    errno = savedErrno;
    raise(signal);
}

} // namespace

void setCrashHook(void (*hook)()) {
    s_hook.store(hook);
    if (s_installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_handler = lf_onFatalSignal;
    sigemptyset(&action.sa_mask);
    // On the alternate signal stack where the thread has one (a sanitizer
    // sets it up), so a stack overflow still reaches the hook and the
    // handler before it.
    action.sa_flags = SA_ONSTACK;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &s_previous[i]);
}

void crashAppend(const char* path, const char* data, std::size_t size) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

} // namespace win32

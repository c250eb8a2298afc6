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

// A fault of the program's own code (a bad address, a division by zero, a
// bad instruction) that the kernel raised as the instruction ran: returning
// runs the instruction again, and the fault recurs with its own address and
// code. A signal sent by a process or by raise() (SIGABRT always) carries a
// code of 0 or below and would not come back by itself.
bool lf_recursOnReturn(int signal, const siginfo_t* info) {
    const bool synchronous = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    return synchronous && info != nullptr && info->si_code > 0;
}

void lf_onFatalSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (!s_crashing.exchange(true))
        if (void (*hook)() = s_hook.load())
            hook();
    // Back to what was there before, so the process ends as it would have
    // without the hook. A fault recurs as this handler returns, and the
    // handler before (a sanitizer's, a debugger's, the default's core dump)
    // sees it as it is: the address and the kind of the real fault, not a
    // signal this handler sent. Any other signal is sent again.
    sigaction(signal, &s_previous[lf_slot(signal)], nullptr);
    errno = savedErrno;
    if (!lf_recursOnReturn(signal, info))
        raise(signal);
}

} // namespace

void setCrashHook(void (*hook)()) {
    s_hook.store(hook);
    if (s_installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_sigaction = lf_onFatalSignal;
    sigemptyset(&action.sa_mask);
    // On the alternate signal stack where the thread has one (a sanitizer
    // sets it up), so a stack overflow still reaches the hook and the
    // handler before it.
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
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

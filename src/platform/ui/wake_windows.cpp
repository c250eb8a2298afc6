#include "platform/ui/wake.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace ui::detail {
namespace {

std::atomic<HANDLE> g_wakeEvent{nullptr};
std::atomic<bool> g_closeSignalled{false};

// SIGINT (the C run time's form of a console's Ctrl+C) and SIGTERM.
extern "C" void lf_onCloseSignal(int signal) {
    g_closeSignalled.store(true);
    wake();
    // The run time resets the handler before it calls it.
    std::signal(signal, lf_onCloseSignal);
}

// Ctrl+Break and the console's close button; Ctrl+C goes on to the run
// time's handler, which raises SIGINT. Runs on a thread of its own.
BOOL WINAPI lf_onConsoleEvent(DWORD event) {
    if (event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    g_closeSignalled.store(true);
    wake();
    return TRUE;
}

} // namespace

void makeWake() {
    static std::once_flag once;
    // Auto-reset: one wait takes one wake-up, and wake-ups before the wait
    // are not lost.
    std::call_once(once, [] { g_wakeEvent.store(::CreateEventW(nullptr, FALSE, FALSE, nullptr)); });
}

void wake() {
    if (HANDLE event = g_wakeEvent.load())
        ::SetEvent(event);
}

// The auto-reset event drains itself.
void drainWake() {}

int wakeDescriptor() {
    return -1;
}

void waitForWake(int /*descriptor*/) {
    if (HANDLE event = g_wakeEvent.load())
        ::WaitForSingleObject(event, INFINITE);
}

void installCloseSignals() {
    makeWake();
    std::signal(SIGINT, lf_onCloseSignal);
    std::signal(SIGTERM, lf_onCloseSignal);
    ::SetConsoleCtrlHandler(lf_onConsoleEvent, TRUE);
}

bool takeCloseSignal() {
    return g_closeSignalled.exchange(false);
}

} // namespace ui::detail

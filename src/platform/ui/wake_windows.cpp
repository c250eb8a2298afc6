// The GUI thread's wake-up on Windows. The headless back end waits on an
// auto-reset event; the Win32 back end waits in GetMessageW, which only a
// message ends, so a wake-up also posts one message to the main window. One
// posted message at a time is enough (the GUI thread runs the whole queue
// for it), and a thread that posts in a burst must not fill the thread's
// message queue, whose size Windows limits.
//
// The close requests: the console's Ctrl+C, Ctrl+Break and close button
// (where the program has a console), delivered on a thread that the system
// starts for them, and SIGINT and SIGTERM as the C run time raises them.

#include "platform/ui/wake.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace ui::detail {
namespace {

std::atomic<HANDLE> g_wakeEvent{nullptr};
std::atomic<HWND> g_wakeWindow{nullptr};
// Set while a wake message is on its way; drainWake clears it.
std::atomic<bool> g_wakePosted{false};
std::atomic<bool> g_closeSignalled{false};

extern "C" void lf_onCloseSignal(int signal) {
    g_closeSignalled.store(true);
    wake();
    // The run time resets the handler before it calls it.
    std::signal(signal, lf_onCloseSignal);
}

BOOL WINAPI lf_onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    g_closeSignalled.store(true);
    wake();
    if (event == CTRL_CLOSE_EVENT) {
        // The system ends the process as soon as this returns: waiting here
        // gives the exit sequence the few seconds that the system allows
        // before it ends the process anyway. The process's own end stops
        // this thread.
        ::Sleep(INFINITE);
    }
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
    const HWND window = g_wakeWindow.load();
    if (window && !g_wakePosted.exchange(true)) {
        // A message that cannot be posted (the window just went away) must
        // not keep the next wake-up from being posted.
        if (!::PostMessageW(window, kWakeMessage, 0, 0))
            g_wakePosted.store(false);
    }
}

// The auto-reset event drains itself; a wake-up after this posts again.
void drainWake() {
    g_wakePosted.store(false);
}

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
    // Registered after the run time's own handler, so it is asked first.
    ::SetConsoleCtrlHandler(lf_onConsoleEvent, TRUE);
}

bool takeCloseSignal() {
    return g_closeSignalled.exchange(false);
}

void setWakeWindow(void* window) {
    g_wakeWindow.store(static_cast<HWND>(window));
    g_wakePosted.store(false);
}

} // namespace ui::detail

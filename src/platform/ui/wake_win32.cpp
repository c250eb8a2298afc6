// The GUI thread's wake-up on Windows. The headless back end waits on an
// event object; the Win32 back end waits in GetMessageW, which only a message
// ends, so a wake-up also posts one message to the main window. One posted
// message at a time is enough (the GUI thread runs the whole queue for it),
// and a thread that posts in a burst must not fill the thread's message
// queue, whose size Windows limits.
//
// The system's close request is a console control event (Ctrl+C, Ctrl+Break,
// the console window's close button), delivered on a thread that the system
// starts for it; a program without a console never gets one.

#include "platform/ui/wake.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace ui::detail {
namespace {

HANDLE g_wakeEvent = nullptr; // auto-reset; made once, kept to the process's end
std::atomic<HWND> g_wakeWindow{nullptr};
// Set while a wake message is on its way, cleared by drainWake.
std::atomic<bool> g_wakePosted{false};
std::atomic<bool> g_closeSignalled{false};

BOOL WINAPI lf_onConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_closeSignalled.store(true);
        wake();
        return TRUE;
    case CTRL_CLOSE_EVENT:
        g_closeSignalled.store(true);
        wake();
        // The system ends the process as soon as this returns; waiting here
        // gives the exit sequence the few seconds that the system allows
        // before it ends the process anyway. The process's own end stops
        // this thread.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void makeWake() {
    static std::once_flag once;
    std::call_once(once, [] { g_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr); });
}

void wake() {
    if (g_wakeEvent)
        SetEvent(g_wakeEvent);
    const HWND window = g_wakeWindow.load();
    if (window && !g_wakePosted.exchange(true)) {
        // A message that cannot be posted (the window just went away) must
        // not stop the next wake-up from being posted.
        if (!PostMessageW(window, kWakeMessage, 0, 0))
            g_wakePosted.store(false);
    }
}

void drainWake() {
    g_wakePosted.store(false);
}

void waitForWake() {
    if (g_wakeEvent)
        WaitForSingleObject(g_wakeEvent, INFINITE);
}

int wakeFd() {
    return -1;
}

bool takeCloseSignal() {
    return g_closeSignalled.exchange(false);
}

void installCloseSignalHandlers() {
    makeWake();
    SetConsoleCtrlHandler(lf_onConsoleControl, TRUE);
}

void setWakeWindow(void* window) {
    g_wakeWindow.store(static_cast<HWND>(window));
    g_wakePosted.store(false);
}

} // namespace ui::detail

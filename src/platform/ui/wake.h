// Inside the window layer: how the GUI thread is woken. Every cross-thread
// post wakes it, and so does a close signal (SIGINT, SIGTERM; on Windows a
// console's Ctrl+C or close), whose handler may do nothing else.
//
// Linux: a pipe, made once and kept for the process's life so that the
// signal handler can always write to it; FLTK watches its read end. Windows:
// an auto-reset event, which needs no descriptor, for the headless back end;
// the Win32 back end waits for messages instead, so a wake-up also posts one
// to its window.
#pragma once

namespace ui::detail {

// Makes the wake-up once; later calls do nothing.
void makeWake();
// Wakes the GUI thread; any thread, and safe in a signal handler.
void wake();
// Takes what woke the GUI thread, so that the next wait blocks again.
void drainWake();
// The descriptor a back end watches for wake-ups, -1 where there is none.
int wakeDescriptor();
// Blocks until a wake-up (descriptor from wakeDescriptor).
void waitForWake(int descriptor);
// SIGINT and SIGTERM become a close request: they set the flag and wake.
void installCloseSignals();
// Whether a close signal came since the last call.
bool takeCloseSignal();

#ifdef _WIN32
// The window (a HWND) that a wake-up posts kWakeMessage to, or null; set by
// the Win32 back end while its window exists.
void setWakeWindow(void* window);
// WM_USER + 1: the main window's class is the program's own, so the range
// from WM_USER is free; the message carries nothing.
inline constexpr unsigned kWakeMessage = 0x0400 + 1;
#endif

} // namespace ui::detail

// Inside the window layer: how another thread, or the system asking the
// program to close, wakes the GUI thread. Not for use outside platform/ui.
//
// Every cross-thread change queues an event in the layer and then calls
// wake(); the GUI thread, woken in its back end's wait(), runs the queue. On
// Linux the wake-up is one byte written to a pipe, which a signal handler may
// also do; on Windows it is an event object (the headless back end waits on
// it) and a message posted to the main window (which the Win32 message loop
// waits on), and the close request comes from a console control handler,
// which runs on a thread of its own.
#pragma once

namespace ui::detail {

// Makes what wake() needs; once per process, kept to its end.
void makeWake();
// Wakes the GUI thread: any thread, and on Linux the signal handler.
void wake();
// Called by the GUI thread before it runs the queue: wake-ups from before
// this call are used up, later ones wake it again.
void drainWake();
// Blocks until wake() is called (the headless back end's wait).
void waitForWake();
// The read end of the wake pipe, for a toolkit that watches file
// descriptors; -1 where there is none (Windows).
int wakeFd();
// Answers whether the system asked the program to close (SIGINT, SIGTERM,
// a console's Ctrl+C or close) since the last call.
bool takeCloseSignal();
// Turns the system's close requests into a wake-up with takeCloseSignal()
// set.
void installCloseSignalHandlers();

#ifdef _WIN32
// The window that the wake message is posted to (a HWND), or null; set by
// the Win32 back end while its window exists.
void setWakeWindow(void* window);
// The message posted to that window; it carries nothing.
inline constexpr unsigned kWakeMessage = 0x0400 + 1; // WM_USER + 1
#endif

} // namespace ui::detail

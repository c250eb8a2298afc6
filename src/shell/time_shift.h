// The window's time shift: while it is above 0 minutes (and the account is
// professional) the program's clock follows the replayed traffic.
#pragma once

#include <atomic>

// True while the time shift set in the window is greater than 0 minutes.
// Written by the GUI thread's time-shift handler and the exit thread; read by
// the time source on any thread.
extern std::atomic<bool> g_timeShiftOn;

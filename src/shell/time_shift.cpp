#include "shell/time_shift.h"

std::atomic<bool> g_timeShiftOn{false};

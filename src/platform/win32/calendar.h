// Calendar fields of a time, thread-safe: the C library's reentrant forms,
// which differ between the platforms (gmtime_r on Linux, gmtime_s on Windows).
#pragma once

#include <ctime>

namespace win32 {

// false when the time has no calendar form here (the fields then say nothing).
bool utcCalendar(std::time_t time, std::tm& out);
// In the time zone of the machine (TZ on Linux, the system's zone on Windows).
bool localCalendar(std::time_t time, std::tm& out);

} // namespace win32

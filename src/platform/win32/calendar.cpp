/*
 * Both functions have the C library fill the caller's struct and turn its null result into false.
 */
#include "platform/win32/calendar.h"

namespace win32 {

bool utcCalendar(std::time_t time, std::tm& out) {
    return gmtime_r(&time, &out) != nullptr;
}

bool localCalendar(std::time_t time, std::tm& out) {
    return localtime_r(&time, &out) != nullptr;
}

} // namespace win32

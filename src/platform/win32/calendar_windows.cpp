/*
 * The same two conversions through calls that take the struct first and return zero on success.
 */
#include "platform/win32/calendar.h"

namespace win32 {

bool utcCalendar(std::time_t time, std::tm& out) {
    return gmtime_s(&out, &time) == 0;
}

bool localCalendar(std::time_t time, std::tm& out) {
    return localtime_s(&out, &time) == 0;
}

} // namespace win32

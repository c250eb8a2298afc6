/*
 * Passes both timer calls to the global Windows functions; the leading :: prevents endless
 * self-recursion.
 */
#include "platform/win32/timer.h"

#include <windows.h>

#include <timeapi.h>

namespace win32 {

unsigned timeBeginPeriod(unsigned milliseconds) {
    return ::timeBeginPeriod(milliseconds);
}

unsigned timeEndPeriod(unsigned milliseconds) {
    return ::timeEndPeriod(milliseconds);
}

} // namespace win32

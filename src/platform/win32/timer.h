// The multimedia timer resolution: the main loop and the simulator link ask
// for 1 ms while they run, so that their 10 ms waits keep time. Linux sleeps
// are already fine-grained: there raising and restoring the resolution are
// no-ops, kept as calls so the main loop reads as it does on Windows.
#pragma once

namespace win32 {

#ifdef _WIN32
// Both answer 0 (TIMERR_NOERROR) or the system's error code.
unsigned timeBeginPeriod(unsigned milliseconds);
unsigned timeEndPeriod(unsigned milliseconds);
#else
inline unsigned timeBeginPeriod(unsigned /*milliseconds*/) {
    return 0;
}
inline unsigned timeEndPeriod(unsigned /*milliseconds*/) {
    return 0;
}
#endif

} // namespace win32

// The multimedia timer resolution. Linux sleeps are already fine-grained, so
// raising and restoring the resolution are no-ops; they stay as calls so the
// main loop reads as it does on Windows.
#pragma once

namespace win32 {

inline unsigned timeBeginPeriod(unsigned /*milliseconds*/) {
    return 0;
}
inline unsigned timeEndPeriod(unsigned /*milliseconds*/) {
    return 0;
}

} // namespace win32

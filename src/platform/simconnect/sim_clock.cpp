/*
 * Works in whole microseconds, turning the steady clock's reading into them and converting to and
 * from seconds held as a double.
 */
#include "platform/simconnect/sim_clock.h"

#include <cmath>

namespace simconnect {

SimDuration SteadySimClock::now() const {
    return std::chrono::duration_cast<SimDuration>(std::chrono::steady_clock::now() - m_start);
}

void ManualSimClock::advanceSeconds(double seconds) {
    advance(gf_simSeconds(seconds));
}

SimDuration gf_simSeconds(double seconds) {
    // Rounds to the nearest microsecond, so 0.0000016 s gives 2, not 1.
    return SimDuration(static_cast<SimDuration::rep>(std::llround(seconds * 1e6)));
}

double gf_toSeconds(SimDuration duration) {
    return static_cast<double>(duration.count()) / 1e6;
}

} // namespace simconnect

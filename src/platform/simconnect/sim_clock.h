// The embedded simulator's clock.
//
// The simulator runs its world up to the clock's present on every call it
// receives, so its time is whatever the clock says: the steady clock for the
// program and the demo, a clock the test moves by hand for tests, which then
// run fast and always the same way.
#pragma once

#include <atomic>
#include <chrono>

namespace simconnect {

using SimDuration = std::chrono::microseconds;

class SimClock {
public:
    virtual ~SimClock() = default;
    // Time since the clock's own start; never goes back.
    virtual SimDuration now() const = 0;
};

class SteadySimClock final : public SimClock {
public:
    SimDuration now() const override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Stands still until a test moves it. Any thread may read it.
class ManualSimClock final : public SimClock {
public:
    SimDuration now() const override { return SimDuration(m_now.load()); }
    void advance(SimDuration step) { m_now.fetch_add(step.count()); }
    void advanceSeconds(double seconds);

private:
    std::atomic<SimDuration::rep> m_now{0};
};

SimDuration gf_simSeconds(double seconds);
double gf_toSeconds(SimDuration duration);

} // namespace simconnect

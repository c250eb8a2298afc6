/*
 * Offers random variation from a per-thread engine, so draws need no lock, and signed angle
 * differences.
 */
#include "core/numeric.h"

std::mt19937& gf_randomEngine() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

double gf_plusMinusPercent(double value, double percent) {
    const bool negative = (gf_randomEngine()() & 1u) != 0;
    if (percent <= 0)
        return value;
    const double delta = value * percent / 100.0;
    return negative ? value - delta : value + delta;
}

double gf_angleDifference(double a, double b) {
    if (b > a) {
        const double d = b - a;
        // From 0 to 1.5 pi, d exceeds pi and becomes -0.5 pi.
        return d > g_pi ? d - g_twoPi : d;
    }
    if (a > b)
        return -gf_angleDifference(b, a);
    return 0.0;
}

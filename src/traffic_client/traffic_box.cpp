/*
 * Walks a great circle on a sphere with the standard formulas: the latitude first, then the
 * longitude difference by atan2, which keeps the right quadrant for both east and west.
 */
#include "traffic_client/traffic_box.h"

#include "core/numeric.h"

#include <cmath>
#include <numbers>

LatLon gf_destinationPoint(double lat, double lon, double bearing, double distanceFeet) {
    constexpr double pi = std::numbers::pi;
    // Feet to radians of arc: a nautical mile is a minute of arc.
    const double delta = distanceFeet * (1.0 / (g_feetPerNm * 60.0 * g_degreesPerRadian));
    const double phi1 = lat * pi / 180.0;
    const double lambda1 = lon * pi / 180.0;
    const double phi2 =
        std::asin(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(bearing));
    const double dLambda = std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(phi1),
                                      std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    // fmod keeps the sign of its dividend, so a sum past 180 comes out a turn too high: 179 + 2
    // degrees gives 181 here, and the branch below makes it -179.
    double lambda2 = pi - std::fmod(pi - lambda1 - dLambda, 2.0 * pi);
    if (lambda2 < -pi)
        lambda2 += 2.0 * pi;
    else if (lambda2 > pi)
        lambda2 -= 2.0 * pi;
    return LatLon{phi2 * 180.0 / pi, lambda2 * 180.0 / pi};
}

/*
 * Computes great-circle distances with the haversine formula and formats positions as text.
 */
#include "core/geodesy.h"

#include "core/numeric.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

double gf_distanceNm(const LatLon& a, const LatLon& b) {
    // 21600 / pi, twice the sphere's radius, so the formula's factor 2 is already in it: for one
    // degree of latitude asin gives 0.0087266, and times 6875.4935 that is 60 nm.
    constexpr double diameterNm = 6875.493541569878;
    const double phiA = a.lat * g_radiansPerDegree, phiB = b.lat * g_radiansPerDegree;
    const double lambdaA = a.lon * g_radiansPerDegree, lambdaB = b.lon * g_radiansPerDegree;
    const double sinPhi = std::sin((phiA - phiB) / 2.0);
    const double sinLambda = std::sin((lambdaA - lambdaB) / 2.0);
    double h = sinPhi * sinPhi + std::cos(phiB) * std::cos(phiA) * sinLambda * sinLambda;
    // Rounding can push h a hair above 1 for nearly antipodal points, where
    // asin would answer NaN.
    h = std::clamp(h, 0.0, 1.0);
    return std::asin(std::sqrt(h)) * diameterNm;
}

std::string gf_latLonText(const LatLon& position) {
    return fmt::format("{:.6f},{:.6f}", position.lat, position.lon);
}

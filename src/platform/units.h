// The unit conversions the program and its simulator stand-in share: one
// value of pi, degrees and radians, nautical miles in metres and feet. They
// live at the bottom layer because the embedded simulator converts the same
// angles and distances as the program; core/numeric.h passes them on.
#pragma once

#include <numbers>

inline constexpr double g_pi = std::numbers::pi;
inline constexpr double g_twoPi = 2.0 * g_pi;
inline constexpr double g_radiansPerDegree = g_pi / 180.0;
inline constexpr double g_degreesPerRadian = 180.0 / g_pi;

// The international nautical mile, in metres and in feet of 0.3048 m (to the
// five decimals the traffic service's box requests use).
inline constexpr double g_metresPerNm = 1852.0;
inline constexpr double g_nmPerMetre = 1.0 / g_metresPerNm;
inline constexpr double g_feetPerNm = 6076.11549;

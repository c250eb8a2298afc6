/*
 * Checks great-circle distances in nautical miles against known pairs, in both directions, and the
 * text form of a position. The expected values rest on a sphere where one degree of arc is 60 nm.
 */
#include "core/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

struct DistanceCase {
    LatLon a, b;
    double nm;
    // The greatest allowed difference, in nautical miles.
    double tolerance;
    friend void PrintTo(const DistanceCase& c, std::ostream* os) {
        *os << c.a.lat << "," << c.a.lon << "_" << c.b.lat << "," << c.b.lon;
    }
};

class DistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTest, KnownPairs) {
    const DistanceCase& c = GetParam();
    EXPECT_NEAR(gf_distanceNm(c.a, c.b), c.nm, c.tolerance);
    // Swapping the points must not change the distance.
    EXPECT_DOUBLE_EQ(gf_distanceNm(c.a, c.b), gf_distanceNm(c.b, c.a));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DistanceTest,
    ::testing::Values(DistanceCase{{52.3086, 4.7639}, {52.3086, 4.7639}, 0.0, 1e-9},
                      DistanceCase{{10.0, 20.0}, {11.0, 20.0}, 60.0, 1e-9},
                      DistanceCase{{0.0, 0.0}, {0.0, 1.0}, 60.0, 1e-9},
                      // EHAM - LSZH and EHAM - KJFK, checked with the spherical law
                      // of cosines on the same sphere.
                      DistanceCase{{52.308601, 4.76389}, {47.458056, 8.548056}, 325.6255, 1e-3},
                      DistanceCase{{52.308601, 4.76389}, {40.639447, -73.779317}, 3155.3105, 1e-3},
                      // Half the circumference, 10800 nm.
                      DistanceCase{{0.0, 0.0}, {0.0, 180.0}, 10800.0, 1e-6}));

TEST(Geodesy, NearlyAntipodalPointsNeverGiveNaN) {
    // The second point lies opposite the first, half a circumference away. There rounding can push
    // the argument of an inverse sine or cosine just past 1, which would give NaN.
    for (double lat = -89.9; lat < 90.0; lat += 0.7) {
        const double d = gf_distanceNm(LatLon{lat, 12.345}, LatLon{-lat, 12.345 - 180.0});
        ASSERT_FALSE(std::isnan(d)) << lat;
        ASSERT_NEAR(d, 10800.0, 1e-3);
    }
}

TEST(Geodesy, FourNumberFormIsTheSame) {
    EXPECT_DOUBLE_EQ(gf_distanceNm(52.0, 4.0, 47.0, 8.0),
                     gf_distanceNm(LatLon{52.0, 4.0}, LatLon{47.0, 8.0}));
}

TEST(Geodesy, LatLonText) {
    // Six decimals for each number, with a comma and no space between them.
    EXPECT_EQ(gf_latLonText(LatLon{52.3, -4.5}), "52.300000,-4.500000");
}

} // namespace

// Great-circle distances in nautical miles, used by every subsystem for the
// distance between two latitude/longitude positions. Pure arithmetic without
// state or allocation; any thread may call it.
#pragma once

#include <string>

// A position in degrees, north and east positive. Callers pass the first two
// fields of their own position records.
struct LatLon {
    double lat = 0.0;
    double lon = 0.0;
};

// Haversine on a sphere of radius 10800/pi nm (one nm per minute of arc).
// Symmetric in its arguments; h is clamped into 0..1 so that rounding near
// antipodal points never gives NaN.
double gf_distanceNm(const LatLon& a, const LatLon& b);
inline double gf_distanceNm(double lat1, double lon1, double lat2, double lon2) {
    return gf_distanceNm(LatLon{lat1, lon1}, LatLon{lat2, lon2});
}

// "{:.6f},{:.6f}": latitude, longitude, no blank.
std::string gf_latLonText(const LatLon& position);

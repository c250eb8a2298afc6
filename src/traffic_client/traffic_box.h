// Query areas of the traffic requests: the point a great circle reaches from
// a start point, which gives the left and right edges of a box.
#pragma once

#include "core/geodesy.h"

// The point reached from (lat, lon) in degrees on a great circle with an
// initial bearing (radians, clockwise from true north) after a distance in
// feet (one nautical mile of 6076.11549 ft is one minute of arc). Longitudes
// are brought back into -180..180 across the antimeridian.
LatLon gf_destinationPoint(double lat, double lon, double bearing, double distanceFeet);

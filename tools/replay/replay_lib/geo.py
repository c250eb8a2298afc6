"""Distances and bearings on the sphere the program uses (10800/pi nm of 1852 m)."""

import math

EARTH_RADIUS_M = 10800.0 / math.pi * 1852.0
METRES_PER_NM = 1852.0


def distance_m(lat1, lon1, lat2, lon2):
    """Great-circle distance in metres (haversine)."""
    rad = math.pi / 180.0
    d_lat = (lat2 - lat1) * rad
    d_lon = (lon2 - lon1) * rad
    h = math.sin(d_lat / 2) ** 2 + math.cos(lat1 * rad) * math.cos(lat2 * rad) * math.sin(d_lon / 2) ** 2
    return 2.0 * EARTH_RADIUS_M * math.asin(math.sqrt(min(max(h, 0.0), 1.0)))


def distance_nm(lat1, lon1, lat2, lon2):
    return distance_m(lat1, lon1, lat2, lon2) / METRES_PER_NM


def bearing_deg(lat1, lon1, lat2, lon2):
    """Initial great-circle bearing from the first point to the second, 0..360."""
    rad = math.pi / 180.0
    p1, p2 = lat1 * rad, lat2 * rad
    dl = (lon2 - lon1) * rad
    y = math.sin(dl) * math.cos(p2)
    x = math.cos(p1) * math.sin(p2) - math.sin(p1) * math.cos(p2) * math.cos(dl)
    return math.degrees(math.atan2(y, x)) % 360.0


def destination(lat, lon, bearing, metres):
    """The point reached from (lat, lon) along a bearing (degrees) after metres."""
    rad = math.pi / 180.0
    d = metres / EARTH_RADIUS_M
    p1, l1, b = lat * rad, lon * rad, bearing * rad
    p2 = math.asin(math.sin(p1) * math.cos(d) + math.cos(p1) * math.sin(d) * math.cos(b))
    l2 = l1 + math.atan2(math.sin(b) * math.sin(d) * math.cos(p1), math.cos(d) - math.sin(p1) * math.sin(p2))
    return p2 / rad, (l2 / rad + 540.0) % 360.0 - 180.0


class LocalProjection:
    """Flat east/north metres around an origin; good enough over a few hundred km for plots."""

    def __init__(self, lat0, lon0):
        self.lat0 = lat0
        self.lon0 = lon0
        self.k_lat = EARTH_RADIUS_M * math.pi / 180.0
        self.k_lon = self.k_lat * math.cos(math.radians(lat0))

    def to_xy(self, lat, lon):
        return ((lon - self.lon0) * self.k_lon, (lat - self.lat0) * self.k_lat)


def percentile(values, p):
    """Linear-interpolated percentile of a list (p in 0..100); None for an empty list."""
    if not values:
        return None
    ordered = sorted(values)
    if len(ordered) == 1:
        return ordered[0]
    pos = (len(ordered) - 1) * p / 100.0
    low = int(math.floor(pos))
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (pos - low)

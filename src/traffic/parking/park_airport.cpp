/*
 * Holds the current park airport's identity, position and elevation, and passes them on to the
 * Traffic Reader. The place is copied in and out whole under one mutex, so a reader cannot see one
 * airport's code with another's position. The load frame connects the stand file load to this
 * state through callbacks.
 */
#include "traffic/parking/park_airport.h"

#include "traffic/auto_range.h"
#include "traffic_client/rt_client.h"

ApfSummary g_apfSummary;
std::string g_parkAirportName;
std::mutex g_parkAirportMutex;
std::string g_parkAirportIata;
double g_parkAirportLatitude = 0.0;
double g_parkAirportLongitude = 0.0;
std::atomic<double> g_parkAirportElevation{0.0};
std::atomic<bool> g_parkingChanged{false};
std::string g_reservedStand;

ParkAirportPlace gf_parkAirportPlace() {
    std::lock_guard lock(g_parkAirportMutex);
    return ParkAirportPlace{g_parkAirportName, g_parkAirportIata, g_parkAirportLatitude,
                            g_parkAirportLongitude};
}

void gf_setParkAirportPlace(const ParkAirportPlace& place) {
    {
        std::lock_guard lock(g_parkAirportMutex);
        g_parkAirportName = place.icao;
        g_parkAirportIata = place.iata;
        g_parkAirportLatitude = place.latitude;
        g_parkAirportLongitude = place.longitude;
    }
    // Both are leaf locks: the reader's copy is given after.
    g_rtTrafficClient.setParkAirport(!place.icao.empty(), place.latitude, place.longitude);
}

ApfLoadFrame gf_apfLoadFrame() {
    ApfLoadFrame frame;
    // Read without the lock, which is allowed because only the main loop writes the name.
    frame.parkAirportSet = !g_parkAirportName.empty();
    frame.elevationRead = [](double feet) { g_parkAirportElevation.store(feet); };
    frame.loaded = [] {
        g_parkingChanged.store(false);
        g_rtTrafficClient.parkElevation.store(g_parkAirportElevation.load(), std::memory_order_relaxed);
        // The flag follows the elevation with release order: a reader that sees it set with
        // acquire order also sees the value stored before it.
        g_rtTrafficClient.parkElevationValid.store(true, std::memory_order_release);
    };
    frame.autoLateralRange = gf_autoLateralRange;
    return frame;
}

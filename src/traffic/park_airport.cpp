/*
 * Defines the park airport's shared state: no airport, elevation 0.
 */
#include "traffic/park_airport.h"

ApfSummary g_apfSummary;
std::string g_parkAirportName;
std::mutex g_parkAirportMutex;
std::atomic<double> g_parkAirportElevation{0.0};
std::atomic<bool> g_parkingChanged{false};

// Helpers of the motion tests: a live aircraft already in the simulator,
// stands of a small park airport, the traffic clock run tick by tick, and
// the control events the aircraft sent to the simulator link's queue.
#pragma once

#include "airport_data/stands.h"
#include "core/geodesy.h"
#include "core/numeric.h"
#include "traffic/traffic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

inline constexpr double kDegrees = g_radiansPerDegree;
// The reference point of the motion tests (the park airport where one is
// used).
inline constexpr double kLat = 47.45;
inline constexpr double kLon = 8.55;
// One metre in degrees of latitude.
inline constexpr double kMetreLat = 1.0 / 111132.95;

// A clean run: the data base of traffic_test_support, empty containers and
// stands, empty simulator queues, g_tick at tick, no park airport, QNH 1013,
// LOG on and the settings the motion reads at their defaults.
void resetMotionRun(std::uint32_t tick = 100000);

// A live aircraft of the type in the simulator (state 2, object id from
// 100 on) with its samples; its position payload stands at the first
// sample, on the ground when that sample is not airborne. Phase 2 on the
// ground, 4 in the air. Appended to g_liveAircraft; the reference is valid
// until the next append.
LiveAircraft& aircraftInSim(const std::string& type, const std::vector<TrafficSample>& samples,
                            const std::string& callsign = "KLM123");
// A static parked aircraft in the simulator at the stand.
AiAircraft& parkedInSim(const std::string& type, const std::string& callsign, const Stand& stand);

// A stand (radius in metres) appended to g_stands, numbered, with the
// neighbour lists of all stands computed again.
Stand& addStand(const std::string& name, double lat, double lon, double headingDegrees, double radiusMetres,
                bool cargo = false);
// A park airport with its stands loaded.
void useParkAirport(const std::string& icao, const std::string& iata, double lat, double lon,
                    double elevationFt);

// Runs the motion pass n times, advancing g_tick after each pass.
void runTicks(std::int32_t n);

// The data of each client event of the kind queued for the object, in order;
// the queue is left as it was.
std::vector<std::uint32_t> eventsOf(std::uint32_t objectId, std::uint32_t eventId);
void clearEvents();

// A position the distance (metres) from a point along a bearing (degrees).
LatLon offset(double lat, double lon, double bearingDegrees, double metres);

} // namespace test

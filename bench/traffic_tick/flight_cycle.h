// The scripted traffic of the tick benchmark: an airport laid out in metres
// around its reference point, and for every live aircraft an endless cycle
// over it that the traffic service would report.
//
// One cycle: parked at its stand, push-back into the lane behind the stand,
// taxi out to the western end of the runway, line-up, take-off roll
// eastwards, climb-out, a left circuit of two semicircles with a cruise leg
// above 10,000 ft between them, a straight-in approach from 12 nm, landing
// roll, turn-off, taxi in and onto the stand again. Aircraft that share a
// stand are spread evenly over the cycle, so a stand is always empty again
// before the next of them arrives, and all aircraft together fill every
// phase of the traffic manager at every moment.
//
// Pure functions of the time; any thread.
#pragma once

#include "traffic_client/traffic_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tickbench {

// The park airport: its reference point and elevation.
inline constexpr double g_airportLat = 52.3086;
inline constexpr double g_airportLon = 4.7639;
inline constexpr double g_airportElevationFt = -11.0;

// A point in metres east and north of the reference point.
struct Metres {
    double east = 0.0;
    double north = 0.0;
};
// Degrees of the point.
double gf_latitudeOf(const Metres& point);
double gf_longitudeOf(const Metres& point);

// One piece of a route: a wait, a straight leg or a circular arc, flown with
// a speed changing evenly in time and an altitude changing evenly along it.
struct Leg {
    enum Kind { hold, line, arc } kind = hold;
    Metres from;
    Metres to;            // line: the end point
    Metres centre;        // arc: its centre; from lies on the circle
    double sweep = 0.0;   // arc: radians, positive anticlockwise (a left turn)
    double seconds = 0.0; // hold: given; otherwise from length and speeds
    double fromKt = 0.0;
    double toKt = 0.0;
    double fromFt = 0.0; // 0 on the ground
    double toFt = 0.0;
    double holdTrack = 0.0; // hold: the track reported, degrees
    double length = 0.0;    // metres
};

// What the service reports about an aircraft at one moment.
struct ReportedState {
    Metres at;
    double altitudeFt = 0.0; // 0 on the ground
    double groundSpeedKt = 0.0;
    double trackDegrees = 0.0;
    double verticalRateFtMin = 0.0;
    bool airborne = false;
};

// The whole cycle of an aircraft parked at a stand, in order.
struct FlightCycle {
    std::vector<Leg> legs;
    double seconds = 0.0; // the cycle's length
    ReportedState stateAt(double secondsIntoCycle) const;
};

// The airport: live stands in rows of 16 south of the reference point (nose
// north, a taxi lane 70 m behind each row), static stands in a square block
// north of it, a parallel taxiway and the runway further south.
struct AirportLayout {
    explicit AirportLayout(std::size_t liveStands, std::size_t staticStands);
    std::vector<Metres> liveStands;
    std::vector<Metres> staticStands;
    double runwayNorth = 0.0;
    double taxiwayNorth = 0.0;
    // Where the user aircraft stands, away from every route.
    Metres user;

    FlightCycle cycleFrom(std::size_t liveStand) const;
};

// Every stand is this big (radius, metres); 80 m apart they never overlap.
inline constexpr double g_standRadiusMetres = 35.0;

// One aircraft of the scripted traffic.
struct ScriptedAircraft {
    std::uint32_t hexId = 0;
    std::string callsign;
    std::string type;
    std::size_t stand = 0;        // index into the live stands
    double offsetSeconds = 0.0;   // where in its cycle it is at time 0
    double reportLagSeconds = 0.; // its reports are this much older than the poll
};

// The record the service reports for the aircraft at the service time
// (seconds since the scripted traffic began); due tick left for the intake.
LiveTrafficRecord gf_reportOf(const ScriptedAircraft& aircraft, const FlightCycle& cycle, double serviceStart,
                              double seconds);

} // namespace tickbench

// The records the traffic client hands on: one live aircraft of a traffic
// batch, and one parked aircraft the service reports at the park airport.
// Both start with the shared identity part, AircraftDescriptor.
#pragma once

#include "core/aircraft_descriptor.h"

#include <cstdint>
#include <string>

struct LiveTrafficRecord : AircraftDescriptor {
    double lat = 0.0; // degrees
    double lon = 0.0;
    double roll = 0.0; // radians; the reported degrees negated
    bool rollValid = false;
    double heading = 0.0; // radians, 0..2 pi; 2 pi stands for a reported true heading of 0
    bool headingValid = false;
    double altitude = 0.0;     // feet, corrected by the QNH; 0 on the ground
    double groundSpeed = 0.0;  // knots; 0 when not reported
    double track = 0.0;        // degrees; 0 when not reported
    double verticalRate = 0.0; // feet per minute
    double tas = 0.0;          // knots
    std::uint32_t dueTick = 0; // set by the traffic manager's intake
    bool airborne = false;
    bool stationary = false;  // set by the traffic manager on its samples
    bool trueHeading = false; // heading is an ADS-B true heading
    // Surface reports often carry no velocity: a speed or track the service
    // left out is unknown, not 0 or north; the intake works it out from the
    // progress of the positions.
    bool groundSpeedKnown = false;
    bool trackKnown = false;
    // The speed is the mean one of the positions since the last report (set
    // by the intake).
    bool speedFromPositions = false;
    // The service says the aircraft is on the ground.
    bool reportedOnGround = false;
    double time = 0.0;       // report time, seconds since 1970
    std::uint32_t hexId = 0; // always above 10000
};

struct ParkTrafficRecord : AircraftDescriptor {
    double lat = 0.0; // degrees
    double lon = 0.0;
    std::uint32_t hexId = 0; // always above 10000
    // The half-hour of the day of the report, then (after the fetch) its age
    // in half-hours, 0..47.
    std::int32_t age = 0;
    std::string stand; // the stand the service reports the aircraft at
};

// The records that stand for AI aircraft in the traffic manager.
//
// AircraftBase is the matched part of an aircraft: its identity
// (AircraftDescriptor), what the data base and the category tables give it,
// and the livery title that the matcher chose. AiAircraft adds what an
// injected aircraft carries in the simulator: object id, parked position,
// stand and state. The traffic manager owns the containers of these records
// (main-loop thread); the livery matcher reads and fills the matched part.
#pragma once

#include "core/aircraft_descriptor.h"
#include "core/time_utils.h"

#include <cstdint>
#include <string_view>

struct AircraftBase : AircraftDescriptor {
    // 0 Light, 1 Buzjets, 2 Large, 3 Heavy, 4 HighPerf, 5 Rotorcraft.
    std::uint32_t category = 2;
    // From the registration record or the stand.
    std::uint8_t cargo = 0;
    // The title contains "FSLTL_" (set by the live matcher); selects the
    // reverse-thrust sign at touchdown.
    std::uint8_t fsltlTitle = 0;
    double halfWingspanNm = 0.0;
    double staticCgHeightFt = 0.0;      // from the simulator; 0 until known
    double staticPitch = 0.0;           // on-ground pitch, radians
    double rotationPitch = 0.0;         // radians
    double climbPitch = 0.0;            // radians
    double baseGroundTurnRate = 0.0;    // radians per tick; live aircraft
    double currentGroundTurnRate = 0.0; // radians per tick
    double maxClimbStepFt = 0.0;        // feet per tick; live aircraft
    double taxiSpeedKt = 0.0;           // generated ground legs; live aircraft
    // Live aircraft: the service's hex id (above 10000); static parked
    // aircraft: the program's own numbers.
    std::uint32_t hexId = 0;
    std::uint32_t flareTicks = 0;
    std::uint32_t touchdownTicks = 0;
    std::uint32_t rotationTicks = 0;
    std::uint32_t climbPitchTicks = 0;
    // A view of the livery title stored in the livery index; empty until a
    // livery is chosen. Valid while the index is not cleared.
    std::string_view title;
};

struct AiAircraft : AircraftBase {
    std::uint32_t objectId = 0; // simulator object id; 0 = none yet
    double parkedLatitude = 0.0;
    double parkedLongitude = 0.0;
    double parkedHeading = 0.0; // radians
    HalfHourSlot parkedSince;
    // The reported parked aircraft that a static aircraft stands for; 0 otherwise.
    std::uint32_t parkTrafficHexId = 0;
    std::uint32_t standId = 0;      // 0 = none
    std::uint32_t state = 0;        // 0..4
    std::uint32_t throttleStep = 5; // 5 = not yet set
    std::uint32_t flapsStep = 4;    // 4 = not yet set
    std::uint8_t standCargo = 0;
    std::uint8_t forParkTraffic = 0;
    std::uint8_t removeWhenCreated = 0;
    std::uint8_t eraseMark = 0;
};

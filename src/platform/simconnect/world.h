// The embedded simulator's world: the user aircraft, the AI objects, the
// ground, and the simulator's own UTC clock.
//
// The ground is flat at one elevation. The user aircraft moves by dead
// reckoning from its ground speed, heading and vertical speed while the
// flight runs; AI objects move only when a client sets their position. What a
// client did to an object (client events, data sets, flight plans) is recorded
// on it, so a test or the snapshot can see it. A World is a plain value: the
// simulator owns one under its lock and hands out copies.
#pragma once

#include "platform/simconnect/simconnect.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace simconnect {

// Bits of "LIGHT STATES".
inline constexpr std::uint64_t kLightNav = 0x1;
inline constexpr std::uint64_t kLightBeacon = 0x2;
inline constexpr std::uint64_t kLightLanding = 0x4;
inline constexpr std::uint64_t kLightTaxi = 0x8;
inline constexpr std::uint64_t kLightStrobe = 0x10;
inline constexpr std::uint64_t kLightLogo = 0x100;
inline constexpr std::uint64_t kLightCabin = 0x200;

// How much of an object's history is kept; the counters go on counting.
inline constexpr std::size_t kRecordedHistory = 256;

struct RecordedEvent {
    double time = 0.0; // clock seconds
    std::string name;  // the simulator event the client mapped, e.g. "FLAPS_SET"
    DWORD data = 0;
};

struct RecordedDataSet {
    double time = 0.0;
    DWORD defineId = 0;
    std::vector<std::pair<std::string, double>> values; // variable name, value as set
};

struct RecordedFlightPlan {
    double time = 0.0;
    std::string path;
    std::string departure;
    std::string destination;
};

struct SimObject {
    DWORD id = 0;
    bool user = false;
    std::uint64_t owner = 0; // the connection that created it; 0 for the simulator's own
    std::string title;
    std::string atcId; // the tail number of an AI object
    std::string atcModel;
    double latitude = 0.0;    // degrees
    double longitude = 0.0;   // degrees
    double altitude = 0.0;    // feet, of the reference point (the static CG height above ground when parked)
    double pitch = 0.0;       // radians, negative nose up
    double bank = 0.0;        // radians
    double heading = 0.0;     // radians true
    double groundSpeed = 0.0; // knots
    double verticalSpeed = 0.0;  // feet per second
    double airspeed = 0.0;       // knots true
    double staticCgHeight = 0.0; // feet
    double staticPitch = 0.0;    // radians
    std::uint64_t lights = 0;
    bool aiControlled = false;
    bool frozenLatLon = false;
    bool frozenAltitude = false;
    bool frozenAttitude = false;
    // Last data of each other client event and of each control variable set.
    std::map<std::string, double> controls;
    std::deque<RecordedEvent> events;
    std::uint64_t eventCount = 0;
    std::deque<RecordedDataSet> dataSets;
    std::uint64_t dataSetCount = 0;
    std::vector<RecordedFlightPlan> flightPlans;

    void recordEvent(RecordedEvent event);
    void recordDataSet(RecordedDataSet dataSet);
};

struct World {
    double clockSeconds = 0.0;  // since the simulator started
    double flightSeconds = 0.0; // time the flight has run (drives the zulu clock)
    bool running = false;       // a flight is loaded and not paused ("Sim" 1)
    bool flightStarted = false; // a flight position exists; before it the user is at (0,0)
    bool quit = false;
    float frameRate = 30.0f;
    std::uint64_t frames = 0;
    double groundElevation = 0.0; // feet
    std::int64_t zuluStart = 0;   // seconds since 1970 UTC when the flight started
    DWORD userId = 1;
    std::map<DWORD, SimObject> objects; // the user aircraft and every AI object, by id
    // AI objects that left because their client closed its connection
    // without removing them first.
    std::uint64_t removedWithConnection = 0;

    const SimObject* find(DWORD id) const;
    SimObject* find(DWORD id);
    // As find, with SIMCONNECT_OBJECT_ID_USER naming the user aircraft, as
    // requests and commands do.
    const SimObject* resolve(DWORD id) const { return find(id == SIMCONNECT_OBJECT_ID_USER ? userId : id); }
    SimObject* resolve(DWORD id) { return find(id == SIMCONNECT_OBJECT_ID_USER ? userId : id); }
    const SimObject& userAircraft() const { return objects.at(userId); }
    SimObject& userAircraft() { return objects.at(userId); }
    // The AI objects (every object but the user's), by id.
    std::vector<const SimObject*> aiObjects() const;

    double heightAboveGround(const SimObject& object) const;
    // On the ground while its reference point is no more than a foot above its
    // resting height.
    bool onGround(const SimObject& object) const;
    std::int64_t zuluNow() const;
    // Moves the user aircraft on over seconds of running flight and runs the
    // zulu clock; nothing moves while the flight does not run.
    void runFlight(double seconds);
};

// Great-circle distance in metres on the sphere the program also uses
// (10800/pi nautical miles of 1852 m).
double gf_simDistanceMetres(double lat1, double lon1, double lat2, double lon2);

struct ZuluDate {
    std::int64_t secondsOfDay = 0;
    std::int64_t dayOfYear = 1; // 1 January is day 1
    std::int64_t year = 1970;
};
ZuluDate gf_zuluDate(std::int64_t unixSeconds);
// "2024-02-29T12:00:00Z" -> seconds since 1970; false when the text is not of
// that form or names no real date.
bool gf_parseZulu(std::string_view text, std::int64_t& unixSeconds);

} // namespace simconnect

// Helpers of the traffic manager's tests: a small data base, records and
// samples as the traffic client delivers them, and a clean traffic run.
#pragma once

#include "support/test_folders.h"
#include "traffic/traffic.h"
#include "traffic_client/traffic_records.h"

#include <cstdint>
#include <string>

namespace test {

// A fresh data base: B738, A320 (Large), B77W (Heavy), GLF6 (Buzjet), C172
// (Light), EC35 (Rotorcraft), F16 (HighPerf), with wingspans for B738 and
// B77W; airlines KLM, DLH, FDX; registrations PH-BXA (KLM B738), N850FD (FDX
// B744 cargo) and D-AECA (DLH E190 flown for KLM).
void useTrafficDataBase();

// Empties every traffic container and sets g_tick to tick.
void resetTrafficRun(std::uint32_t tick = 0);

// A live record as the conversion makes it from an entry with every field:
// airborne when altitude > 0, speed and track known.
LiveTrafficRecord liveRecord(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                             double lat, double lon, double altitude, double groundSpeed, double time);

// A sample at a position, due at the tick.
TrafficSample sampleAt(double lat, double lon, std::int32_t dueTick, double altitude = 0.0,
                       double groundSpeed = 0.0);

// A traffic run without a simulator: fresh folders and log, the small data
// base, empty containers at tick 0, nothing sent to a simulator (the link's
// queues are filled but g_simStopSending keeps requests from going out) and
// exit requests only counted.
class TrafficTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A live aircraft with samples at the positions, one second apart from
    // dueTick on; returned by reference into g_liveAircraft.
    LiveAircraft& addLive(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                          std::initializer_list<TrafficSample> samples);
};

// The exit requests made since the fixture's set-up.
int exitRequests();

} // namespace test

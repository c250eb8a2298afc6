// Helpers of the parking tests: a park airport with a few stands laid out in
// metres around a reference point, options written as the airport files
// write them, and live and static aircraft placed at stands.
#pragma once

#include "airport_data/stands.h"
#include "support/test_folders.h"
#include "traffic/traffic.h"

#include <cstdint>
#include <string>

namespace test {

// Where the stands of the tests lie (EHAM).
inline constexpr double g_parkLat = 52.3086;
inline constexpr double g_parkLon = 4.7639;

// Degrees for metres north and east of the reference point.
double latNorth(double metres);
double lonEast(double metres);

// Fresh folders, the log open, the test data base with wingspans for the
// types used, an empty traffic run, EHAM (and a few others) in the airports
// list, EHAM as park airport, the parking settings at their defaults and the
// current slot at weekday 1, half-hour 20.
class ParkingTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a stand metres north and east of the reference point; the
    // radius in metres. Stands are numbered and their neighbours computed by
    // finishStands().
    Stand& addStand(const std::string& id, double north, double east, double radius, bool cargo = false,
                    bool ramp = false, bool heli = false);
    void finishStands();
    Stand& stand(const std::string& id);

    // Appends an option to the stand, numbered after the last one.
    StandOption& addOption(Stand& stand, const std::string& airline, const std::string& type,
                           const std::string& registration, const std::string& callsign,
                           const std::string& callsign2, std::uint32_t day, const std::string& hours,
                           bool soft = false);

    // A static parked aircraft at the stand in the given state.
    AiAircraft& addStatic(const std::string& callsign, const std::string& type, const Stand& stand,
                          std::uint32_t state, HalfHourSlot since, bool fromParkTraffic = false);
    // A live aircraft at the stand (phase 6, state 2) that arrived minutes ago.
    LiveAircraft& addLiveParked(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                                const Stand& stand, std::int64_t minutesAgo);
    // A live aircraft at a position in the given phase and state.
    LiveAircraft& addLive(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                          double north, double east, std::uint32_t phase, std::uint32_t state);

    static void setNow(std::uint32_t day, std::int32_t halfHour);
    static std::uint32_t nextObjectId;
};

} // namespace test

/*
 * Builds the world of a parking test: a park airport whose stands are given in metres around a
 * fixed point, their options, and static or live aircraft placed on them. SetUp empties the run
 * before it names the park airport and sets the parking settings. A test then appends its stands,
 * calls finishStands, and only afterwards places aircraft, because these copy the stand's number.
 * All of it lives in the global containers, which TearDown empties again.
 */
#include "traffic/support/parking_test_support.h"

#include "core/airports.h"
#include "core/data_base.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "support/live_aircraft.h"
#include "traffic/parking/park_airport.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test {

// Shared by all tests of the fixture and not set back by SetUp. It is incremented after use, so
// the first aircraft gets 100.
std::uint32_t ParkingTest::nextObjectId = 100;

// One minute of latitude is taken as one nautical mile, so 1852 m give 1/60 degree, about 0.01667.
double latNorth(double metres) {
    return metres / g_metresPerNm / 60.0;
}

// Meridians draw together towards the pole, so the same distance spans more degrees of longitude.
// At the reference latitude the cosine is about 0.611, and 1852 m east give about 0.0273 degrees.
double lonEast(double metres) {
    return metres / g_metresPerNm / 60.0 / std::cos(g_parkLat * g_pi / 180.0);
}

void ParkingTest::SetUp() {
    gf_openLog();
    useTrafficDataBase();
    // The table holds half spans in nautical miles: 35.8 m become 17.9 / 1852, about 0.00967. The
    // entries follow useTrafficDataBase because that call begins by clearing the data base.
    g_wingspans["A320"] = 35.8 * 0.5 / 1852.0;
    g_wingspans["E190"] = 28.7 * 0.5 / 1852.0;
    g_wingspans["C172"] = 11.0 * 0.5 / 1852.0;
    g_wingspans["GLF6"] = 30.4 * 0.5 / 1852.0;
    g_wingspans["EC35"] = 10.2 * 0.5 / 1852.0;
    g_wingspans["B744"] = 64.4 * 0.5 / 1852.0;
    resetTrafficRun();
    g_airports = {
        Airport{"EDDF", "FRA", 50.0333, 8.5706, 364.0}, Airport{"EHAM", "AMS", g_parkLat, g_parkLon, -11.0},
        Airport{"EHLE", "LEY", 52.4603, 5.5272, -13.0}, Airport{"KJFK", "JFK", 40.6398, -73.7789, 13.0}};
    // Has to come after resetTrafficRun, which clears the park airport's place.
    gf_setParkAirportPlace(ParkAirportPlace{"EHAM", "AMS", g_parkLat, g_parkLon});

    for (CheckBoxParameter* setting : {&LOG, &WEEK, &PARK_SOFT, &PARK_FAKE, &INITIAL_LOAD_ONLY,
                                       &RT_PARKTRAFFIC_ONLY, &HELICOPTERS, &LEARN_SOFT})
        setting->store(false);
    MAX_FIT.store(5);
    parking_percentage.store(100);
    CUSTOM_PARKING_PERCENTAGE.store(-1);
    CUSTOM_MAX_PARK.store(-1);
    setNow(1, 20);
}

void ParkingTest::TearDown() {
    gf_resetTraffic();
    gf_clearDataBase();
    FolderTest::TearDown();
}

// Every stand gets the same heading of 0.5 radians. The returned reference points into g_stands
// and may end with the next append, so stand() is the way to reach a stand later.
Stand& ParkingTest::addStand(const std::string& id, double north, double east, double radius, bool cargo,
                             bool ramp, bool heli) {
    lf_appendStand(id, {}, StandPosition{g_parkLat + latNorth(north), g_parkLon + lonEast(east), 0.5}, radius,
                   cargo, ramp, heli);
    return g_stands.back();
}

// Call it after the last addStand and before aircraft are placed: addStatic and addLiveParked copy
// stand.number, and a later numbering does not reach those copies.
void ParkingTest::finishStands() {
    std::lock_guard lock(g_standsMutex);
    gf_numberStands(g_stands);
    lf_computeStandNeighbours(g_stands);
}

Stand& ParkingTest::stand(const std::string& id) {
    for (Stand& s : g_stands)
        if (s.id == id)
            return s;
    // ADD_FAILURE marks the test as failed but lets it run on, so a stand still has to be
    // returned. This needs at least one stand in the list.
    ADD_FAILURE() << "no stand " << id;
    return g_stands.front();
}

StandOption& ParkingTest::addOption(Stand& stand, const std::string& airline, const std::string& type,
                                    const std::string& registration, const std::string& callsign,
                                    const std::string& callsign2, std::uint32_t day, const std::string& hours,
                                    bool soft) {
    StandOption option;
    option.airline = airline;
    option.type = type;
    option.registration = registration;
    option.callsign = callsign;
    option.callsign2 = callsign2;
    option.hours = lf_hours2bitset(hours);
    option.day = day;
    option.soft = soft ? 1 : 0;
    // Numbers start at 1: with two options present the new one becomes 3.
    option.number = static_cast<std::uint32_t>(stand.options.size() + 1);
    stand.options.push_back(option);
    return stand.options.back();
}

AiAircraft& ParkingTest::addStatic(const std::string& callsign, const std::string& type, const Stand& stand,
                                   std::uint32_t state, HalfHourSlot since, bool fromParkTraffic) {
    AircraftDescriptor descriptor;
    descriptor.airline = callsign.substr(0, 3);
    descriptor.type = type;
    descriptor.callsign = callsign;
    AircraftBase base(descriptor);
    // Taken before the append, so the first static aircraft gets 1 and the second 2.
    base.hexId = static_cast<std::uint32_t>(g_parkedAircraft.size() + 1);
    g_parkedAircraft.emplace_back(base, stand.number, stand.latitude, stand.longitude, stand.heading,
                                  stand.cargo);
    AiAircraft& aircraft = g_parkedAircraft.back();
    aircraft.state = state;
    aircraft.objectId = nextObjectId++;
    aircraft.parkedSince = since;
    aircraft.forParkTraffic = fromParkTraffic ? 1 : 0;
    return aircraft;
}

LiveAircraft& ParkingTest::addLiveParked(std::uint32_t hexId, const std::string& callsign,
                                         const std::string& type, const Stand& stand,
                                         std::int64_t minutesAgo) {
    LiveAircraft& aircraft = addLive(hexId, callsign, type, 0.0, 0.0, PHASE_PARKED, AI_IN_SIM);
    aircraft.position.latitude = stand.latitude;
    aircraft.position.longitude = stand.longitude;
    aircraft.standId = stand.number;
    // The extra half minute keeps the age away from a whole-minute boundary while the test runs:
    // minutesAgo = 10 puts the arrival ten and a half minutes back.
    aircraft.standArrivalTime =
        gf_clockTicks() - minutesAgo * g_clockTicksPerMinute - g_clockTicksPerMinute / 2;
    // The slot is read now, so a test that wants another one calls setNow first.
    aircraft.parkedSince = gf_loadNowSlot();
    return aircraft;
}

LiveAircraft& ParkingTest::addLive(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                                   double north, double east, std::uint32_t phase, std::uint32_t state) {
    AircraftDescriptor descriptor;
    descriptor.airline = callsign.substr(0, 3);
    descriptor.type = type;
    descriptor.callsign = callsign;
    TrafficSample sample;
    sample.latitude = g_parkLat + latNorth(north);
    sample.longitude = g_parkLon + lonEast(east);
    // The qualification is needed because the member addLive hides the free function of the same
    // name.
    LiveAircraft& aircraft = test::addLive(hexId, descriptor, std::span(&sample, 1), 0.0);
    aircraft.position.latitude = sample.latitude;
    aircraft.position.longitude = sample.longitude;
    aircraft.phase = phase;
    aircraft.state = state;
    aircraft.objectId = nextObjectId++;
    return aircraft;
}

void ParkingTest::setNow(std::uint32_t day, std::int32_t halfHour) {
    gf_storeNowSlot(HalfHourSlot{day, halfHour});
}

} // namespace test

/*
 * Puts the shared traffic globals into a known state, fills them with aircraft and stands, runs
 * the motion pass and reads back the events it queued. resetMotionRun comes first, because the
 * other helpers add to the containers it empties. The builders append to the global vectors and
 * return references into them, so a later append can end a reference's life. The id counters run
 * on through the whole process and are not part of the reset.
 */
#include "traffic/support/motion_test_support.h"

#include "airport_data/park_airport_load.h"
#include "core/settings.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/sim_link.h"
#include "sim_link/user_aircraft.h"
#include "support/live_aircraft.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/park_airport.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/traffic_box.h"

namespace test {

namespace {

// Both counters are incremented before use, so the first live aircraft gets object id 101 and hex
// id 0x400001.
std::uint32_t l_nextObjectId = 100;
std::uint32_t l_nextHexId = 0x400000;

} // namespace

void resetMotionRun(std::uint32_t tick) {
    useTrafficDataBase();
    resetTrafficRun(tick);
    gf_resetSimLink();
    g_qnh.store(g_standardQnh);
    g_parkAirportElevation.store(0.0);
    g_parkAirportLoaded.store(false);
    g_autoRangeAtAirport.store(false);
    g_frameRate.store(30.0f);
    g_userState.store(UserState{});
    g_userStateCache.store(UserState{});
    g_userOnGround.store(0);
    g_userHalfSpan.store(0.01);
    gf_setLateralRange(50);
    LOG.store(true);
    LIGHT_AIRCRAFT.store(true);
    HIGH_PERF_AIRCRAFT.store(true);
    HELICOPTERS.store(true);
    COLLISION_USER_GND.store(true);
    COLLISION_USER_AIR.store(true);
    NAV_LIGHTS_WHILE_PARKED.store(true);
    MSFS_2020.store(true);
}

LiveAircraft& aircraftInSim(const std::string& type, const std::vector<TrafficSample>& samples,
                            const std::string& callsign) {
    AircraftDescriptor descriptor;
    descriptor.type = type;
    descriptor.callsign = callsign;
    // "KLM123" gives the airline "KLM"; a callsign shorter than three characters is taken whole.
    descriptor.airline = callsign.substr(0, 3);
    LiveAircraft& aircraft = test::addLive(++l_nextHexId, descriptor, samples, 1.0);
    aircraft.objectId = ++l_nextObjectId;
    aircraft.state = AI_IN_SIM;
    // samples must hold at least one entry, since front() of an empty vector is undefined.
    const TrafficSample& first = samples.front();
    aircraft.position.latitude = first.latitude;
    aircraft.position.longitude = first.longitude;
    aircraft.position.altitude = first.altitude;
    aircraft.onGround = !first.airborne;
    aircraft.phase = first.airborne ? PHASE_AIRBORNE : PHASE_TAXI;
    aircraft.previousPhase = PHASE_NEW;
    aircraft.throttleStep = 0;
    aircraft.flapsStep = 0;
    if (!first.airborne)
        aircraft.heightAboveGround = 0.0;
    return aircraft;
}

AiAircraft& parkedInSim(const std::string& type, const std::string& callsign, const Stand& stand) {
    AircraftDescriptor descriptor;
    descriptor.type = type;
    descriptor.callsign = callsign;
    descriptor.coupledCallsign1 = callsign;
    const AircraftBase base(descriptor);
    AiAircraft parked(base, stand.number, stand.latitude, stand.longitude, stand.heading, stand.cargo);
    // The remainder is taken before the addition, so the value lies in 1 to 9000, well below the
    // live hex ids: a counter at 100 gives 101 % 9000 + 1 = 102. The object id then takes the next
    // counter value.
    parked.hexId = ++l_nextObjectId % 9000 + 1;
    parked.objectId = ++l_nextObjectId;
    parked.state = AI_IN_SIM;
    g_parkedAircraft.push_back(parked);
    return g_parkedAircraft.back();
}

Stand& addStand(const std::string& name, double lat, double lon, double headingDegrees, double radiusMetres,
                bool cargo) {
    lf_appendStand(name, {}, StandPosition{lat, lon, headingDegrees * kDegrees}, radiusMetres, cargo, false,
                   false);
    std::lock_guard lock(g_standsMutex);
    gf_numberStands(g_stands);
    // The lists of all stands are emptied first, so entries of an earlier call cannot remain
    // beside the newly computed ones.
    for (Stand& stand : g_stands)
        stand.neighbours.clear();
    lf_computeStandNeighbours(g_stands);
    return g_stands.back();
}

void useParkAirport(const std::string& icao, const std::string& iata, double lat, double lon,
                    double elevationFt) {
    gf_setParkAirportPlace(ParkAirportPlace{icao, iata, lat, lon});
    g_parkAirportElevation.store(elevationFt);
    g_parkAirportLoaded.store(true);
}

void runTicks(std::int32_t n) {
    // Pass i sees the starting tick plus i: from 100000 with n = 3 the passes run at 100000,
    // 100001 and 100002, and g_tick ends at 100003. Zero or a negative n does nothing.
    for (std::int32_t i = 0; i < n; ++i) {
        gf_moveLiveAircraft();
        g_tick.fetch_add(1);
    }
}

std::vector<std::uint32_t> eventsOf(std::uint32_t objectId, std::uint32_t eventId) {
    std::lock_guard lock(g_simConnectMutex);
    std::vector<std::uint32_t> data;
    for (const ClientEvent& event : g_clientEvents)
        if (event.objectId == objectId && event.eventId == eventId)
            data.push_back(event.data);
    return data;
}

void clearEvents() {
    std::lock_guard lock(g_simConnectMutex);
    g_clientEvents.clear();
}

// The distance goes through nautical miles into feet: 1852 m become 1 and then g_feetPerNm.
LatLon offset(double lat, double lon, double bearingDegrees, double metres) {
    return gf_destinationPoint(lat, lon, bearingDegrees * kDegrees, metres / g_metresPerNm * g_feetPerNm);
}

} // namespace test

// TEMPORARY bodies of the functions declared in stand_ins.h; see there.
#include "traffic/stand_ins.h"

#include "core/folders.h"
#include "sim_link/sim_link.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"

#include <cmath>

// Runs the per-tick pass over the live aircraft and turns control steps into queued client events.
// The pass collects positions in g_fillPositions, lets waiting aircraft be decided on, sweeps the
// marked ones and only then offers the buffer to the sending side. The throttle and flaps
// functions compare with the step stored in the aircraft, so an unchanged step queues nothing.
std::filesystem::path g_planFolder;

namespace {

void lf_handOverPositions() {
    // Only tries the lock, so the tick never waits for its holder. When it is taken, this tick's
    // positions are dropped and the next pass collects new ones.
    std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        g_fillPositions->clear();
        return;
    }
    std::swap(g_fillPositions, g_sendPositions);
    // After the swap this is the buffer sent from before; without the clear its old positions
    // would go out again with the next ones.
    g_fillPositions->clear();
}

} // namespace

void gf_moveLiveAircraft() {
    bool marked = false;
    for (std::size_t i = 0; i < g_liveAircraft.size(); ++i) {
        LiveAircraft& aircraft = g_liveAircraft[i];
        if (aircraft.state == AI_IN_SIM)
            g_fillPositions->push_back(PositionUpdate{aircraft.position, aircraft.objectId});
        else if (aircraft.state == AI_NOT_CREATED)
            gf_decideCreation(aircraft);
        // Read after the creation decision, so a mark set there is swept in this same pass.
        marked = marked || g_liveAircraft[i].eraseMark != 0;
    }
    // Erasing waits until the loop is over, so no index shifts under it; the remaining aircraft
    // keep their order.
    if (marked)
        std::erase_if(g_liveAircraft, [](const LiveAircraft& aircraft) { return aircraft.eraseMark != 0; });
    lf_handOverPositions();
}

double gf_initialBearing(const LatLon& from, const LatLon& to) {
    constexpr double radians = 3.141592653589793 / 180.0;
    const double lat1 = from.lat * radians;
    const double lat2 = to.lat * radians;
    const double dLon = (to.lon - from.lon) * radians;
    const double bearing =
        std::atan2(std::sin(dLon) * std::cos(lat2),
                   std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon));
    // atan2 gives -pi to pi. Due west along the equator it yields -pi/2, which becomes 3 pi/2,
    // about 4.71.
    return bearing < 0.0 ? bearing + 2.0 * 3.141592653589793 : bearing;
}

void gf_holdPositionForLiveryChange(LiveAircraft& aircraft) {
    if (!aircraft.samples.empty()) {
        TrafficSample hold = aircraft.samples.front();
        hold.latitude = aircraft.position.latitude;
        hold.longitude = aircraft.position.longitude;
        // Due one tick ahead and put before the queued samples, which stay as they are. With an
        // empty queue only the state changes.
        hold.dueTick = gf_tickNow() + 1;
        aircraft.samples.push_front(hold);
    }
    aircraft.state = AI_LIVERY_CHANGE;
}

void lf_startTakeOffRoll(LiveAircraft& aircraft) {
    aircraft.takeOffRoll = true;
}

void gf_setThrottle(AiAircraft& aircraft, std::uint32_t step) {
    static constexpr std::uint32_t values[] = {0, 4914, 8191, 11468, 16383};
    if (step == aircraft.throttleStep)
        return;
    // Step 5 queues no event but is still stored, so going 2, 5, 2 sends 8191 twice.
    if (step < 5)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_THROTTLE_SET, values[step]);
    aircraft.throttleStep = step;
}

void gf_setFlaps(AiAircraft& aircraft, std::int32_t step) {
    static constexpr std::uint32_t values[] = {0, 3072, 10240, 16383, 0};
    // The negative test comes before the cast, which would turn -1 into a huge unsigned step.
    if (step < 0 || step > 4 || static_cast<std::uint32_t>(step) == aircraft.flapsStep ||
        aircraft.category == CATEGORY_ROTORCRAFT)
        return;
    gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_FLAPS_SET, values[step]);
    aircraft.flapsStep = static_cast<std::uint32_t>(step);
}

void gf_setGear(AiAircraft& aircraft, std::uint8_t down) {
    if (aircraft.category != CATEGORY_ROTORCRAFT)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_GEAR_SET, down);
}

void gf_shutDownAtStand(AiAircraft& aircraft) {
    gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN, 0);
}

void gf_removeGhost(const std::string&) {}
void gf_makePlaceAtStand(LiveAircraft&, Stand&) {}
void lf_resolveSameStand(LiveAircraft&, Stand&) {}
void lf_checkAdjacentLive(LiveAircraft&, Stand&) {}

bool gf_userNearAiTrack(const LiveAircraft&) {
    return false;
}

void lf_learnCargoStand(LiveAircraft&) {}

void gf_freeReservedStand() {}

std::filesystem::path gf_planFileName(std::uint32_t objectId) {
    return std::to_string(objectId) + ".pln";
}

void lf_sendFlightPlan(LiveAircraft& aircraft) {
    aircraft.flightPlanWritten = false;
}

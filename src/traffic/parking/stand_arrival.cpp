// The stand search of a taxiing aircraft that stops, its final leg and its
// arrival at the stand.
#include "traffic/parking/stand_arrival.h"

#include "airport_data/nearest_stand.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/time_utils.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/stand_search.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The radii are given in metres and converted, because the distances they are compared with are in
// nautical miles.
constexpr double kWideRadiusNm = 55.0 * g_nmPerMetre;
constexpr double kNarrowRadiusNm = 20.0 * g_nmPerMetre;
constexpr double kArrivedNm = 2.0 * g_nmPerMetre;
constexpr std::int32_t kShortestFinalLeg = 100;          // ticks
// The stopped sample after the final leg follows its end this much later.
constexpr std::int32_t kStopAfterTicks = 50;

// The reserved stand and the stand under the user aircraft never receive an
// AI aircraft.
bool lf_isUserStand(const Stand& stand) {
    if (!g_reservedStand.empty() && stand.id == g_reservedStand)
        return true;
    // The stand under the user is looked up afresh on each call, since the user may have moved. An
    // empty name means no stand there and excludes nothing.
    const UserState user = g_userStateCache.load();
    const std::string under = gf_nearestStandName(user.latitude, user.longitude, g_userOnGround.load() != 0);
    return !under.empty() && under == stand.id;
}

void lf_countStandUpdate() {
    ++g_standUpdates;
    gf_setStatusValue(g_statusWindow.standUpdates, g_standUpdates, StatusBand::parking);
}

} // namespace

Stand* gf_standWithId(std::uint32_t standId) {
    // Number 0 stands for no stand, so aircraft without one can be passed in directly.
    if (standId == 0)
        return nullptr;
    // Stands are numbered by their place in the list; look there first.
    if (standId <= g_stands.size() && g_stands[standId - 1].number == standId)
        return &g_stands[standId - 1];
    // Reached when the list position and the number disagree, so the result does not depend on the
    // order of the list.
    for (Stand& stand : g_stands)
        if (stand.number == standId)
            return &stand;
    return nullptr;
}

// Tries to turn a taxiing aircraft towards a free stand near its last sample. Nothing but the
// remembered try position is changed here until a stand has been accepted. The aircraft must have
// at least one sample.
bool lf_findStandForTaxiing(LiveAircraft& aircraft, bool wideRadius) {
    const TrafficSample& last = aircraft.samples.back();
    // The same position was tried before, so the search is not repeated until a sample with other
    // coordinates arrives.
    if (last.latitude == aircraft.standTryLatitude && last.longitude == aircraft.standTryLongitude)
        return false;
    aircraft.standTryLatitude = last.latitude;
    aircraft.standTryLongitude = last.longitude;
    Stand* stand = gf_freeStandNear(last.latitude, last.longitude, aircraft,
                                    wideRadius ? kWideRadiusNm : kNarrowRadiusNm, wideRadius);
    // If the stand found belongs to the user, no second choice is sought; the next try comes from
    // a new position.
    if (stand == nullptr || lf_isUserStand(*stand))
        return false;
    lf_clearStandLive(aircraft, *stand);
    lf_clearAdjacentLive(aircraft, *stand);
    gf_makePlaceAtStand(aircraft, *stand);
    aircraft.parkedLatitude = stand->latitude;
    aircraft.parkedLongitude = stand->longitude;
    aircraft.parkedHeading = stand->heading;
    aircraft.standId = stand->number;
    aircraft.standCargo = stand->cargo;
    // Later samples would lead the aircraft past the stand. The one left is the starting point
    // that lf_appendStandLeg reads.
    aircraft.samples.resize(1);
    gf_setPhase(aircraft, PHASE_TAXI_TO_STAND);
    lf_appendStandLeg(aircraft, stand->latitude, stand->longitude, stand->heading);
    return true;
}

// Adds two samples: reaching the stand at taxi speed, then standing still there. They are timed
// from the first sample, so the list must not be empty.
void lf_appendStandLeg(LiveAircraft& aircraft, double latitude, double longitude, double heading) {
    auto& samples = aircraft.samples;
    TrafficSample& current = samples.front();
    const double distance = gf_distanceNm(gf_positionOf(current), LatLon{latitude, longitude});
    // A leg of 60 ticks is stretched to 100, so the stopped sample is due after 150; a leg of 240
    // ticks stays and stops after 290.
    const std::int32_t k = std::max(lf_travelTicks(distance, aircraft.taxiSpeedKt), kShortestFinalLeg);
    current.groundSpeed = aircraft.taxiSpeedKt;

    TrafficSample onStand;
    onStand.latitude = latitude;
    onStand.longitude = longitude;
    onStand.roll = aircraft.position.bank;
    onStand.rollValid = true;
    onStand.headingValid = false;
    onStand.altitude = aircraft.position.altitude;
    onStand.groundSpeed = aircraft.taxiSpeedKt;
    onStand.tas = aircraft.taxiSpeedKt;
    // Samples hold the track in degrees while the stand heading is in radians: half of pi becomes
    // 90. The target heading below stays in radians.
    onStand.track = heading * 180.0 / g_pi;
    onStand.verticalRate = 0.0;
    onStand.airborne = false;
    onStand.stationary = gf_samePosition(current, onStand);
    onStand.trueHeading = current.trueHeading;
    onStand.dueTick = current.dueTick + k;

    TrafficSample stopped = onStand;
    stopped.groundSpeed = 0.0;
    stopped.tas = 0.0;
    stopped.stationary = true;
    stopped.dueTick = current.dueTick + k + kStopAfterTicks;
    samples.push_back(onStand);
    samples.push_back(stopped);

    aircraft.targetHeading = heading;
    // The aircraft now has real samples to follow, so extrapolating ends.
    if (aircraft.extrapolation > 0) {
        aircraft.extrapolation = 0;
        lf_widenMargins(aircraft);
    }
}

// Either sends the aircraft back to taxiing or completes its parking: stand, time, engines,
// learning and the parking limit. The phase is set first, before the steps that deal with a parked
// aircraft.
void lf_checkStandArrival(LiveAircraft& aircraft) {
    const LatLon stand{aircraft.parkedLatitude, aircraft.parkedLongitude};
    // More than 2 metres away means that it did not reach the stand, so it taxies on.
    if (gf_distanceNm(gf_positionOf(aircraft), stand) > kArrivedNm) {
        gf_setPhase(aircraft, PHASE_TAXI);
        return;
    }
    gf_setPhase(aircraft, PHASE_PARKED);
    if (Stand* parkedAt = gf_standWithId(aircraft.standId))
        parkedAt->occupied = 1;
    aircraft.parkedSince = gf_loadNowSlot();
    if (aircraft.towed && LOG.get()) {
        fmt::memory_buffer line; // on the stack: towed aircraft park in the tick
        fmt::format_to(fmt::appender(line), "towed aircraft ");
        gf_appendAircraftText(line, aircraft);
        fmt::format_to(fmt::appender(line), " parks");
        gf_logIndented(std::string_view(line.data(), line.size()));
    }
    if (!aircraft.samples.empty())
        aircraft.samples.front().stationary = true;
    aircraft.standArrivalTime = gf_clockTicks();
    gf_resetStandDistances(aircraft);
    lf_learnCargoStand(aircraft);
    gf_shutDownAtStand(aircraft);
    if (LOG.get())
        gf_logFormat("{:8}: {:8} arrived at stand {}", gf_standText(aircraft.standId), aircraft.callsign,
                     gf_logTimeStamp());
    g_newLiveIds.push_back(aircraft.hexId);
    // Learned only when the airline is known and the aircraft's cargo flag equals the stand's as
    // copied when the stand was chosen. lf_learnCargoStand does not refresh that copy, so the
    // arrival that turns a stand into a cargo stand is not learned as an option.
    if (!aircraft.airline.empty() && aircraft.standCargo == aircraft.cargo &&
        gf_learnRealOption(aircraft.standId, aircraft, 0, aircraft.parkedSince, 0))
        gf_setLearnSlot(aircraft.hexId, static_cast<std::uint32_t>(aircraft.parkedSince.hh));
    // A live aircraft parked: the parked aircraft kept longest may give way.
    gf_enforceMaxPark(0);
}

void lf_learnCargoStand(LiveAircraft& aircraft) {
    // Works in one direction: a cargo aircraft makes its stand a cargo stand, but an aircraft
    // without the flag never takes that away.
    if (aircraft.cargo == 0 || aircraft.standCargo != 0)
        return;
    if (Stand* stand = gf_standWithId(aircraft.standId)) {
        stand->cargo = 1;
        stand->cargoChange = 1;
    }
    lf_countStandUpdate();
    // Composed on the stack: cargo aircraft arrive at such stands in the tick.
    fmt::memory_buffer line;
    fmt::format_to(fmt::appender(line), "{} stand: {}, cargo attribute set to true, ",
                   gf_parkAirportPlace().icao, gf_standText(aircraft.standId));
    gf_appendAircraftText(line, aircraft);
    fmt::format_to(fmt::appender(line), " parked here");
    gf_logError(std::string_view(line.data(), line.size()));
}

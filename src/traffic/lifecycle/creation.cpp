// When and how a live aircraft is created: the decision that holds it back
// and the preparation of its livery, phase, stand and first position.
#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/numeric.h"
#include "core/regcode_lookup.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "liveries/match_statistics.h"
#include "sim_link/sim_link.h"
#include "traffic/intake/intake.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/lifecycle/user_collision.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/stand_search.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Distances in nautical miles.
constexpr double kUserClearNm = 500.0 * g_nmPerMetre;
constexpr double kUserGroundNm = 150.0 * g_nmPerMetre;
constexpr double kUserPathNm = 1.5;
constexpr double kParkAirportReachNm = 5.0;
constexpr double kStoppedNearNm = 35.0 * g_nmPerMetre;
constexpr double kStandSearchNm = 55.0 * g_nmPerMetre;
constexpr double kMovedAwayNm = 20.0 * g_nmPerMetre;
// More waiting live creations than this hold new aircraft back.
constexpr std::size_t kCreationBacklog = 10;
constexpr double kSlowKt = 8.0;
// A roll that slows down by this much is a landing's (knots): more than the
// noise of speeds taken from positions.
constexpr double kRollSlowingKt = 10.0;

double lf_userDistance(const UserState& user, double lat, double lon) {
    return gf_distanceNm(user.latitude, user.longitude, lat, lon);
}

bool lf_isListedGhost(const std::string& callsign) {
    return !callsign.empty() && callsign.back() == '_' &&
           std::find(g_ghostCallsigns.begin(), g_ghostCallsigns.end(), callsign) != g_ghostCallsigns.end();
}

// The aircraft was created before (a livery change) close ahead of the
// user aircraft's path low above the ground.
bool lf_nearUserApproach(const LiveAircraft& aircraft, const UserState& user) {
    const double d = lf_userDistance(user, aircraft.position.latitude, aircraft.position.longitude);
    if (d > kUserPathNm || user.altitudeAboveGround >= 1000.0)
        return false;
    const double bearing = gf_initialBearing(LatLon{user.latitude, user.longitude},
                                             LatLon{aircraft.position.latitude, aircraft.position.longitude});
    return std::fabs(d * g_feetPerNm * std::sin(bearing - user.heading)) <= 500.0;
}

// Waits near the user aircraft; true when the aircraft must wait (its
// oldest sample is dropped).
bool lf_waitForUser(LiveAircraft& aircraft, const UserState& user) {
    const TrafficSample& first = aircraft.samples.front();
    if (g_userOnGround.load() != 0) {
        if (aircraft.creationDeferred &&
            (user.groundSpeed > kSlowKt || (!first.airborne && first.groundSpeed > kSlowKt) ||
             lf_userDistance(user, first.latitude, first.longitude) < kUserClearNm))
            return true;
        return COLLISION_USER_GND.get() && !first.airborne &&
               lf_userDistance(user, first.latitude, first.longitude) <= kUserGroundNm;
    }
    if (!COLLISION_USER_AIR.get())
        return false;
    if (!first.airborne && aircraft.creationDeferred)
        return true;
    if (lf_nearUserApproach(aircraft, user) || (first.airborne && gf_userNearAiTrack(aircraft))) {
        aircraft.creationDeferred = true;
        return true;
    }
    return false;
}

std::size_t lf_liveInSimulator() {
    return static_cast<std::size_t>(
        std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                      [](const LiveAircraft& a) { return a.state == AI_IN_SIM; }));
}

// MAX_LIVE is reached: the farthest aircraft gives way, unless this one is
// the farthest; true when this one is dropped.
bool lf_overLiveLimit(const LiveAircraft& aircraft, const UserState& user) {
    const std::int32_t limit = MAX_LIVE.get();
    if (limit < 0)
        return false;
    const std::size_t count = lf_liveInSimulator() + g_idsToCreate.size() + g_liveCreationQueue.size();
    if (count < static_cast<std::size_t>(limit))
        return false;
    const TrafficSample& first = aircraft.samples.front();
    return gf_removeFarthestBeyond(lf_userDistance(user, first.latitude, first.longitude));
}

// The data base's record of the registration decides airline, type and
// cargo.
void lf_applyRegistration(LiveAircraft& aircraft) {
    if (aircraft.registration.empty())
        return;
    std::optional<RegcodeRecord> record;
    for (const std::string& key : gf_regcodeCandidates(aircraft.registration))
        if (gf_findRegcodeRecord(record, key))
            break;
    if (!record)
        return;
    if (!record->airl.empty())
        aircraft.airline = record->airl;
    if (!record->type.empty())
        aircraft.type = record->type;
    if (!record->opr.empty())
        aircraft.airline = record->opr;
    aircraft.cargo = record->cargo ? 1 : 0;
    if (!gf_hasCallsign(aircraft))
        aircraft.callsign = aircraft.registration;
}

// The stand under the user aircraft and the reserved stand are never given
// to an AI aircraft.
bool lf_isUsersStand(const Stand& stand) {
    if (stand.blocked != 0 || stand.id == gf_statusText(&StatusWindowState::userStand))
        return true;
    const std::string icao = gf_parkAirportPlace().icao;
    const std::lock_guard lock(g_parkAirportsMutex);
    return std::any_of(g_parkAirports.begin(), g_parkAirports.end(), [&](const ParkAirport& airport) {
        return airport.icao == icao && !airport.reservedStand.empty() && airport.reservedStand == stand.id;
    });
}

void lf_parkAtStand(LiveAircraft& aircraft, Stand& stand) {
    gf_makePlaceAtStand(aircraft, stand);
    auto& samples = aircraft.samples;
    samples.front().stationary = true;
    aircraft.parkedLatitude = stand.latitude;
    aircraft.parkedLongitude = stand.longitude;
    aircraft.parkedHeading = stand.heading;
    aircraft.standId = stand.number;
    aircraft.standCargo = stand.cargo;
    gf_setPhase(aircraft, PHASE_PARKED);
    stand.occupied = 1;
    aircraft.standArrivalTime = gf_clockTicks();
    gf_resetStandDistances(aircraft);
    if (aircraft.cargo != 0)
        lf_learnCargoStand(aircraft);
    samples.resize(1);
    samples.front().latitude = stand.latitude;
    samples.front().longitude = stand.longitude;
    samples.front().heading = stand.heading;
    samples.front().headingValid = true;
    const HalfHourSlot now = gf_loadNowSlot();
    if (gf_learnRealOption(stand.number, aircraft, 0, now, 0))
        gf_setLearnSlot(aircraft.hexId, static_cast<std::uint32_t>(now.hh));
    gf_enforceMaxPark(1);
}

// First seen on the ground fast and slowing down: the aircraft has just
// landed, and a second fast report must not start a take-off roll. Speeds
// taken from positions are noisy, so one slower report says nothing: the
// reports queued until the creation (most of the play-out delay) must slow
// down on the whole, the last of them clearly.
void lf_takeUpLandingRoll(LiveAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const TrafficSample& first = samples.front();
    if (first.airborne || first.groundSpeed < g_rollSpeedKt)
        return;
    const TrafficSample* next = nullptr;
    const TrafficSample* last = nullptr;
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 1; i < samples.size() && !samples[i].airborne; ++i) {
        if (samples[i].stationary)
            continue;
        next = next ? next : &samples[i];
        last = &samples[i];
        sum += samples[i].groundSpeed;
        ++count;
    }
    if (!last || sum / count >= first.groundSpeed || last->groundSpeed > first.groundSpeed - kRollSlowingKt)
        return;
    aircraft.landingRoll = true;
    aircraft.landed = true;
    aircraft.touchdownHeading = gf_initialBearing(gf_positionOf(first), gf_positionOf(*next));
}

// A new aircraft first seen on the ground at the park airport stands at a
// stand, or taxis.
void lf_placeOnGround(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    const ParkAirportPlace park = gf_parkAirportPlace();
    const TrafficSample& first = samples.front();
    if (park.icao.empty() || g_stands.empty() ||
        gf_distanceNm(park.latitude, park.longitude, first.latitude, first.longitude) > kParkAirportReachNm) {
        gf_setPhase(aircraft, PHASE_TAXI);
        return;
    }
    LatLon at{first.latitude, first.longitude};
    if (!first.stationary) {
        const TrafficSample& second = samples[1];
        const TrafficSample& last = samples.back();
        if (second.groundSpeed > 5.0 || gf_distanceNm(last.latitude, last.longitude, second.latitude,
                                                      second.longitude) > kStoppedNearNm) {
            gf_setPhase(aircraft, PHASE_TAXI);
            return;
        }
        at = LatLon{last.latitude, last.longitude};
    }
    Stand* stand = gf_freeStandNear(at.lat, at.lon, aircraft, kStandSearchNm, false);
    if (!stand) {
        // Standing away from any free stand (a holding point, a remote
        // apron): shown standing there, as reported, until it moves.
        gf_setPhase(aircraft, PHASE_TAXI);
        return;
    }
    if (lf_isUsersStand(*stand)) {
        aircraft.eraseMark = 1;
        return;
    }
    lf_resolveSameStand(aircraft, *stand);
    if (aircraft.eraseMark == 0)
        lf_checkAdjacentLive(aircraft, *stand);
    if (aircraft.eraseMark == 0)
        lf_parkAtStand(aircraft, *stand);
}

// Livery and phase of a new aircraft.
void lf_prepareNew(LiveAircraft& aircraft) {
    if (!gf_chooseLiveTitle(aircraft)) {
        g_unmatchedKeys.insert(gf_airlineTypeRegKey(aircraft));
        aircraft.eraseMark = 1;
        return;
    }
    if (aircraft.samples.front().airborne) {
        gf_setPhase(aircraft, PHASE_AIRBORNE);
        return;
    }
    lf_placeOnGround(aircraft);
    if (aircraft.phase == PHASE_TAXI)
        lf_takeUpLandingRoll(aircraft);
}

double lf_normalHeading(double heading) {
    if (heading > g_twoPi)
        return heading - g_twoPi;
    if (heading < 0.0)
        return heading + g_twoPi;
    return heading;
}

// A standing aircraft whose reports never gave a track faces the way its
// later reports move, when they do; otherwise the heading stays as given.
double lf_headingTowardsLaterMove(const SampleQueue& samples, double heading) {
    const TrafficSample& first = samples.front();
    for (const TrafficSample& later : samples)
        if (gf_distanceNm(gf_positionOf(first), gf_positionOf(later)) >= kMovedAwayNm)
            return gf_initialBearing(gf_positionOf(first), gf_positionOf(later));
    return heading;
}

void lf_setFirstPosition(LiveAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const TrafficSample& first = samples.front();
    AiPosition& position = aircraft.position;
    position.latitude = first.latitude;
    position.longitude = first.longitude;
    position.altitude = first.altitude;
    position.verticalSpeed = first.verticalRate / 60.0;
    position.airspeed = first.tas;
    position.bank = first.rollValid ? first.roll : 0.0;
    if (first.airborne) {
        double rate = std::clamp(first.verticalRate, -3000.0, 2400.0);
        if (rate < 0.0)
            rate /= 2.0;
        position.pitch = (-3.0 - rate / 600.0 * 2.2) * g_radiansPerDegree;
    } else {
        position.pitch = 0.6 * g_radiansPerDegree;
    }
    double heading = first.track * g_radiansPerDegree;
    if (aircraft.keptHeadingValid)
        heading = aircraft.keptHeading;
    else if (aircraft.phase == PHASE_PARKED)
        heading = aircraft.parkedHeading;
    else if (samples.size() >= 2 && !samples[1].stationary)
        heading = gf_initialBearing(LatLon{first.latitude, first.longitude},
                                    LatLon{samples[1].latitude, samples[1].longitude});
    else if (!first.trackKnown)
        heading = lf_headingTowardsLaterMove(samples, heading);
    position.heading = lf_normalHeading(heading);
    aircraft.headingStep = first.airborne ? 0.0 : position.heading;
}

void lf_markStationaryStart(SampleQueue& samples) {
    if (samples.size() >= 2 && samples[1].stationary) {
        samples[0].stationary = true;
        samples[0].groundSpeed = 0.0;
        samples[1].groundSpeed = 0.0;
        if (samples.size() >= 3 && samples[2].stationary)
            samples[2].groundSpeed = 0.0;
    } else {
        samples[0].stationary = false;
    }
}

} // namespace

void gf_decideCreation(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    if (samples.empty()) {
        aircraft.eraseMark = 1;
        return;
    }
    const TrafficSample& first = samples.front();
    const std::int32_t lead = !first.airborne && first.groundSpeed != 0.0 ? 300 : 100;
    if (gf_tickNow() < first.dueTick - lead)
        return;
    // A single report is never shown.
    if (samples.size() == 1 || lf_isListedGhost(aircraft.callsign)) {
        aircraft.eraseMark = 1;
        return;
    }
    const UserState user = g_userState.load();
    // Held back by the user aircraft: the oldest report is given up. (An
    // aircraft between airborne and ground reports is shown from its first:
    // the approach of a landing, the roll of a take-off.)
    if (lf_waitForUser(aircraft, user)) {
        samples.pop_front();
        return;
    }
    // Held back while many creations wait: its reports are kept (giving one
    // up every tick would leave a single one within a fraction of a second
    // and erase the aircraft); it starts where they put it when it is
    // created (gf_startWhereReported).
    if (g_liveCreationQueue.size() > kCreationBacklog && aircraft.phase == PHASE_NEW)
        return;
    if (lf_overLiveLimit(aircraft, user)) {
        aircraft.eraseMark = 1;
        return;
    }
    const std::string blocked = BLOCK_CALLSIGN.get();
    if (!blocked.empty() && aircraft.callsign == blocked) {
        aircraft.eraseMark = 1;
        return;
    }
    lf_applyRegistration(aircraft);
    if (!gf_hasCallsign(aircraft)) {
        aircraft.eraseMark = 1;
        return;
    }
    if (aircraft.airline.empty() && !gf_airlineFromCallsign(aircraft))
        aircraft.airline = "PVT";
    if (g_unmatchedKeys.count(gf_airlineTypeRegKey(aircraft)) != 0 ||
        (aircraft.callsign.back() == '_' && gf_isGhostModelAlive(aircraft.callsign))) {
        aircraft.eraseMark = 1;
        return;
    }
    gf_prepareCreation(aircraft);
}

void gf_prepareCreation(LiveAircraft& aircraft) {
    // A new aircraft is shown from two reports on (the decision sees to it).
    if (aircraft.samples.empty() || (aircraft.phase == PHASE_NEW && aircraft.samples.size() < 2)) {
        aircraft.eraseMark = 1;
        return;
    }
    lf_markStationaryStart(aircraft.samples);
    if (aircraft.phase == PHASE_NEW)
        lf_prepareNew(aircraft);
    if (aircraft.eraseMark != 0)
        return;
    g_newLiveIds.push_back(aircraft.hexId);
    lf_setFirstPosition(aircraft);
    aircraft.state = AI_CREATION_QUEUED;
    aircraft.creationDeferred = false;
    g_idsToCreate.push_back(aircraft.hexId);
    if (aircraft.callsign.back() != '_')
        gf_removeGhost(aircraft.callsign);
}

// Creations go to the simulator one at a time and the object stands still
// for the follow-up, so an aircraft of a busy batch enters seconds after its
// first sample was due; stepping through the overdue samples in 25-tick legs
// would jump it hundreds of metres at a time. It starts instead where its
// reports put it when it will move: the samples due before then are
// dropped (two are kept) and the first stands between the last of them and
// the next, due then.
void gf_startWhereReported(LiveAircraft& aircraft, std::int32_t entryTick) {
    auto& samples = aircraft.samples;
    if ((aircraft.phase != PHASE_AIRBORNE && aircraft.phase != PHASE_TAXI) || samples.size() < 2 ||
        samples.front().dueTick >= entryTick)
        return;
    while (samples.size() > 2 && samples[1].dueTick <= entryTick)
        samples.pop_front();
    TrafficSample& first = samples[0];
    const TrafficSample& next = samples[1];
    if (next.dueTick > entryTick && first.airborne == next.airborne && !next.stationary) {
        const double f = static_cast<double>(entryTick - first.dueTick) / (next.dueTick - first.dueTick);
        first.latitude += (next.latitude - first.latitude) * f;
        first.longitude += gf_wrap180(next.longitude - first.longitude) * f;
        first.altitude += (next.altitude - first.altitude) * f;
        first.stationary = false;
    }
    first.dueTick = std::min(entryTick, next.dueTick - 1);
    lf_setFirstPosition(aircraft);
}

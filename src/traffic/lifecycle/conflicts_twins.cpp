// One real aircraft shown twice: ghosts of live aircraft, static parked
// twins of live aircraft, and static aircraft in the way of taxiing ones.
#include "core/geodesy.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

namespace {

// Wings overlap when the distance is at most this times the sum of the half
// wingspans.
constexpr double kWingMargin = 1.1;

// One of the parked aircraft's two coupled callsigns (empty ones never
// match).
bool lf_isCoupledCallsign(const AiAircraft& parked, const std::string& callsign) {
    // Without the empty test, an aircraft lacking a callsign would match each parked one with a
    // blank coupled field.
    return !callsign.empty() && (callsign == parked.coupledCallsign1 || callsign == parked.coupledCallsign2);
}

} // namespace

// gf_prepareCreation calls this last, and only for a callsign that does not itself end in "_". For
// "ABC12" it looks for a live "ABC12_".
void gf_removeGhost(const std::string& callsign) {
    const std::string ghost = callsign + "_";
    for (LiveAircraft& aircraft : g_liveAircraft) {
        // A ghost already on its way out is skipped, so it is neither listed nor removed a second
        // time.
        if (aircraft.callsign != ghost || aircraft.state == AI_REMOVING)
            continue;
        if (aircraft.phase == PHASE_PARKED)
            lf_conflictLog(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                       gf_standText(aircraft.standId), ghost, callsign));
        else
            lf_conflictLog(fmt::format("          {:8} is a ghost and will be removed, continue with {}",
                                       ghost, callsign));
        // gf_decideCreation erases a waiting aircraft whose callsign is in this list, which keeps
        // the next report of the ghost from creating it again.
        g_ghostCallsigns.push_back(ghost);
        gf_removeAiAircraft(aircraft);
        return;
    }
}

// Tests run from hex id to registration to callsigns, and the first that matches gives the logged
// reason. Nothing is removed here.
bool gf_isParkedTwinOfNewLive(const LiveAircraft& live, const std::string& stem, bool onGround,
                              const AiAircraft& parked) {
    if (parked.state != AI_IN_SIM)
        return false;
    const char* state = onGround ? "on ground" : "airborne";
    const std::string stand = gf_standText(parked.standId);
    // The hex id is compared only for aircraft with forParkTraffic set.
    if (parked.forParkTraffic != 0 && parked.parkTrafficHexId == live.hexId) {
        lf_conflictLog(fmt::format("{:8}: {:8} removed, new {} {} has same hexid", stand, parked.callsign,
                                   state, live.callsign));
        return true;
    }
    // Two unknown registrations are both empty and would otherwise count as equal.
    if (!live.registration.empty() && live.registration == parked.registration) {
        lf_conflictLog(fmt::format("{:8}: {:8} {} removed, new {} {} has same regcode {}", stand,
                                   parked.callsign, parked.registration, state, live.callsign,
                                   live.registration));
        return true;
    }
    const bool ghost = !live.callsign.empty() && live.callsign.back() == '_';
    // The stem counts only for a ghost: live "ABC12_" has the stem "ABC12" and matches a parked
    // aircraft coupled to "ABC12". For live "ABC12" the stem "ABC1" would be a different callsign,
    // so it is not tried.
    const bool twin = lf_isCoupledCallsign(parked, live.callsign) ||
                      lf_isCoupledCallsign(parked, live.coupledCallsign2) ||
                      (ghost && lf_isCoupledCallsign(parked, stem));
    if (!twin)
        return false;
    lf_conflictLog(fmt::format("{:8}: {:8} \"{} {}\" removed, new {} {} \"{} {}\" has {} callsign {}", stand,
                               parked.callsign, parked.coupledCallsign1, parked.coupledCallsign2, state,
                               live.callsign, live.coupledCallsign1, live.coupledCallsign2,
                               parked.coupledCallsign1 == live.callsign ? "same" : "coupled",
                               gf_logTimeStamp()));
    return true;
}

// Works on a live aircraft already in the simulator, while gf_isParkedTwinOfNewLive serves one
// about to be created. Live "ABC12" matches a static "ABC12*"; the first match is removed and the
// search ends.
void gf_removeParkedTwinOfLive(const LiveAircraft& live) {
    if (!live.onGround || live.state != AI_IN_SIM)
        return;
    const std::string starred = live.callsign + "*";
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.state != AI_IN_SIM)
            continue;
        if (parked.callsign == starred ||
            (!live.registration.empty() && parked.registration == live.registration)) {
            gf_removeAiAircraft(parked);
            return;
        }
    }
}

// Measures from the live aircraft's current position to the spot where the static one is parked,
// not to its stand's coordinates.
bool gf_removeParkedNearTaxiingLive(const LiveAircraft& live, AiAircraft& parked) {
    if (parked.state != AI_IN_SIM)
        return false;
    const double distance =
        gf_distanceNm(gf_positionOf(live), LatLon{parked.parkedLatitude, parked.parkedLongitude});
    // Half spans of 0.010 and 0.008 nautical miles give a limit of 1.1 * 0.018 = 0.0198: at 0.019
    // the static aircraft goes, at 0.020 it stays.
    if (distance > kWingMargin * (live.halfWingspanNm + parked.halfWingspanNm))
        return false;
    lf_conflictLog(fmt::format("{:8}: {:8} removed for collision avoidance with live {}",
                               gf_standText(parked.standId), parked.callsign, live.callsign));
    gf_removeAiAircraft(parked);
    return true;
}

void gf_removeParkedNearTaxiingTraffic() {
    for (LiveAircraft& live : g_liveAircraft) {
        const bool taxiing = live.phase == PHASE_TAXI || live.phase == PHASE_TAXI_TO_STAND;
        // The roll flags are tested besides the phase because an aircraft can be in PHASE_TAXI
        // during a landing roll: lf_takeUpLandingRoll sets the flag without changing the phase.
        if (!live.onGround || !taxiing || live.state != AI_IN_SIM || live.takeOffRoll || live.landingRoll)
            continue;
        // Only aircraft that moved since the last check are looked at again.
        if (live.position.latitude == live.conflictCheckLatitude &&
            live.position.longitude == live.conflictCheckLongitude)
            continue;
        // Stored before the search, whatever its outcome. After a removal, a second static
        // aircraft in the way is therefore looked at only once the live one has moved again.
        live.conflictCheckLatitude = live.position.latitude;
        live.conflictCheckLongitude = live.position.longitude;
        for (AiAircraft& parked : g_parkedAircraft)
            if (gf_removeParkedNearTaxiingLive(live, parked))
                break;
    }
}

void gf_freeReservedStand() {
    const auto stand = gf_findStandByName(g_reservedStand);
    // An unknown stand name, or none, ends here with nothing removed.
    if (stand == g_stands.end())
        return;
    const std::uint32_t standId = stand->number;
    // At most one aircraft is removed per call. When a static one is found, the live aircraft are
    // not looked at.
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.state == AI_IN_SIM && parked.standId == standId) {
            gf_removeAiAircraft(parked);
            return;
        }
    }
    for (LiveAircraft& live : g_liveAircraft) {
        // A live aircraft must also be in PHASE_PARKED; one that carries the stand's number in
        // another phase is left alone.
        if (live.phase == PHASE_PARKED && live.state == AI_IN_SIM && live.standId == standId) {
            gf_removeAiAircraft(live);
            return;
        }
    }
}

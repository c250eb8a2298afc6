/*
 * Decides on each check which airport is the park airport and takes its change one step per pass.
 * gf_updateParkAirport first closes a finished computation, then performs a pending stand load,
 * and only without one refreshes the distances and keeps, leaves or chooses an airport. A choice
 * in the air only sets g_standsToBeLoaded, and the next pass loads the stands and computes the
 * parking. A load that fails shows its reason and gives the airport up again.
 */
#include "traffic/parking/park_airport_choice.h"

#include "airport_data/airport_fetch.h"
#include "airport_data/airport_locator.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/parking_statistics.h"
#include "traffic/parking/static_parking.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace {

constexpr LatLon kNoPosition{std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::quiet_NaN()};

// The user position the distances of g_parkAirports were last computed for
// (exact comparison; NaN never matches). Guarded by g_parkAirportsMutex.
LatLon g_lastUserPosition = kNoPosition;

double lf_distanceTo(const ParkAirport& airport, const LatLon& position) {
    return gf_distanceNm(position, LatLon{airport.latitude, airport.longitude});
}

// Step 4: the distances of the park airports, sorted nearest first unless a
// DESTINATION keeps its airport first.
void lf_updateDistances(const LatLon& position) {
    const std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirports.empty())
        return;
    // An unmoved user leaves the order valid, so the sort is skipped and only the first entry's
    // distance is refreshed.
    if (position.lat == g_lastUserPosition.lat && position.lon == g_lastUserPosition.lon) {
        g_parkAirports.front().distanceNm = lf_distanceTo(g_parkAirports.front(), position);
        return;
    }
    g_lastUserPosition = position;
    // The distances are needed with a DESTINATION too: its airport is only
    // chosen once it is in sight.
    for (ParkAirport& airport : g_parkAirports)
        airport.distanceNm = lf_distanceTo(airport, position);
    // Distances of 40, 12 and 25 nm become 12, 25 and 40, which makes the nearest airport the one
    // that lf_firstParkAirport returns.
    if (DESTINATION.get().empty())
        std::sort(g_parkAirports.begin(), g_parkAirports.end(),
                  [](const ParkAirport& a, const ParkAirport& b) { return a.distanceNm < b.distanceNm; });
}

std::string lf_currentLabel() {
    const std::optional<Airport> airport = gf_findAirport(gf_parkAirportPlace().icao);
    return airport ? gf_airportLabel(*airport) : gf_parkAirportPlace().icao;
}

// A copy of the first park airport; empty code when there is none.
ParkAirport lf_firstParkAirport() {
    // Returned by value because the simulator link may change the entry as soon as the lock is
    // released.
    const std::lock_guard lock(g_parkAirportsMutex);
    return g_parkAirports.empty() ? ParkAirport{} : g_parkAirports.front();
}

bool lf_lowEnough() {
    return g_userState.load().altitudeAboveGround <= AIRPORT_HEIGHT.get();
}

// The neighbour's stand nearer to the user than any stand of the closest
// airport: the user stands at the neighbour.
bool lf_neighbourStandIsCloser(const Airport& best, const Airport& neighbour, const LatLon& position) {
    std::string bestStand;
    std::string neighbourStand;
    const double toBest = gf_readDestApfForClosestStand(best.code, position.lat, position.lon, bestStand);
    const double toNeighbour =
        gf_readDestApfForClosestStand(neighbour.code, position.lat, position.lon, neighbourStand);
    // On a tie the closest airport wins. Both distances are in nautical miles and are converted
    // for the log only: 0.05 nm is shown as 93 meters.
    if (toNeighbour >= toBest)
        return false;
    gf_log(fmt::format(
        "Airport {} is closest, but stand {} at neighbouring airport {} is closest at {:.0F} meters ...",
        best.code, neighbourStand, neighbour.code, toNeighbour * g_metresPerNm));
    return true;
}

} // namespace

void gf_forgetParkAirportDistances() {
    g_lastUserPosition = kNoPosition;
}

std::optional<Airport> gf_closestAirportNear(const LatLon& position) {
    const Airport* best = nullptr;
    const Airport* neighbour = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const Airport& airport : g_airports) {
        const double distance = gf_distanceNm(position, LatLon{airport.lat, airport.lon});
        // The neighbour is the airport that the final best displaced, not the second closest. With
        // 4, 2 and 3 nm in list order the best is the one at 2 and the neighbour the one at 4.
        // When the closest comes first in the list there is no neighbour, and no stand files are
        // compared.
        if (distance <= g_groundAirportRangeNm && distance < bestDistance) {
            neighbour = best;
            best = &airport;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    if (neighbour == nullptr)
        return *best;
    gf_log(fmt::format("Airport {} is closest, neighbour is {}", best->code, neighbour->code));
    return lf_neighbourStandIsCloser(*best, *neighbour, position) ? *neighbour : *best;
}

void gf_startParkingComputation(bool showMessage) {
    gf_disableParkingControls();
    g_rtTrafficClient.collectingIds.store(true);
    if (showMessage)
        gf_showMessage("Calculating static parked aircraft ...", false);
}

void gf_loadStandsOrDefer(bool atStart) {
    if (!atStart) {
        g_standsToBeLoaded = 1;
        gf_startParkingComputation(false);
        return;
    }
    // At the start there is no earlier pass to wait for, so load and computation run at once, with
    // the same handling of a failure as in gf_updateParkAirport.
    const std::string message = gf_loadParkAirportStands();
    if (message.empty()) {
        gf_computeStaticParking();
        return;
    }
    gf_showMessage(message, true);
    gf_leaveParkAirport();
}

void gf_chooseParkAirport(const LatLon& position, bool atStart) {
    // On the ground neither the user's park airports nor AIRPORT_RANGE matter: the airport is
    // sought in the whole airports list and must have an airport file. Otherwise a message is
    // shown and there is still no park airport.
    if (g_userOnGround.load() != 0) {
        const std::optional<Airport> airport = gf_closestAirportNear(position);
        if (!airport) {
            gf_showMessage("User aircraft on the ground, no airport in sight", true);
        } else if (!gf_airportFileAvailable(airport->code)) {
            gf_showMessage(
                fmt::format("User aircraft on the ground at {}, no airport file found", airport->code), true);
        } else {
            gf_log(fmt::format("User aircraft on the ground at {}", airport->code));
            gf_setParkAirport(airport->code);
            gf_loadStandsOrDefer(atStart);
        }
        return;
    }
    const ParkAirport first = lf_firstParkAirport();
    // gf_setParkAirport stands last because it changes the park airport; the tests before it must
    // all have passed by then. If it returns false, nothing is loaded.
    if (first.icao.empty() || first.distanceNm > AIRPORT_RANGE.get() || !lf_lowEnough() ||
        !gf_setParkAirport(first.icao))
        return;
    gf_showMessage(fmt::format("{} in sight at {:.1F} nm", first.icao, first.distanceNm), true);
    g_standsToBeLoaded = 1;
    gf_startParkingComputation(false);
}

void gf_keepOrLeaveParkAirport(const LatLon& position) {
    // On the ground the park airport is kept whatever the distance.
    if (g_userOnGround.load() != 0)
        return;
    const ParkAirportPlace place = gf_parkAirportPlace();
    const double distance = gf_distanceNm(position, LatLon{place.latitude, place.longitude});
    const double range = AIRPORT_RANGE.get();
    if (distance <= range && lf_lowEnough()) {
        const ParkAirport first = lf_firstParkAirport();
        // With a range of 30 nm and the current airport at 12, a different first airport at 15
        // changes nothing, while one at 9, or at exactly 12, makes the current one give way. When
        // DESTINATION is set the first entry need not be the nearest, so the current airport stays
        // until the destination is at least as near.
        if (first.icao.empty() || first.icao == place.icao || first.distanceNm > range ||
            first.distanceNm > distance)
            return;
        gf_log(fmt::format("\n{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                           gf_logTimeStamp(), first.icao, first.distanceNm, lf_currentLabel()));
    } else {
        gf_log(fmt::format("\n{} {} is out of sight ({:.1F} nm), parked aircraft will be removed",
                           gf_logTimeStamp(), lf_currentLabel(), distance));
    }
    // Both reasons for leaving end here. The successor is not chosen in this function; that is
    // left to a later check that finds no park airport.
    gf_clearParking();
}

void gf_updateParkAirport(bool atStart) {
    // An empty plan while the parking is busy means the computation's work is done. This gives
    // back the controls that gf_startParkingComputation disabled and brings the counts up to date.
    if (g_parkingBusy.load() != 0 && g_staticParkingPlan.empty()) {
        gf_enableParkingControls();
        gf_clearMessage();
        gf_countParkedAircraft(1);
        gf_countLiveParked(1);
    }
    if (g_standsToBeLoaded != 0) {
        gf_clearMessage();
        // Cleared before the load, so a failed load is not repeated on the next pass.
        g_standsToBeLoaded = 0;
        const std::string message = gf_loadParkAirportStands();
        if (message.empty()) {
            gf_computeStaticParking();
        } else {
            gf_showMessage(message, true);
            gf_leaveParkAirport();
        }
        return;
    }
    const UserState user = g_userState.load();
    // Stops before any distance is computed, so the last user position and the order of the list
    // stay as they were.
    if (gf_isAtOrigin(user.latitude, user.longitude))
        return;
    const LatLon position{user.latitude, user.longitude};
    // Has to come before both branches: they read the first entry's distance, which is 0 until
    // computed and would pass for an airport in sight.
    lf_updateDistances(position);
    if (!gf_parkAirportPlace().icao.empty())
        gf_keepOrLeaveParkAirport(position);
    else
        gf_chooseParkAirport(position, atStart);
}

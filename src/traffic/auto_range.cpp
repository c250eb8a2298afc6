#include "traffic/auto_range.h"

#include "core/geodesy.h"
#include "core/log.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "sim_link/user_aircraft.h"
#include "traffic/parking/park_airports.h"
#include "traffic_client/traffic_reader.h"

#include <cmath>
#include <exception>
#include <mutex>
#include <optional>

namespace {

// The ranges, nautical miles: at an airport, in the approach area and in
// cruise.
constexpr int kAirportRange = 10;
constexpr int kApproachRange = 40;
constexpr int kCruiseRange = 100;
// Distances to the park airport, nm: within the first the airport range
// holds; from the second on the approach range; in between the range grows
// with the distance (3 nm more than it).
constexpr double kNearAirportNm = 7.0;
constexpr double kFarFromAirportNm = 37.0;
// The distance when there is no park airport.
constexpr double kNoParkAirportNm = 10000.0;

double lf_distanceToParkAirport(const UserState& user) {
    std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirports.empty())
        return kNoParkAirportNm;
    const ParkAirport& first = g_parkAirports.front();
    return gf_distanceNm(user.latitude, user.longitude, first.latitude, first.longitude);
}

int lf_chooseRange() {
    if (g_userOnGround.load() != 0)
        return kAirportRange;
    const UserState user = g_userState.load();
    if (user.altitude > AUTO_RANGE_ABOVE_HEIGHT.get())
        return kCruiseRange;
    if (user.altitude > AIRPORT_HEIGHT.get())
        return kApproachRange;
    const double distance = lf_distanceToParkAirport(user);
    if (distance <= kNearAirportNm)
        return kAirportRange;
    if (distance < kFarFromAirportNm)
        return static_cast<int>(std::round(distance)) + 3;
    return kApproachRange;
}

} // namespace

void gf_updateTrafficBoxAroundUser() {
    const UserState user = g_userState.load();
    if (!gf_isAtOrigin(user.latitude, user.longitude))
        gf_updateTrafficBox(user.latitude, user.longitude);
}

void gf_autoLateralRange() {
    try {
        const int previous = LATERAL_RANGE.get();
        gf_setLateralRange(lf_chooseRange());
        if (LATERAL_RANGE.get() != previous) {
            gf_showIntParameter(LATERAL_RANGE);
            gf_updateTrafficBoxAroundUser();
        }
        g_autoRangeAtAirport.store(AUTO_RANGE.get() && g_rangeNm.load() == kAirportRange);
    } catch (const std::exception& e) {
        // Callers rely on it throwing nothing: the range stays as it was.
        gf_logError(std::string("gf_autoLateralRange: ") + e.what());
    }
}

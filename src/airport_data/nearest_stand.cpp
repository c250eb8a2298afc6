/*
 * Finds the stand under a position by a linear search of g_stands and remembers the last answer,
 * with the position it was for, in l_cache. lf_forgetNearestStand has to empty that cache whenever
 * the list's membership changes.
 */
#include "airport_data/nearest_stand.h"

#include "airport_data/stands.h"
#include "core/geodesy.h"

namespace {

// The last position looked up and its answer; guarded by g_standsMutex.
struct NearestStandCache {
    bool valid = false;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string name;
};
NearestStandCache l_cache;

} // namespace

void lf_forgetNearestStand() {
    l_cache = NearestStandCache{};
}

std::string gf_nearestStandName(double latitude, double longitude, bool userOnGround) {
    std::lock_guard lock(g_standsMutex);
    if (g_stands.empty() || !userOnGround)
        return {};
    if (l_cache.valid && l_cache.latitude == latitude && l_cache.longitude == longitude)
        return l_cache.name;

    // This only has to exceed the limit of about 0.0297, so that the first stand within the limit
    // is taken.
    double best = 900.0;
    const std::string* name = nullptr;
    for (const Stand& stand : g_stands) {
        const double distance = gf_distanceNm(latitude, longitude, stand.latitude, stand.longitude);
        if (distance <= g_nearestStandLimitNm && distance < best) {
            best = distance;
            name = &stand.id;
        }
    }
    // An empty answer is remembered too, so a position away from the stands is not searched again.
    l_cache.valid = true;
    l_cache.latitude = latitude;
    l_cache.longitude = longitude;
    l_cache.name = name ? *name : std::string();
    return l_cache.name;
}

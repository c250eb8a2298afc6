/*
 * Holds the park airport's stand list and the operations that grow, empty, number and link it.
 * lf_appendStand and gf_clearStands lock g_standsMutex themselves, whereas gf_numberStands and
 * lf_computeStandNeighbours take no lock. Stands are appended, then numbered, then linked, because
 * neighbour lists store numbers.
 */
#include "airport_data/stands.h"

#include "airport_data/nearest_stand.h"
#include "core/geodesy.h"

#include <type_traits>

std::vector<Stand> g_stands;
std::mutex g_standsMutex;

// The list grows by moving stands, never by copying their option lists and
// learning maps.
static_assert(std::is_nothrow_move_constructible_v<Stand>);

Stand::Stand(std::string id, StandOptions options, const StandPosition& position, double radiusMetres,
             bool cargo, bool ramp, bool heli)
    : options(std::move(options)), id(std::move(id)), latitude(position.latitude),
      longitude(position.longitude), heading(position.heading), radius(radiusMetres * g_nmPerMetre),
      cargo(cargo ? 1 : 0), ramp(ramp ? 1 : 0), heli(heli ? 1 : 0) {
    neighbours.reserve(8);
}

void lf_appendStand(std::string id, StandOptions options, const StandPosition& position, double radiusMetres,
                    bool cargo, bool ramp, bool heli, std::vector<Stand>& stands) {
    // Built before the lock is taken, so only the append and the reset run under it. std::mutex is
    // not recursive: a caller must not already hold it.
    Stand stand(std::move(id), std::move(options), position, radiusMetres, cargo, ramp, heli);
    std::lock_guard lock(g_standsMutex);
    stands.push_back(std::move(stand));
    lf_forgetNearestStand();
}

void gf_clearStands(std::vector<Stand>& stands) {
    std::lock_guard lock(g_standsMutex);
    stands.clear();
    lf_forgetNearestStand();
}

void gf_numberStands(std::vector<Stand>& stands) {
    std::uint32_t number = 0;
    for (Stand& stand : stands)
        stand.number = ++number;
}

void lf_computeStandNeighbours(std::vector<Stand>& stands) {
    for (Stand& a : stands) {
        for (const Stand& b : stands) {
            // Stands still numbered 0 all look like the same stand and get no neighbours.
            if (a.number == b.number)
                continue;
            const double distance = gf_distanceNm(a.latitude, a.longitude, b.latitude, b.longitude);
            // With radii of 0.02 each the sum is 0.04: a distance of 0.036 counts as overlap
            // (0.0396), 0.037 does not (0.0407). Numbers are added to what the list holds, so it
            // must be empty beforehand.
            if (a.radius + b.radius > distance * 1.1)
                a.neighbours.push_back(b.number);
        }
    }
    for (Stand& stand : stands)
        stand.neighbours.shrink_to_fit();
}

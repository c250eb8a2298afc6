// The nearest-stand lookup: the stand of the park airport under a position.
//
// The traffic client names the stand of each parked aircraft the service
// reports, the simulator link the stand under the user aircraft (once a
// second, usually at the same position), the traffic manager its own
// choices. The lookup remembers the last position and its answer, so a user
// aircraft standing still costs one comparison.
//
// Threads: called on the main-loop thread and the simulator link's thread.
// It holds g_standsMutex for its whole run, the remembered answer included;
// callers never hold that lock themselves.
#pragma once

#include "core/numeric.h"

#include <string>

// 55 metres in nautical miles: a stand counts only within this distance.
inline constexpr double g_nearestStandLimitNm = 55.0 * g_nmPerMetre;

// The id of the nearest stand of g_stands within 55 m of the position
// (degrees), the earlier of equally near ones; empty when there is none, when
// the list is empty or when the user aircraft is not on the ground (the
// caller passes g_userOnGround of the simulator link).
std::string gf_nearestStandName(double latitude, double longitude, bool userOnGround);

// Drops the remembered position and answer. Called under g_standsMutex by
// every change of the stand list's membership.
void lf_forgetNearestStand();

/*
 * Takes all three counts afresh on every call, with no tally kept in between, and passes them on
 * together.
 */
#include "shell/status_counters.h"
#include "shell/status_window.h"
#include "shell/window_controls.h"
#include "traffic/parking/parking_statistics.h"
#include "traffic/traffic.h"

#include <algorithm>

void gf_updateStatusCounters() {
    const auto flying =
        std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                      [](const LiveAircraft& a) { return a.state == AI_IN_SIM && a.phase != PHASE_PARKED; });
    const std::int32_t parkedLive = gf_countLiveParked(1);
    const std::int32_t parkedStatic = gf_countParkedAircraft(1);
    // The counts arrive as signed types and cannot be below zero for flying; the casts fit them to
    // the unsigned display counters.
    gf_showStatusCounters(static_cast<std::uint32_t>(flying), static_cast<std::uint32_t>(parkedLive),
                          static_cast<std::uint32_t>(parkedStatic));
}

#include "shell/auto_range.h"

#include "core/settings.h"

std::atomic<std::int32_t> g_manualLateralRange{0};
std::atomic<bool> g_autoRangeAtAirport{false};

// TEMPORARY stand-in until the automatic range is built with the main loop:
// it needs the user aircraft's state and the park-airport list, which do not
// exist yet. It only keeps the airport flag consistent with the range.
void gf_autoLateralRange() {
    g_autoRangeAtAirport.store(AUTO_RANGE.get() && g_rangeNm.load() == 10.0);
}

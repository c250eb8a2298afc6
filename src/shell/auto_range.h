// The automatic lateral range and the range the user chose by hand.
//
// With AUTO_RANGE on, the lateral range follows the user's situation (small
// on the ground and near the park airport, large in cruise); the range typed
// by hand is kept aside so that switching the automatic range off puts it
// back.
#pragma once

#include <atomic>
#include <cstdint>

// The lateral range chosen by hand, nautical miles. Set by the start-up from
// LATERAL_RANGE and by the window when AUTO_RANGE is switched on; read by the
// window and the learned-airport-file reader (main loop).
extern std::atomic<std::int32_t> g_manualLateralRange;

// AUTO_RANGE is on and the range is exactly 10 nm (the airport value).
// Written by the automatic range, the window and the learned-airport-file
// reader; read by the Traffic Reader and the traffic manager.
extern std::atomic<bool> g_autoRangeAtAirport;

// Computes the automatic lateral range and sets LATERAL_RANGE, g_rangeNm,
// g_rangeMetres and g_autoRangeAtAirport. Throws nothing.
void gf_autoLateralRange();

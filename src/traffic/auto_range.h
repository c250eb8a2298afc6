// The automatic lateral range.
//
// It lives with the traffic manager because it follows the user aircraft
// (simulator link) relative to the first park airport; the main loop, the
// window's request, the traffic run start and the learned-file reader call
// it, all on the start-up thread.
//
// With AUTO_RANGE on, the lateral range follows the user's situation (small
// on the ground and near the park airport, large in cruise); the range typed
// by hand is kept aside in g_manualLateralRange (core/settings.h) so that
// switching the automatic range off puts it back.
#pragma once

// Computes the automatic lateral range and sets LATERAL_RANGE, g_rangeNm,
// g_rangeMetres and g_autoRangeAtAirport (core/settings.h). Throws nothing.
void gf_autoLateralRange();
// The Traffic Reader's box follows the user aircraft (g_userState) and the
// lateral range, once the simulator has given a position.
void gf_updateTrafficBoxAroundUser();

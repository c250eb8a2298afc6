// The window's time shift: the traffic service replays traffic of up to
// four weeks ago. While the shift is above 0 minutes (and the account is
// professional) the program's clock follows the replayed traffic.
//
// The shift is set in the three time-shift boxes (days, hours, minutes), by
// the SIM_TIME follow-up of the main loop, and at start-up. Applying a shift
// writes the time offset of both traffic-service clients at once; taking the
// aircraft of the old time out of the simulator is the main loop's work
// (g_timeShiftRemovalRequest), since the GUI thread never walks the lists.
#pragma once

#include "core/time_utils.h"

#include <cstdint>

// The longest shift the service replays: four weeks.
inline constexpr std::int32_t g_maxTimeShiftMinutes = 40320;

// Stores minutes as TIME_SHIFT_DAYS, _HOURS and _MINS (each clamped, saved
// and shown in its box).
void lf_splitTimeShift(std::int32_t minutes);
// Applies a shift: g_timeShiftOn, the three settings, both clients' time
// offsets. The quiet form (start-up) stops there, except that a shift of 0
// is always announced and empties the boxes; the announced form shows the
// shift and asks the main loop to remove the aircraft of the old time and
// renew the parking.
void gf_applyTimeShift(std::int32_t minutes, bool quiet);

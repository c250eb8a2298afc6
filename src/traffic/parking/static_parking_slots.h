// Half-hour arithmetic of the parking: how long ago an aircraft was seen at
// a stand, which of two moments of the week is the later one, and how many
// half-hours lie between them.
//
// The static parking thinks in weeks of 336 half-hours: weekday 1 (Monday)
// follows weekday 7, so an aircraft parked late on Sunday is 2 half-hours old
// at 00:30 on Monday. A slot with weekday 0 (not yet known) is read as
// weekday 7, as a step back from weekday 1 gives.
//
// Pure functions; any thread.
#pragma once

#include "core/time_utils.h"

#include <cstdint>

inline constexpr std::int32_t g_halfHoursPerDay = 48;
inline constexpr std::int32_t g_halfHoursPerWeek = 336;

// The slot n half-hours before the given one (n >= 0), across midnight and
// the week's end.
HalfHourSlot gf_slotMovedBack(HalfHourSlot slot, std::int32_t n);
// The half-hour after the slot: half-hour 0 of the next weekday after 47.
HalfHourSlot gf_nextSlot(HalfHourSlot slot);
// Whether a is later than b in the weekly order: Monday counts as after
// Sunday, Sunday as before Monday; otherwise by weekday, then half-hour.
bool gf_slotIsLater(HalfHourSlot a, HalfHourSlot b);
// Half-hours from the earlier slot a to the later slot b, across the week's
// end when b is on Monday and a on Sunday.
std::int32_t gf_halfHourDistance(HalfHourSlot a, HalfHourSlot b);
// How many half-hours back from now the slot lies, 0..335: the order in which
// parked aircraft give way (the oldest first).
std::int32_t gf_parkedAge(HalfHourSlot since, HalfHourSlot now);

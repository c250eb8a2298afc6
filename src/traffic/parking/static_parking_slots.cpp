/*
 * Shifts slots by flattening them to an index in the week, moving that and splitting it again,
 * while the comparisons and distances work on weekday and half-hour directly and correct for the
 * week's end themselves.
 */
#include "traffic/parking/static_parking_slots.h"

namespace {

// The slot's place in the week, 0..335 from Monday 00:00. Weekday 0 stands for
// the day before Monday.
std::int32_t lf_weekIndex(HalfHourSlot slot) {
    const std::int32_t day = slot.day == 0 ? 7 : static_cast<std::int32_t>(slot.day);
    return (day - 1) * g_halfHoursPerDay + slot.hh;
}

HalfHourSlot lf_slotOfIndex(std::int32_t index) {
    index %= g_halfHoursPerWeek;
    // The remainder keeps the sign in C++: Monday half-hour 1 moved back 3 gives -2, hence 334,
    // Sunday half-hour 46.
    if (index < 0)
        index += g_halfHoursPerWeek;
    return HalfHourSlot{static_cast<std::uint32_t>(index / g_halfHoursPerDay + 1), index % g_halfHoursPerDay};
}

} // namespace

HalfHourSlot gf_slotMovedBack(HalfHourSlot slot, std::int32_t n) {
    return lf_slotOfIndex(lf_weekIndex(slot) - n);
}

HalfHourSlot gf_nextSlot(HalfHourSlot slot) {
    return lf_slotOfIndex(lf_weekIndex(slot) + 1);
}

bool gf_slotIsLater(HalfHourSlot a, HalfHourSlot b) {
    if (a.day == 1 && b.day == 7)
        return true;
    if (a.day == 7 && b.day == 1)
        return false;
    return a.day > b.day || (a.day == b.day && a.hh > b.hh);
}

std::int32_t gf_halfHourDistance(HalfHourSlot a, HalfHourSlot b) {
    std::int32_t distance =
        (static_cast<std::int32_t>(b.day) - static_cast<std::int32_t>(a.day)) * g_halfHoursPerDay + b.hh -
        a.hh;
    // Sunday 47 to Monday 0 gives -335 before the correction and 1 after it.
    if (b.day == 1 && a.day == 7)
        distance += g_halfHoursPerWeek;
    return distance;
}

std::int32_t gf_parkedAge(HalfHourSlot since, HalfHourSlot now) {
    const std::int32_t age =
        (static_cast<std::int32_t>(now.day) - static_cast<std::int32_t>(since.day)) * g_halfHoursPerDay +
        now.hh - since.hh;
    // The second remainder brings negative ages into range: Sunday 47 seen from Monday 1 is -334,
    // hence 2.
    return ((age % g_halfHoursPerWeek) + g_halfHoursPerWeek) % g_halfHoursPerWeek;
}

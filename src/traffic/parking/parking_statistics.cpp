/*
 * Counts the static and the live aircraft at the stands and averages how long they have stood.
 * Both counters walk their own list and share the adding up of half-hours and the averaging; the
 * count is returned even when no gauge is updated.
 */
#include "traffic/parking/parking_statistics.h"

#include "core/settings.h"
#include "core/status_values.h"
#include "traffic/parking/static_parking_slots.h"
#include "traffic/traffic.h"

namespace {

// A parked-since slot that is not earlier than now counts as 0 rather than as a distance around
// the week.
std::int64_t lf_halfHoursSince(HalfHourSlot since, HalfHourSlot now) {
    return gf_slotIsLater(now, since) ? gf_halfHourDistance(since, now) : 0;
}

} // namespace

void lf_addParkedTime(const AiAircraft& aircraft, HalfHourSlot now, std::int32_t& count, std::int64_t& sum) {
    ++count;
    sum += lf_halfHoursSince(aircraft.parkedSince, now);
}

void lf_addLiveParkedTime(const LiveAircraft& aircraft, HalfHourSlot now, std::int32_t& count,
                          std::int64_t& sum) {
    lf_addParkedTime(aircraft, now, count, sum);
}

float gf_averageFit(std::int32_t count, std::int64_t sum) {
    if (count < 1)
        return 0.0f;
    // Two half-hours make an hour: 4 aircraft with 12 half-hours give 12 / 8 + 0.5 = 2.0 hours.
    return static_cast<float>(static_cast<double>(sum) / (2.0 * count) + 0.5);
}

std::int32_t gf_countParkedAircraft(std::uint8_t updateGauge) {
    const HalfHourSlot now = gf_loadNowSlot();
    std::int32_t count = 0;
    std::int64_t sum = 0;
    // Aircraft being removed still occupy their stands and count.
    for (const AiAircraft& aircraft : g_parkedAircraft)
        if (aircraft.state == AI_IN_SIM || aircraft.state == AI_REMOVING)
            lf_addParkedTime(aircraft, now, count, sum);
    if (updateGauge != 0 && !WEEK.get())
        gf_setStatusValue(g_statusWindow.avgFitStatic, gf_averageFit(count, sum), StatusBand::parking);
    return count;
}

std::int32_t gf_countLiveParked(std::uint8_t updateGauge) {
    const HalfHourSlot now = gf_loadNowSlot();
    std::int32_t count = 0;
    std::int64_t sum = 0;
    for (const LiveAircraft& aircraft : g_liveAircraft)
        if (aircraft.phase == PHASE_PARKED && aircraft.state == AI_IN_SIM)
            lf_addLiveParkedTime(aircraft, now, count, sum);
    if (updateGauge != 0)
        gf_setStatusValue(g_statusWindow.avgFitLive, gf_averageFit(count, sum), StatusBand::parking);
    return count;
}

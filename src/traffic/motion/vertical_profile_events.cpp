// The control events of a replayed aircraft: throttle, flaps, gear and
// spoilers, and the shut-down at a stand.
#include "core/numeric.h"
#include "core/settings.h"
#include "sim_link/ai_queues.h"
#include "sim_link/sim_ids.h"
#include "traffic/motion/vertical_profile.h"

#include <array>
#include <stdexcept>

namespace {

// THROTTLE_SET and FLAPS_SET data by step.
constexpr std::array<std::uint32_t, 5> kThrottleData{0, 4914, 8191, 11468, 16383};
// Steps 0 and 4 both send 0 but count as different steps, so changing between them still queues an
// event.
constexpr std::array<std::uint32_t, 5> kFlapsData{0, 3072, 10240, 16383, 0};
// Has no entry in kThrottleData and must not be used as an index. Once it is stored, the next step
// from 0 to 4 differs from it and is sent.
constexpr std::uint32_t kThrottleNotSet = 5;

} // namespace

void gf_setThrottle(AiAircraft& aircraft, std::uint32_t step) {
    if (step > kThrottleNotSet)
        throw std::out_of_range("throttle step out of range");
    if (step == aircraft.throttleStep)
        return;
    if (step < kThrottleNotSet)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_THROTTLE_SET, kThrottleData[step]);
    aircraft.throttleStep = step;
}

void gf_setFlaps(AiAircraft& aircraft, std::int32_t step) {
    if (step < 0 || step > 4)
        throw std::out_of_range("flaps step out of range");
    // Converted only after the range check, as a negative step would turn into a huge index.
    const auto index = static_cast<std::uint32_t>(step);
    // For rotorcraft flapsStep keeps its old value, as nothing was sent.
    if (index == aircraft.flapsStep || aircraft.category == CATEGORY_ROTORCRAFT)
        return;
    gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_FLAPS_SET, kFlapsData[index]);
    aircraft.flapsStep = index;
}

// No gear state is kept, so each call for other categories queues an event even if the gear is
// already there.
void gf_setGear(AiAircraft& aircraft, std::uint8_t down) {
    if (aircraft.category != CATEGORY_ROTORCRAFT)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_GEAR_SET, down);
}

void gf_setSpoilers(AiAircraft& aircraft, std::uint32_t data) {
    if (aircraft.category != CATEGORY_ROTORCRAFT)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_SPOILERS_SET, data);
}

void gf_shutDownAtStand(AiAircraft& aircraft) {
    gf_setThrottle(aircraft, 0);
    gf_setFlaps(aircraft, 0);
    gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN, 0);
    std::uint32_t cabin = 0;
    // The remainder runs from 0 to 9, and 0 to 8 light the cabin. At a cargo stand no random
    // number is drawn.
    if (aircraft.standCargo == 0)
        cabin = gf_randomEngine()() % 10 <= 8 ? 1 : 0;
    gf_queueLights(aircraft.objectId, NAV_LIGHTS_WHILE_PARKED.get() ? 1 : 0, 0, 0, 0, 0, 1, cabin);
}

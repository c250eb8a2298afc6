// The per-tick vertical integration: the four flare stages before
// touchdown, the lowering of the nose after it, and attitude and altitude.
//
// The flare is timed by the height above ground that the simulator reports
// for the object (a few times a second); each stage begins when the
// aircraft's centre of gravity comes within 30, 20, 10 and 3 ft of the
// ground, and sinks more slowly than the one before.
#include "core/numeric.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/park_airport.h"

#include <algorithm>
#include <array>

namespace {

constexpr double kFlarePitch = -4.0 * g_radiansPerDegree;
// The flare watches the last 400 ft above ground.
constexpr double kFlareHeightFt = 400.0;

struct FlareStage {
    double aboveCgFt;    // the stage begins at this height above the CG height
    double stepFt;       // altitude step per tick
    double verticalRate; // ft/min shown on the current sample
};
constexpr std::array<FlareStage, 4> kStages{{
    {30.0, -0.1, -601.0},
    {20.0, -0.075, -450.0},
    {10.0, -0.05, -300.0},
    {3.0, -0.025, -150.0},
}};

void lf_flare(LiveAircraft& aircraft) {
    const double height = aircraft.heightAboveGround;
    const std::uint32_t stage = aircraft.landingStage;
    if (stage >= kStages.size())
        return;
    double compared = height;
    if (stage == 0) {
        if (!aircraft.groundAltitudeKnown && !gf_parkAirportPlace().icao.empty()) {
            aircraft.groundAltitude = g_parkAirportElevation.load();
            aircraft.groundAltitudeKnown = true;
        }
        aircraft.heightOverAirport =
            aircraft.groundAltitudeKnown ? aircraft.position.altitude - aircraft.groundAltitude : height;
        compared = std::min(height, aircraft.heightOverAirport);
    }
    if (aircraft.staticCgHeightFt + kStages[stage].aboveCgFt < compared)
        return;
    if (stage == 0) {
        const double ticks = std::max<double>(aircraft.flareTicks, 1.0);
        aircraft.pitchStep = (kFlarePitch - aircraft.position.pitch) / ticks;
    } else {
        aircraft.groundAltitudeKnown = false;
    }
    if (stage == 2)
        gf_setThrottle(aircraft, 0);
    aircraft.altitudeStep = kStages[stage].stepFt;
    if (!aircraft.samples.empty())
        aircraft.samples.front().verticalRate = kStages[stage].verticalRate;
    aircraft.landingStage = stage + 1;
}

} // namespace

void lf_verticalTick(LiveAircraft& aircraft) {
    if (aircraft.heightAboveGround <= kFlareHeightFt && aircraft.approach && !aircraft.onGround)
        lf_flare(aircraft);
    AiPosition& position = aircraft.position;
    if (aircraft.derotation) {
        position.pitch += aircraft.pitchStep;
        if (position.pitch > aircraft.staticPitch) {
            position.pitch = aircraft.staticPitch;
            aircraft.pitchStep = 0.0;
            position.bank = 0.0;
            aircraft.bankStep = 0.0;
            aircraft.derotation = false;
            aircraft.landingStage = 0;
        }
        position.bank += aircraft.bankStep;
    } else if (aircraft.landingStage != 0) {
        position.pitch = std::max(position.pitch + aircraft.pitchStep, kFlarePitch);
        position.bank += aircraft.bankStep;
        position.altitude += aircraft.altitudeStep;
    } else if (aircraft.onGround) {
        position.pitch = aircraft.staticPitch;
        position.bank = 0.0;
    } else {
        position.pitch += aircraft.pitchStep;
        position.bank += aircraft.bankStep;
        position.altitude += aircraft.altitudeStep;
    }
}

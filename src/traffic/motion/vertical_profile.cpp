// The air step: altitude, pitch, heading and bank steps towards the next
// sample, and the configuration by height.
#include "traffic/motion/vertical_profile.h"

#include "core/numeric.h"
#include "sim_link/ai_queues.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/park_airport.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Descents without a reported rate, ft/min.
constexpr double kDescentFtMin = -601.0;
// Used at or below 100 ft above ground, where lf_descentRate applies no QNH correction. Higher up
// its result is capped at kDescentFtMin, so both cases descend at about 0.1 ft per tick or faster.
constexpr double kLowDescentFtMin = -600.0;
// ft/min to ft per tick.
constexpr double kTicksPerMinute = 6000.0;
constexpr double kCruiseLightsFt = 10000.0;
constexpr double kApproachRangeNm = 10.0;
// A reported rate at or below this is a descent (an approach starts with
// one), ft/min.
constexpr double kReportedDescentFtMin = -250.0;

// The pitch step, like the bank step, is in radians per tick; 100 ticks make a second.
struct CategoryLimits {
    double maxBank;     // radians
    double maxBankStep; // radians per tick
    double maxPitchStep;
};

// The category value is the index into the three lists, so their order must match the category
// numbering. The table is converted to radians once, on the first call. Entry 3 allows 20 degrees
// of bank, changing by at most 0.015 degrees per tick, or 1.5 degrees a second.
const CategoryLimits& lf_limits(std::uint32_t category) {
    static const std::array<CategoryLimits, 6> table = [] {
        const double bank[] = {40, 35, 30, 20, 90, 75};
        const double bankStep[] = {0.035, 0.0275, 0.02, 0.015, 0.1, 0.06};
        const double pitchStep[] = {0.01, 0.0085, 0.0075, 0.005, 0.03, 0.03};
        std::array<CategoryLimits, 6> limits{};
        for (std::size_t i = 0; i < limits.size(); ++i)
            limits[i] = {bank[i] * g_radiansPerDegree, bankStep[i] * g_radiansPerDegree,
                         pitchStep[i] * g_radiansPerDegree};
        return limits;
    }();
    // A category above 5 throws std::out_of_range here instead of reading past the table.
    return table.at(category);
}

double lf_ticksTo(const TrafficSample& sample) {
    // A sample that is due or overdue would give zero or negative time. The floor keeps the steps
    // divided by it finite and pointing towards the sample.
    return std::max(sample.dueTick - gf_tickNow(), g_minLegTicks);
}

// The park airport lies within the approach range of the aircraft.
bool lf_nearParkAirport(const LiveAircraft& aircraft) {
    // An empty ICAO code means that no park airport is set; its coordinates are then not looked at
    // and the answer is no.
    const ParkAirportPlace place = gf_parkAirportPlace();
    return !place.icao.empty() && gf_distanceNm(gf_positionOf(aircraft),
                                                LatLon{place.latitude, place.longitude}) <= kApproachRangeNm;
}

// The next sample, the aircraft and the altitude step follow one descent
// rate.
void lf_descendAt(LiveAircraft& aircraft, double rate) {
    // The rate is also written into the queued sample because lf_pitchStep reads it from there
    // right afterwards, and lf_descentRate averages it in again once that sample is the current
    // one. At -600 ft/min the step is -0.1 ft per tick.
    aircraft.samples[1].verticalRate = rate;
    aircraft.verticalRate = rate;
    aircraft.altitudeStep = rate / kTicksPerMinute;
}

// Four cases, by whether the current and the next sample are airborne. The ground-to-ground case
// may erase queued samples, so the references and the tick count taken here must not be used after
// that call.
void lf_altitudeStep(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const TrafficSample& next = aircraft.samples[1];
    const double ticks = lf_ticksTo(next);
    const double altitude = aircraft.position.altitude;
    if (!current.airborne) {
        if (!next.airborne)
            lf_groundSamplesInAir(aircraft);
        else if (next.altitude <= altitude)
            aircraft.altitudeStep = 0.0;
        else
            aircraft.altitudeStep = std::min((next.altitude - altitude) / ticks, aircraft.maxClimbStepFt);
    } else if (!next.airborne) {
        // Landing: straight at the park airport's elevation while the QNH
        // does not lift the reported altitudes, else at a descent rate.
        const std::int32_t qnh = g_qnh.load();
        // The height left is spread over the time left: 300 ft above the elevation with 3000 ticks
        // to go gives -0.1 ft per tick. The sample's own vertical rate stays as reported here,
        // while lf_descendAt replaces it.
        if (!gf_parkAirportPlace().icao.empty() && qnh <= g_standardQnh)
            aircraft.altitudeStep = (g_parkAirportElevation.load() - altitude) / ticks;
        else
            lf_descendAt(aircraft, qnh > g_standardQnh ? lf_descentRate(aircraft) : kDescentFtMin);
        gf_setGear(aircraft, 1);
    } else if (!aircraft.approach) {
        // In the low case the step is at least 0.2 ft per tick (1200 ft/min) unless maxClimbStepFt
        // is smaller. A gain of 100 ft in 1000 ticks, 0.1 ft per tick, is thus raised to 0.2.
        const double step = (next.altitude - altitude) / ticks;
        // Low levelling-off still climbs a little; a descent the reports
        // show (an approach not yet seen as one, as after the creation of a
        // landing aircraft) is followed.
        if (aircraft.heightAboveGround > 1000.0 || (step < 0.0 && next.verticalRate <= kReportedDescentFtMin))
            aircraft.altitudeStep = std::min(step, aircraft.maxClimbStepFt);
        else
            aircraft.altitudeStep = std::min(aircraft.maxClimbStepFt, step > 0.2 ? step : 0.2);
    } else if (current.altitude != next.altitude || aircraft.heightAboveGround > 1000.0 ||
               current.verticalRate + next.verticalRate > 100.0) {
        aircraft.altitudeStep = (next.altitude - altitude) / ticks;
    } else {
        // Low on an approach, two equal altitudes without a clear climb would hold the aircraft
        // level short of the ground. A descent rate keeps it sinking.
        lf_descendAt(aircraft, lf_descentRate(aircraft));
    }
}

void lf_pitchStep(LiveAircraft& aircraft) {
    const TrafficSample& next = aircraft.samples[1];
    double rate = next.verticalRate;
    // Climbs count in full up to 2400 ft/min; descents are cut at -3000 and then halved, so the
    // nose moves less for a descent than for an equal climb.
    rate = rate > 0.0 ? std::min(rate, 2400.0) : std::max(rate, -3000.0) / 2.0;
    // Level flight gives -3 degrees (3 nose up), a climb of 1200 ft/min gives -7.4, and a descent
    // of 600, halved to 300, gives -1.9. The range runs from -11.8 to +2.5 degrees.
    const double target = -3.0 * g_radiansPerDegree - rate / 600.0 * 2.2 * g_radiansPerDegree;
    const double limit = lf_limits(aircraft.category).maxPitchStep;
    aircraft.pitchStep = std::clamp((target - aircraft.position.pitch) / lf_ticksTo(next), -limit, limit);
}

// The two light flags are switched as a pair, so lights are queued once per crossing of 10000 ft
// and not at each sample. Below that height the climb or approach configuration still runs at
// every sample, as it reacts to height and vertical rate.
void lf_configureByAltitude(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const bool rotorcraft = aircraft.category == CATEGORY_ROTORCRAFT;
    if (current.altitude < kCruiseLightsFt) {
        if (!aircraft.lightsBelow10000) {
            aircraft.lightsBelow10000 = true;
            aircraft.lightsAbove10000 = false;
            gf_queueLights(aircraft.objectId, 1, 1, 1, 1, 1, 1, 1);
        }
        const bool airliner = aircraft.category >= CATEGORY_BUZJET && aircraft.category <= CATEGORY_HEAVY;
        // The reported altitude decides about 10000 ft, but this threshold is compared with the
        // height above ground. At 1500 ft above ground an airliner gets the approach configuration
        // and a light aircraft the climb configuration.
        const double threshold = airliner ? 2050.0 : 625.0;
        if (aircraft.heightAboveGround > threshold)
            lf_climbConfiguration(aircraft);
        else
            lf_approachConfiguration(aircraft);
    } else if (!aircraft.lightsAbove10000) {
        aircraft.lightsAbove10000 = true;
        aircraft.lightsBelow10000 = false;
        gf_queueLights(aircraft.objectId, 1, 1, 0, 0, 0, 0, 1);
        gf_setThrottle(aircraft, rotorcraft ? 4 : 3);
        gf_setGear(aircraft, 0);
        gf_setFlaps(aircraft, 0);
    }
}

} // namespace

// Needs at least two queued samples. The altitude step comes first because it may replace the next
// sample, its due tick or its vertical rate, which the pitch, heading and bank steps depend on.
void lf_airStep(LiveAircraft& aircraft) {
    if (aircraft.phase != PHASE_LIFT_OFF && aircraft.phase != PHASE_AIRBORNE)
        gf_setPhase(aircraft, PHASE_AIRBORNE);
    {
        // The reference is confined to this block, since lf_altitudeStep may erase samples. The
        // reported rate is stored before that call so that a descent rate chosen there can
        // overrule it.
        const TrafficSample& next = aircraft.samples[1];
        aircraft.speed = next.tas;
        aircraft.verticalRate = next.verticalRate;
    }
    // Once a landing stage has begun, the altitude and pitch steps are left to the flare. During
    // lift-off only the pitch step is left alone.
    if (aircraft.landingStage == 0) {
        lf_altitudeStep(aircraft);
        if (aircraft.phase != PHASE_LIFT_OFF)
            lf_pitchStep(aircraft);
    }
    // The altitude step may have skipped samples: look at the next one anew.
    const TrafficSample& next = aircraft.samples[1];
    const double ticks = lf_ticksTo(next);
    const double heightLimit = aircraft.approach ? 2000.0 : 1000.0;
    double turn = 0.0;
    // Low down, a reported true heading is followed directly; otherwise the turn comes from the
    // path. gf_wrapPi takes the shorter way round: from 350 to 10 degrees is +20, not -340.
    if (next.trueHeading && next.rollValid && next.headingValid && aircraft.heightAboveGround < heightLimit)
        turn = gf_wrapPi(next.heading - aircraft.position.heading);
    else
        turn = lf_turnToNextLeg(aircraft);
    aircraft.headingStep = turn / ticks;
    // A reported roll is followed without the category's bank limits, which apply only to the bank
    // derived from the turn.
    if (next.rollValid)
        aircraft.bankStep = (next.roll - aircraft.position.bank) / ticks;
    else
        lf_setBankRate(aircraft, turn, ticks);
    // Runs last: an approach or go-around started here changes the altitude and heading rules from
    // the next sample on.
    lf_configureByAltitude(aircraft);
}

void lf_setBankRate(LiveAircraft& aircraft, double turn, double ticks) {
    const CategoryLimits& limits = lf_limits(aircraft.category);
    // A right turn is positive but its bank is negative, hence the minus below. With limits of 30
    // degrees and 0.02 per tick, a right turn of 60 degrees from level aims at -30; over 1000
    // ticks that needs -0.03 per tick, is cut to -0.02 and ends at -20.
    const double wanted = std::clamp(turn, -limits.maxBank, limits.maxBank);
    aircraft.bankStep =
        std::clamp((-wanted - aircraft.position.bank) / ticks, -limits.maxBankStep, limits.maxBankStep);
}

double lf_descentRate(const LiveAircraft& aircraft) {
    if (aircraft.heightAboveGround <= 100.0)
        return kLowDescentFtMin;
    const double reported = (aircraft.samples[0].verticalRate + aircraft.samples[1].verticalRate) / 2.0;
    // Each unit of QNH above standard steepens the descent by 6 ft/min, and each unit below
    // flattens it. A mean of -700 with a QNH 10 above standard gives -760; a mean of -500 at
    // standard gives -601, the slowest descent allowed here.
    return std::min(reported - (g_qnh.load() - g_standardQnh) * 6.0, kDescentFtMin);
}

// k counts from 1, so the target is samples[k - 1]. When it returns false, the queue and the steps
// are unchanged.
bool lf_skipToAirborneSample(LiveAircraft& aircraft, std::size_t k) {
    auto& samples = aircraft.samples;
    if (k < 2 || samples.size() < k || !samples[k - 1].airborne)
        return false;
    // Drops everything between the current sample and the target: for k = 4 indices 1 and 2 go and
    // index 3 becomes the next sample. lf_setNextDue and lf_legSpeed work on index 1, so this has
    // to come before them.
    samples.erase(samples.begin() + 1, samples.begin() + static_cast<std::ptrdiff_t>(k - 1));
    const TrafficSample& current = samples[0];
    const double distance = gf_distanceNm(gf_positionOf(current), gf_positionOf(samples[1]));
    lf_setNextDue(aircraft, std::max(lf_travelTicks(distance, lf_legSpeed(aircraft)), g_minLegTicks));
    const TrafficSample& next = samples[1];
    const double ticks = lf_ticksTo(next);
    // The position steps were worked out towards a sample that is gone.
    aircraft.latitudeStep = (next.latitude - aircraft.position.latitude) / ticks;
    // The wrap keeps a leg across the date line short: from 179.9 to -179.9 is 0.2 degrees east.
    aircraft.longitudeStep = gf_wrap180(next.longitude - aircraft.position.longitude) / ticks;
    const double altitude = aircraft.position.altitude;
    aircraft.altitudeStep = next.altitude > altitude
                                ? std::min((next.altitude - altitude) / ticks, aircraft.maxClimbStepFt)
                                : 0.0;
    return true;
}

void lf_groundSamplesInAir(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    double climb = 0.0;
    // The rates of the whole queue are added up, so a climb that shows only in later samples is
    // enough to tell a take-off from a landing.
    for (const TrafficSample& sample : samples)
        climb += sample.verticalRate;
    if (aircraft.approach || climb <= 100.0) {
        lf_descendAt(aircraft, lf_descentRate(aircraft));
        gf_setGear(aircraft, 1);
        return;
    }
    // Climbing while the reports still say ground: a take-off reported
    // late. Jump to the first airborne report within reach.
    const std::size_t last = std::min<std::size_t>(samples.size() - 1, 10);
    // Starts at 3 because lf_altitudeStep has already found the next sample, k = 2, on the ground.
    // The first success ends the search, as the queue has then been shortened.
    for (std::size_t k = 3; k <= last; ++k) {
        if (lf_skipToAirborneSample(aircraft, k)) {
            gf_setGear(aircraft, 1);
            return;
        }
    }
    TrafficSample& next = samples[1];
    // No airborne sample to jump to: the aircraft climbs at 601 ft/min or more, about 0.1 ft per
    // tick, and the rate kept in the sample makes the pitch follow.
    next.verticalRate = std::max(next.verticalRate, 601.0);
    aircraft.verticalRate = next.verticalRate;
    aircraft.altitudeStep = aircraft.verticalRate / kTicksPerMinute;
    gf_setGear(aircraft, 1);
}

void lf_climbConfiguration(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const bool rotorcraft = aircraft.category == CATEGORY_ROTORCRAFT;
    // One decay step per sample: margins widened to 3000 ticks are back at 1000 after 20 samples
    // in this configuration.
    lf_decayMargins(aircraft);
    gf_queueCabinLight(aircraft.objectId, 1);
    aircraft.takeOffRoll = false;
    // An approach ends as soon as the aircraft is above the height threshold again;
    // lf_approachConfiguration has to start it anew.
    aircraft.approach = false;
    if (current.verticalRate <= -250.0 && aircraft.throttleStep == 3)
        gf_setThrottle(aircraft, rotorcraft ? 4 : 2);
    else if (current.verticalRate > 400.0 && aircraft.throttleStep == 4)
        gf_setThrottle(aircraft, rotorcraft ? 4 : 3);
    if (aircraft.heightAboveGround >= 2400.0) {
        gf_setGear(aircraft, 0);
        gf_setFlaps(aircraft, 0);
    } else if (current.verticalRate <= 100.0) {
        // At most one flap stage per sample: the first below 2400 ft, the second at a later sample
        // below 2000 ft. The gear is not touched between the threshold and 2400 ft.
        if (aircraft.flapsStep == 0)
            gf_setFlaps(aircraft, 1);
        else if (aircraft.flapsStep == 1 && aircraft.heightAboveGround < 2000.0)
            gf_setFlaps(aircraft, 2);
    }
}

void lf_approachConfiguration(LiveAircraft& aircraft) {
    const TrafficSample& current = aircraft.samples[0];
    const bool rotorcraft = aircraft.category == CATEGORY_ROTORCRAFT;
    gf_queueCabinLight(aircraft.objectId, 0);
    const bool near = lf_nearParkAirport(aircraft);
    if (current.verticalRate > -250.0) {
        // Level flight, a gentle climb or a shallow descent changes nothing, unless an approach
        // has lost its park airport. A climb above 600 ft/min always goes on to the go-around,
        // also without an approach.
        if (current.verticalRate <= 600.0 && (!aircraft.approach || near))
            return;
        // Climbing away low, or an approach with no park airport ahead: a
        // go-around, configured once.
        if (aircraft.goAroundDone)
            return;
        lf_decayMargins(aircraft);
        gf_setThrottle(aircraft, 4);
        gf_setGear(aircraft, 0);
        aircraft.goAroundDone = true;
        aircraft.approach = false;
        gf_setFlaps(aircraft, 0);
        // Gives the altitude and pitch steps back to lf_airStep, which skips them while a landing
        // stage is set.
        aircraft.landingStage = 0;
        return;
    }
    // The approach is configured once, at the first sample descending at 250 ft/min or more near
    // the park airport.
    if (aircraft.approach || !near)
        return;
    gf_setThrottle(aircraft, rotorcraft ? 4 : 1);
    gf_setFlaps(aircraft, 3);
    gf_setGear(aircraft, 1);
    g_newLiveIds.push_back(aircraft.hexId);
    aircraft.approach = true;
    // Lets a later climb away be configured as a go-around again. The stand data below is cleared
    // so that an earlier stand does not carry over into this landing.
    aircraft.goAroundDone = false;
    aircraft.parkedLatitude = 0.0;
    aircraft.parkedLongitude = 0.0;
    aircraft.parkedHeading = 0.0;
    aircraft.standId = 0;
    aircraft.standCargo = 0;
    aircraft.takeOffCountdown = 1;
    lf_widenMargins(aircraft);
}

// Leaving a stand: the generated legs of a push-back and of a pull-out.
//
// Both drop what was queued beyond the current sample; the later reports
// arrive again with the next traffic batches. A push-back goes straight back
// 2.5 stand radii to P1 (with a midpoint), then, at its last leg, either
// stays there (the side never became known) or turns 90 degrees through P1
// to P2 (turning right afterwards) or P3, one half wingspan to either side.
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "sim_link/ai_queues.h"
#include "sim_link/sim_ids.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/traffic.h"
#include "traffic_client/traffic_box.h"

#include <fmt/format.h>

namespace {

// A generated ground leg's end: moving at the taxi speed, nothing else.
TrafficSample lf_legEnd(const LatLon& at, double taxiSpeed, std::int32_t dueTick) {
    TrafficSample sample;
    sample.latitude = at.lat;
    sample.longitude = at.lon;
    sample.groundSpeed = taxiSpeed;
    sample.dueTick = dueTick;
    return sample;
}

void lf_logAtStand(const LiveAircraft& aircraft, const char* what) {
    if (LOG.get())
        gf_logFormat("{:8}: {:8} {} {}", gf_standText(aircraft.standId), aircraft.callsign, what,
                     gf_logTimeStamp());
}

} // namespace

void lf_pushBack(LiveAircraft& aircraft) {
    const double back = gf_wrapTwoPi(aircraft.parkedHeading + g_pi);
    const Stand* stand = gf_standWithId(aircraft.standId);
    if (stand == nullptr)
        return;
    auto& samples = aircraft.samples;
    const double taxi = aircraft.taxiSpeedKt;
    const std::int32_t now = gf_tickNow();
    aircraft.extrapolation = 0;
    const LatLon here = gf_positionOf(aircraft);
    const LatLon p1 = gf_destinationPoint(here.lat, here.lon, back, 2.5 * stand->radius * g_feetPerNm);
    const std::int32_t k1 = lf_travelTicks(gf_distanceNm(here, p1), taxi);
    samples.front().groundSpeed = taxi;
    aircraft.targetHeading = aircraft.position.heading;
    samples.resize(1);
    samples.push_back(lf_legEnd(p1, taxi, now + k1));
    lf_insertMidSample(aircraft);

    const double sideFeet = aircraft.halfWingspanNm * g_feetPerNm;
    const LatLon p2 = gf_destinationPoint(p1.lat, p1.lon, back + g_pi / 2.0, sideFeet);
    const LatLon p3 = gf_destinationPoint(p1.lat, p1.lon, back - g_pi / 2.0, sideFeet);
    const LatLon middle = gf_positionOf(samples[1]);
    aircraft.spareSample =
        lf_legEnd(p2, taxi, now + k1 / 2 + lf_travelTicks(gf_distanceNm(middle, p2), taxi));
    samples.push_back(lf_legEnd(p3, taxi, now + k1 / 2 + lf_travelTicks(gf_distanceNm(middle, p3), taxi)));

    gf_queueLights(aircraft.objectId, 1, 1, 0, 1, 0, 1, 0);
    gf_setPhase(aircraft, PHASE_PUSH_BACK);
    aircraft.pushBackCountdown = 2;
    lf_logAtStand(aircraft, "push back");
}

void lf_pullOut(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    const double taxi = aircraft.taxiSpeedKt;
    aircraft.extrapolation = 0;
    aircraft.movedWhileParked = false;
    const LatLon ahead =
        gf_destinationPoint(aircraft.parkedLatitude, aircraft.parkedLongitude, aircraft.parkedHeading,
                            2.0 * aircraft.halfWingspanNm * g_feetPerNm);
    samples.front().groundSpeed = taxi;
    const std::int32_t k = lf_travelTicks(gf_distanceNm(gf_positionOf(aircraft), ahead), taxi);
    samples.resize(1);
    samples.push_back(lf_legEnd(ahead, taxi, gf_tickNow() + k));
    gf_setPhase(aircraft, PHASE_TAXI);
    aircraft.targetHeading = aircraft.position.heading;
    gf_queueLights(aircraft.objectId, 1, 1, 0, 1, 0, 1, 0);
    gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_ENGINE_AUTO_START, 0);
    gf_setThrottle(aircraft, 0);
    gf_setFlaps(aircraft, 1);
    lf_logAtStand(aircraft, "pull out");
}

// Curves and the per-tick integration of an aircraft's position, heading
// and (through the vertical profile) attitude and altitude.
#include "core/log.h"
#include "core/numeric.h"
#include "traffic/motion/flight_phases.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/motion/vertical_profile.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace {

// NaN marks a curve as absent, so zero stays usable as a control offset. Test with std::isnan,
// since NaN compares unequal even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Headings within this of the wanted one are left alone.
constexpr double kHeadingTolerance = 0.5 * g_radiansPerDegree;
// The curve parameter stops just short of the end point.
constexpr double kLastCurveParameter = 0.999999;

} // namespace

// A NaN in either control coordinate is enough to make the curve inactive.
bool lf_curveActive(const LiveAircraft& aircraft) {
    return !std::isnan(aircraft.curve.controlEast) && !std::isnan(aircraft.curve.controlNorth);
}

// The origin and end offsets keep their old values, so they mean nothing until lf_buildCurve fills
// them again.
void lf_dropCurve(LiveAircraft& aircraft) {
    aircraft.curve.startParameter = kNaN;
    aircraft.curve.endParameter = kNaN;
    aircraft.curve.controlEast = kNaN;
    aircraft.curve.controlNorth = kNaN;
}

// Evaluates a quadratic Bezier curve in local metres around the origin, which is also its start
// point. The output arguments are written only when the result is true.
bool gf_positionOnCurve(const CurveSegment& curve, double& latitude, double& longitude, double& heading,
                        double t) {
    if (std::isnan(curve.controlEast) || std::isnan(curve.controlNorth))
        return false;
    // Written as a negated range test so that a NaN parameter or bound is rejected too.
    if (!(t >= curve.startParameter && t <= curve.endParameter))
        return false;
    // Equal start and end parameters would give 0/0 here; the NaN fails the next test.
    const double u = (t - curve.startParameter) / (curve.endParameter - curve.startParameter);
    if (!(u >= 0.0 && u <= 1.0))
        return false;
    // The derivative of the curve gives the direction of travel. At u = 0 it points at the control
    // point, at u = 1 from the control point to the end.
    const double dEast = 2.0 * u * (curve.endEast - curve.controlEast) + 2.0 * (1.0 - u) * curve.controlEast;
    const double dNorth =
        2.0 * u * (curve.endNorth - curve.controlNorth) + 2.0 * (1.0 - u) * curve.controlNorth;
    // East comes first in atan2, so the angle runs clockwise from north: due east gives pi/2.
    heading = gf_wrapTwoPi(std::atan2(dEast, dNorth));
    // The start point's term is zero and left out. With control (100, 0) and end (100, 100) in
    // east and north, u = 0.5 gives (75, 25) and a heading of 45 degrees.
    const double east = 2.0 * u * (1.0 - u) * curve.controlEast + u * u * curve.endEast;
    const double north = 2.0 * u * (1.0 - u) * curve.controlNorth + u * u * curve.endNorth;
    latitude = curve.originLatitude + north / g_metresPerDegree;
    longitude = curve.originLongitude +
                east / (std::cos(curve.originLatitude * g_radiansPerDegree) * g_metresPerDegree);
    return true;
}

// Needs three samples: the next one becomes the control point, which the aircraft rounds without
// touching, and the third the end.
void lf_buildCurve(LiveAircraft& aircraft) {
    auto& samples = aircraft.samples;
    const TrafficSample& current = samples[0];
    const TrafficSample& next = samples[1];
    TrafficSample& end = samples[2];
    if (end.groundSpeed == 0.0)
        end.groundSpeed = (current.groundSpeed + next.groundSpeed) / 2.0;
    CurveSegment& curve = aircraft.curve;
    // The curve starts where the aircraft really is, not at the current sample, so the position
    // does not jump.
    curve.originLatitude = aircraft.position.latitude;
    curve.originLongitude = aircraft.position.longitude;
    curve.startParameter = 0.0;
    curve.endParameter = 1.0;
    const double eastScale = std::cos(curve.originLatitude * g_radiansPerDegree) * g_metresPerDegree;
    curve.controlNorth = (next.latitude - curve.originLatitude) * g_metresPerDegree;
    curve.controlEast = (next.longitude - curve.originLongitude) * eastScale;
    curve.endNorth = (end.latitude - curve.originLatitude) * g_metresPerDegree;
    curve.endEast = (end.longitude - curve.originLongitude) * eastScale;
    // With the control point gone, samples[1] is the curve's end, and the timing and steps that
    // follow measure to it. The sample references above are invalid from here on.
    samples.erase(samples.begin() + 1);
}

void lf_turnHeadingTowards(LiveAircraft& aircraft, double wanted) {
    double& heading = aircraft.position.heading;
    // Wrapping picks the shorter way round: from 350 to 10 degrees is +20, not -340.
    const double difference = gf_wrapPi(wanted - heading);
    if (std::fabs(difference) <= kHeadingTolerance)
        return;
    double direction = difference > 0.0 ? 1.0 : -1.0;
    // Exactly behind: either way is as short; keep a fixed choice.
    if (std::fabs(std::fabs(difference) - g_pi) < 1e-12)
        direction = heading <= g_pi ? -1.0 : 1.0;
    heading = gf_wrapTwoPi(heading + direction * aircraft.currentGroundTurnRate);
}

void lf_integrateTick(LiveAircraft& aircraft) {
    AiPosition& position = aircraft.position;
    if (lf_curveActive(aircraft)) {
        // Ticks beyond the last step hold the aircraft near the end; a parameter above 1 would be
        // refused by gf_positionOnCurve.
        aircraft.curveParameter =
            std::min(aircraft.curveParameter + aircraft.curveParameterStep, kLastCurveParameter);
        double latitude = 0.0;
        double longitude = 0.0;
        double heading = 0.0;
        if (!gf_positionOnCurve(aircraft.curve, latitude, longitude, heading, aircraft.curveParameter)) {
            gf_log(fmt::format("{} error in curve at index: {:.2F}", aircraft.callsign,
                               aircraft.curveParameter));
        } else {
            position.latitude = latitude;
            position.longitude = longitude;
            // Pushed back, the aircraft moves tail first.
            if (aircraft.phase == PHASE_PUSH_BACK)
                heading = gf_wrapTwoPi(heading + g_pi);
            lf_turnHeadingTowards(aircraft, heading);
        }
    } else {
        switch (aircraft.phase) {
        case PHASE_TAXI_TO_STAND:
            lf_turnHeadingTowards(aircraft, aircraft.targetHeading);
            break;
        case PHASE_PUSH_BACK:
        case PHASE_PUSH_BACK_DONE:
        case PHASE_TAXI:
            // Without a turn found by lf_taxiPrepare the heading is left as it is.
            if (aircraft.groundTurn)
                lf_turnHeadingTowards(aircraft, aircraft.targetHeading);
            break;
        default:
            position.heading = gf_wrapTwoPi(position.heading + aircraft.headingStep);
            break;
        }
        // After the push-back the aircraft waits in place, whatever steps were worked out.
        if (aircraft.phase != PHASE_PUSH_BACK_DONE) {
            position.latitude += aircraft.latitudeStep;
            position.longitude += aircraft.longitudeStep;
        }
    }
    if (aircraft.phase == PHASE_LIFT_OFF)
        lf_climbOutTick(aircraft);
    else
        lf_verticalTick(aircraft);
    // Both ways of moving can carry the longitude past the antimeridian: 180.5 becomes -179.5.
    if (position.longitude > 180.0)
        position.longitude -= 360.0;
    else if (position.longitude < -180.0)
        position.longitude += 360.0;
}

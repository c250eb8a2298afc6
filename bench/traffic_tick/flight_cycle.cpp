/*
 * Turns a time into the position, speed, height and track of a scripted aircraft by walking a
 * closed list of timed route legs. AirportLayout places the stands and derives the taxiway and
 * runway from them; cycleFrom then strings together the legs for one stand, each starting where
 * the one before ends. The leg builders fix length and duration once, so stateAt only has to wrap
 * the time, find the leg and let lf_stateOnLeg interpolate. gf_reportOf applies an aircraft's lag
 * and offset and converts metres to degrees.
 */
#include "traffic_tick/flight_cycle.h"

#include "core/numeric.h"

#include <algorithm>
#include <cmath>

namespace tickbench {

namespace {

// One knot is one nautical mile an hour, about 0.514 m/s.
constexpr double kMetresPerSecondPerKt = g_metresPerNm / 3600.0;
constexpr double kMetresPerDegree = 111132.95;

// Stands: 16 to a row, 80 m apart; live rows 200 m apart (the lane between).
constexpr std::size_t kStandsPerRow = 16;
constexpr double kStandSpacing = 80.0;
// Sixteen columns 80 m apart run from -600 to 600 m, which leaves 200 m to the connectors at -800
// and 800 m.
constexpr double kFirstColumn = -600.0;
constexpr double kLiveRowSpacing = 200.0;
constexpr double kFirstLiveRow = -500.0;
constexpr double kFirstStaticRow = 300.0;
// Must stay larger than the stand radius of 35 m and well below the row spacing: the lane then
// runs 130 m north of the next row's stand centres.
constexpr double kLaneBehindStand = 70.0;
// Connectors at both ends of the rows: out to the west, in from the east.
constexpr double kTaxiOutEast = -800.0;
constexpr double kTaxiInEast = 800.0;
// The runway runs east; take-off from its western end.
constexpr double kLineUpEast = -2000.0;
constexpr double kLiftOffEast = -500.0;
constexpr double kTouchdownEast = -1500.0;
constexpr double kTurnOffEast = 0.0;

constexpr double kParkedSeconds = 150.0;
constexpr double kPushedBackSeconds = 20.0;
constexpr double kLineUpSeconds = 20.0;
constexpr double kTaxiKt = 15.0;
constexpr double kPushBackKt = 3.0;

// The circuit: climb-out to 12 nm east, semicircles of 8 nm radius.
constexpr double kCircuitReach = 12.0 * g_metresPerNm;
constexpr double kCircuitRadius = 8.0 * g_metresPerNm;

// One cosine, taken at the reference point, serves every point, so the layout is a flat plane. It
// is computed on the first call and kept.
double lf_cosLatitude() {
    static const double value = std::cos(g_airportLat * g_pi / 180.0);
    return value;
}

double lf_distance(const Metres& a, const Metres& b) {
    return std::hypot(b.east - a.east, b.north - a.north);
}

// Bearing of a direction given as a mathematical angle (anticlockwise from
// east), degrees 0..360.
double lf_bearingOfAngle(double radians) {
    // West is pi: 90 - 180 gives -90, fmod keeps the sign, and adding 360 makes it 270.
    double degrees = 90.0 - radians * 180.0 / g_pi;
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

Leg lf_hold(const Metres& at, double seconds, double track) {
    Leg leg;
    leg.kind = Leg::hold;
    leg.from = at;
    leg.to = at;
    leg.seconds = seconds;
    leg.holdTrack = track;
    return leg;
}

Leg lf_line(const Metres& from, const Metres& to, double fromKt, double toKt, double fromFt = 0.0,
            double toFt = 0.0) {
    Leg leg;
    leg.kind = Leg::line;
    leg.from = from;
    leg.to = to;
    leg.fromKt = fromKt;
    leg.toKt = toKt;
    leg.fromFt = fromFt;
    leg.toFt = toFt;
    leg.length = lf_distance(from, to);
    // Distance over mean speed, since the speed changes evenly in time. The take-off roll of 1,500
    // m from 0 to 150 kt averages 75 kt (38.6 m/s) and takes about 39 s. The two speeds must not
    // both be zero; a standstill is a hold.
    leg.seconds = 2.0 * leg.length / ((fromKt + toKt) * kMetresPerSecondPerKt);
    return leg;
}

// A left semicircle starting at from around the centre.
Leg lf_leftSemicircle(const Metres& from, const Metres& centre, double fromKt, double toKt, double fromFt,
                      double toFt) {
    Leg leg;
    leg.kind = Leg::arc;
    leg.from = from;
    leg.centre = centre;
    leg.sweep = g_pi;
    leg.fromKt = fromKt;
    leg.toKt = toKt;
    leg.fromFt = fromFt;
    leg.toFt = toFt;
    // Half the circumference, matching the sweep of pi.
    leg.length = g_pi * lf_distance(from, centre);
    leg.seconds = 2.0 * leg.length / ((fromKt + toKt) * kMetresPerSecondPerKt);
    const double startAngle = std::atan2(from.north - centre.north, from.east - centre.east);
    const double radius = lf_distance(from, centre);
    // The end point comes from the same angle and radius that lf_stateOnLeg uses, so the next leg
    // can start from it without a jump.
    leg.to = Metres{centre.east + radius * std::cos(startAngle + leg.sweep),
                    centre.north + radius * std::sin(startAngle + leg.sweep)};
    return leg;
}

// u is the time in seconds since the leg began, from 0 to leg.seconds. A hold returns early with
// zero speed and height, so its length and speeds are not needed.
ReportedState lf_stateOnLeg(const Leg& leg, double u) {
    ReportedState state;
    if (leg.kind == Leg::hold) {
        state.at = leg.from;
        state.trackDegrees = leg.holdTrack;
        return state;
    }
    const double v0 = leg.fromKt * kMetresPerSecondPerKt;
    const double v1 = leg.toKt * kMetresPerSecondPerKt;
    // Distance under constant acceleration. At u = leg.seconds it equals the mean speed times the
    // duration, which is the length; the min keeps rounding from carrying the aircraft past the
    // end.
    const double s = std::min(v0 * u + (v1 - v0) * u * u / (2.0 * leg.seconds), leg.length);
    const double speed = v0 + (v1 - v0) * u / leg.seconds;
    const double fraction = leg.length > 0.0 ? s / leg.length : 1.0;
    state.groundSpeedKt = speed / kMetresPerSecondPerKt;
    // Height follows the distance covered, not the time, so the slope stays constant while the
    // speed changes.
    state.altitudeFt = leg.fromFt + (leg.toFt - leg.fromFt) * fraction;
    state.airborne = state.altitudeFt > 0.0;
    if (leg.length > 0.0)
        state.verticalRateFtMin = (leg.toFt - leg.fromFt) / leg.length * speed * 60.0;
    // Feet per metre times metres per second times 60. The approach loses 3,160 ft over 20,724 m,
    // so the rate goes from about -847 ft/min at 180 kt to -659 at 140 kt.
    if (leg.kind == Leg::line) {
        state.at = Metres{leg.from.east + (leg.to.east - leg.from.east) * fraction,
                          leg.from.north + (leg.to.north - leg.from.north) * fraction};
        state.trackDegrees =
            lf_bearingOfAngle(std::atan2(leg.to.north - leg.from.north, leg.to.east - leg.from.east));
        return state;
    }
    const double radius = lf_distance(leg.from, leg.centre);
    const double angle =
        std::atan2(leg.from.north - leg.centre.north, leg.from.east - leg.centre.east) + leg.sweep * fraction;
    state.at =
        Metres{leg.centre.east + radius * std::cos(angle), leg.centre.north + radius * std::sin(angle)};
    // The track is the tangent, a quarter turn ahead of the radius in the direction of the sweep.
    // The first semicircle starts due south of its centre, at -90 degrees, so its track starts at
    // angle 0, bearing 90.
    state.trackDegrees = lf_bearingOfAngle(angle + (leg.sweep > 0.0 ? g_pi / 2.0 : -g_pi / 2.0));
    return state;
}

} // namespace

double gf_latitudeOf(const Metres& point) {
    return g_airportLat + point.north / kMetresPerDegree;
}

double gf_longitudeOf(const Metres& point) {
    // A degree of longitude is shorter than one of latitude by the cosine: 1,000 m is about 0.0147
    // degrees east but 0.0090 north.
    return g_airportLon + point.east / (kMetresPerDegree * lf_cosLatitude());
}

ReportedState FlightCycle::stateAt(double secondsIntoCycle) const {
    double u = std::fmod(secondsIntoCycle, seconds);
    // fmod keeps the sign of the time. A report 1.5 s old at time 0 with no offset gives -1.5,
    // which becomes the last 1.5 s of the cycle.
    if (u < 0.0)
        u += seconds;
    for (const Leg& leg : legs) {
        if (u < leg.seconds)
            return lf_stateOnLeg(leg, u);
        u -= leg.seconds;
    }
    // Reached only when rounding in the subtractions leaves a remainder after the last leg; the
    // aircraft is then at the end of it. The list must not be empty.
    return lf_stateOnLeg(legs.back(), legs.back().seconds);
}

// The parameters hide the members of the same name, hence this->. Index 17 is column 1 of row 1: a
// live stand at -520 m east, -700 m north.
AirportLayout::AirportLayout(std::size_t liveStands, std::size_t staticStands) {
    for (std::size_t i = 0; i < liveStands; ++i)
        this->liveStands.push_back(
            Metres{kFirstColumn + kStandSpacing * static_cast<double>(i % kStandsPerRow),
                   kFirstLiveRow - kLiveRowSpacing * static_cast<double>(i / kStandsPerRow)});
    for (std::size_t i = 0; i < staticStands; ++i)
        this->staticStands.push_back(
            Metres{kFirstColumn + kStandSpacing * static_cast<double>(i % kStandsPerRow),
                   kFirstStaticRow + kStandSpacing * static_cast<double>(i / kStandsPerRow)});
    // Rounded up, so a part-filled row counts in full. With no live stands, the check below keeps
    // the unsigned rows - 1 from wrapping.
    const std::size_t rows = (liveStands + kStandsPerRow - 1) / kStandsPerRow;
    const double lowestLane =
        kFirstLiveRow - kLiveRowSpacing * static_cast<double>(rows == 0 ? 0 : rows - 1) - kLaneBehindStand;
    // Both lie south of the last lane, however many rows there are. For 80 stands, five rows, the
    // lane is at -1,370 m, the taxiway at -1,570 and the runway at -1,750.
    taxiwayNorth = lowestLane - 200.0;
    runwayNorth = taxiwayNorth - 180.0;
    user = Metres{2500.0, 1500.0};
}

FlightCycle AirportLayout::cycleFrom(std::size_t liveStand) const {
    // at() throws for an index beyond the live stands.
    const Metres stand = liveStands.at(liveStand);
    const Metres lane{stand.east, stand.north - kLaneBehindStand};
    const double runway = runwayNorth;
    const double taxiway = taxiwayNorth;
    FlightCycle cycle;
    auto& legs = cycle.legs;
    legs.push_back(lf_hold(stand, kParkedSeconds, 0.0));
    // The reported track is the direction of movement, so it reads 180 during the push-back
    // although the nose points north.
    legs.push_back(lf_line(stand, lane, kPushBackKt, kPushBackKt));
    legs.push_back(lf_hold(lane, kPushedBackSeconds, 270.0));
    legs.push_back(lf_line(lane, {kTaxiOutEast, lane.north}, kTaxiKt, kTaxiKt));
    legs.push_back(lf_line({kTaxiOutEast, lane.north}, {kTaxiOutEast, taxiway}, kTaxiKt, kTaxiKt));
    legs.push_back(lf_line({kTaxiOutEast, taxiway}, {kLineUpEast, taxiway}, kTaxiKt, kTaxiKt));
    legs.push_back(lf_line({kLineUpEast, taxiway}, {kLineUpEast, runway}, kTaxiKt, 8.0));
    legs.push_back(lf_hold({kLineUpEast, runway}, kLineUpSeconds, 90.0));
    legs.push_back(lf_line({kLineUpEast, runway}, {kLiftOffEast, runway}, 0.0, 150.0));
    // Airborne from the lift-off point: 30 ft reads as flying.
    const Metres turnIn{kCircuitReach, runway};
    legs.push_back(lf_line({kLiftOffEast, runway}, turnIn, 150.0, 250.0, 30.0, 6000.0));
    legs.push_back(
        lf_leftSemicircle(turnIn, {kCircuitReach, runway + kCircuitRadius}, 250.0, 280.0, 6000.0, 11000.0));
    const Metres downwindEnd{-kCircuitReach, runway + 2.0 * kCircuitRadius};
    // lf_line has finished with the reference to the last leg before push_back can move the
    // vector's storage.
    legs.push_back(lf_line(legs.back().to, downwindEnd, 280.0, 280.0, 11000.0, 11000.0));
    legs.push_back(lf_leftSemicircle(downwindEnd, {-kCircuitReach, runway + kCircuitRadius}, 280.0, 180.0,
                                     11000.0, 3200.0));
    // Ends at 40 ft, not 0, because any height above 0 counts as airborne: the aircraft lands
    // exactly when the next leg begins.
    legs.push_back(lf_line(legs.back().to, {kTouchdownEast, runway}, 180.0, 140.0, 3200.0, 40.0));
    legs.push_back(lf_line({kTouchdownEast, runway}, {kTurnOffEast, runway}, 140.0, 20.0));
    legs.push_back(lf_line({kTurnOffEast, runway}, {kTurnOffEast, taxiway}, 20.0, kTaxiKt));
    legs.push_back(lf_line({kTurnOffEast, taxiway}, {kTaxiInEast, taxiway}, kTaxiKt, kTaxiKt));
    legs.push_back(lf_line({kTaxiInEast, taxiway}, {kTaxiInEast, lane.north}, kTaxiKt, kTaxiKt));
    legs.push_back(lf_line({kTaxiInEast, lane.north}, lane, kTaxiKt, 8.0));
    legs.push_back(lf_line(lane, stand, 8.0, kPushBackKt));
    // stateAt wraps by this sum, so it has to cover every leg.
    for (const Leg& leg : legs)
        cycle.seconds += leg.seconds;
    return cycle;
}

LiveTrafficRecord gf_reportOf(const ScriptedAircraft& aircraft, const FlightCycle& cycle, double serviceStart,
                              double seconds) {
    // The lag moves both the position and the time stamp, so the two agree; the offset moves only
    // the place in the cycle. At 100 s with lag 1.5 and offset 300, the state is that of cycle
    // second 398.5, stamped serviceStart + 98.5.
    const double reported = seconds - aircraft.reportLagSeconds;
    const ReportedState state = cycle.stateAt(reported + aircraft.offsetSeconds);
    LiveTrafficRecord record;
    record.hexId = aircraft.hexId;
    record.callsign = aircraft.callsign;
    record.type = aircraft.type;
    record.lat = gf_latitudeOf(state.at);
    record.lon = gf_longitudeOf(state.at);
    record.altitude = state.airborne ? state.altitudeFt : 0.0;
    record.airborne = state.airborne;
    record.groundSpeed = state.groundSpeedKt;
    record.track = state.trackDegrees;
    record.verticalRate = state.airborne ? state.verticalRateFtMin : 0.0;
    // There is no wind here, so the true airspeed equals the ground speed.
    record.tas = state.airborne ? state.groundSpeedKt : 0.0;
    record.time = serviceStart + reported;
    return record;
}

} // namespace tickbench

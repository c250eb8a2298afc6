/*
 * Moves aircraft on the ground and checks where they end up and which way they point. The curve
 * test and the turning test call the path functions directly with made-up input. The corner and
 * stand tests instead build an aircraft from timed reports, advance the clock with runTicks and
 * read the record back by its object id. Ticks are hundredths of a second, so 1950 ticks are 19.5
 * s. Headings are kept in radians and turned into degrees for the checks.
 */
#include "sim_link/sim_ids.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using test::kDegrees;
using test::kMetreLat;

using test::kLat;
using test::kLon;

// Converts nautical miles to metres at 1852 m each, so that distances can be compared with limits
// in metres.
double lf_metresBetween(double lat1, double lon1, double lat2, double lon2) {
    return gf_distanceNm(LatLon{lat1, lon1}, LatLon{lat2, lon2}) * 1852.0;
}

class GroundPathsTest : public test::FolderTest {
protected:
    // Runs before each test here, those of LeaveStandTest included, since that fixture inherits
    // it.
    void SetUp() override { test::resetMotionRun(); }
};

TEST_F(GroundPathsTest, CurveRunsFromItsOriginThroughToItsEnd) {
    // Control point 100 m north, end 100 m north and 100 m east: a right turn
    // from north to east.
    CurveSegment curve;
    curve.originLatitude = kLat;
    curve.originLongitude = kLon;
    curve.startParameter = 0.0;
    curve.endParameter = 1.0;
    curve.controlNorth = 100.0;
    curve.controlEast = 0.0;
    curve.endNorth = 100.0;
    curve.endEast = 100.0;
    struct Case {
        double t;
        double north;
        double east;
        double headingDegrees;
    };
    // Expected values follow the quadratic curve 2t(1-t) * control + t * t * end. At t = 0.5 north
    // is 0.5 * 100 + 0.25 * 100 = 75 and east is 0.25 * 100 = 25. The heading is that of the
    // tangent: towards the control point at the start, from it to the end point at the end, and
    // halfway between at 45 degrees.
    const Case cases[] = {{0.0, 0.0, 0.0, 0.0}, {0.5, 75.0, 25.0, 45.0}, {1.0, 100.0, 100.0, 90.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        double lat = 0.0;
        double lon = 0.0;
        double heading = 0.0;
        ASSERT_TRUE(gf_positionOnCurve(curve, lat, lon, heading, c.t));
        EXPECT_NEAR((lat - kLat) * g_metresPerDegree, c.north, 1e-6);
        // A degree of longitude shrinks with the cosine of the latitude, so the east offset needs
        // that factor and the north one does not.
        EXPECT_NEAR((lon - kLon) * std::cos(kLat * kDegrees) * g_metresPerDegree, c.east, 1e-6);
        EXPECT_NEAR(heading / kDegrees, c.headingDegrees, 1e-6);
    }
    double lat = 0.0;
    double lon = 0.0;
    double heading = 0.0;
    // A parameter past endParameter is refused, not extended along the curve.
    EXPECT_FALSE(gf_positionOnCurve(curve, lat, lon, heading, 1.01));
    // NaN compares false with both ends of the range, so a plain "below start or above end" check
    // would let it through.
    EXPECT_FALSE(gf_positionOnCurve(curve, lat, lon, heading, std::numeric_limits<double>::quiet_NaN()));
    // NaN in controlEast marks a segment that has no curve; the corner test reads the same mark.
    curve.controlEast = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(gf_positionOnCurve(curve, lat, lon, heading, 0.5));
}

// A taxiing aircraft rolls east, then its reports turn north: it flies the
// corner as a curve, never sliding sideways, and ends heading north at the
// last report.
TEST_F(GroundPathsTest, CornerIsFlownAsACurve) {
    const std::int32_t now = gf_tickNow();
    const LatLon corner = test::offset(kLat, kLon, 90.0, 150.0);
    const LatLon end = test::offset(corner.lat, corner.lon, 0.0, 150.0);
    // A fourth report straight beyond the end keeps a leg ahead of the aircraft when the third
    // falls due.
    const LatLon after = test::offset(end.lat, end.lon, 0.0, 150.0);
    // 15 kt is 7.7 m/s: about 20 s a leg.
    LiveAircraft& taxiing =
        test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, now, 0.0, 15.0),
                                     test::sampleAt(corner.lat, corner.lon, now + 1950, 0.0, 15.0),
                                     test::sampleAt(end.lat, end.lon, now + 3900, 0.0, 15.0),
                                     test::sampleAt(after.lat, after.lon, now + 5850, 0.0, 15.0)});
    // Facing along the first leg leaves the left turn at the corner as the one turn to make, which
    // the loop below depends on.
    taxiing.position.heading = 90.0 * kDegrees;
    const std::uint32_t objectId = taxiing.objectId;
    test::runTicks(1);
    const LiveAircraft& aircraft = *gf_findLiveByObjectId(objectId);
    double lastHeading = aircraft.position.heading;
    double closestToEnd = 1e9;
    bool curved = false;
    // Stops at the due tick of the third report, when the aircraft should be at the end of the
    // corner.
    while (gf_tickNow() < now + 3900) {
        test::runTicks(1);
        // The long slow legs are first halved; the last part of the corner
        // is a curve.
        curved = curved || !std::isnan(aircraft.curve.controlEast);
        // The heading turns steadily left, never back.
        const double turned = gf_wrapPi(aircraft.position.heading - lastHeading);
        // The margin allows for rounding alone. ASSERT ends the test at the first wrong tick
        // instead of reporting thousands.
        ASSERT_LE(turned, 1e-9);
        lastHeading = aircraft.position.heading;
        closestToEnd =
            std::min(closestToEnd, lf_metresBetween(aircraft.position.latitude, aircraft.position.longitude,
                                                    end.lat, end.lon));
    }
    EXPECT_TRUE(curved);
    // Takes the nearest approach during the run, not the last position. At 7.7 m/s, 15 m is about
    // two seconds of taxiing.
    EXPECT_LT(closestToEnd, 15.0);
    EXPECT_NEAR(gf_wrapPi(aircraft.position.heading) / kDegrees, 0.0, 10.0);
}

class LeaveStandTest : public GroundPathsTest {
protected:
    // A parked aircraft at a stand heading east whose next report lies the
    // metres away along the bearing.
    LiveAircraft& parkedThenReported(double bearing, double metres) {
        const Stand& stand = test::addStand("D4", kLat, kLon, 90.0, 30.0);
        const std::int32_t now = gf_tickNow();
        TrafficSample atStand = test::sampleAt(kLat, kLon, now);
        // The first report stands still, so the later one is what makes the aircraft leave.
        atStand.stationary = true;
        const LatLon away = test::offset(kLat, kLon, bearing, metres);
        LiveAircraft& aircraft =
            test::aircraftInSim("B738", {atStand, test::sampleAt(away.lat, away.lon, now + 3000, 0.0, 5.0)});
        aircraft.position.heading = 90.0 * kDegrees;
        aircraft.phase = PHASE_PARKED;
        // Ties the aircraft to the stand by number, as if it had parked there.
        aircraft.standId = stand.number;
        aircraft.parkedLatitude = kLat;
        aircraft.parkedLongitude = kLon;
        aircraft.parkedHeading = 90.0 * kDegrees;
        // Starts out true so that the pull-out test can see it being cleared.
        aircraft.movedWhileParked = true;
        return aircraft;
    }
};

TEST_F(LeaveStandTest, ReportsBehindTheStandPushTheAircraftBack) {
    // Bearing 270 is directly opposite the nose at 90, so the aircraft can reach the report only
    // tail first.
    const std::uint32_t objectId = parkedThenReported(270.0, 60.0).objectId;
    test::runTicks(1);
    LiveAircraft& aircraft = *gf_findLiveByObjectId(objectId);
    EXPECT_EQ(aircraft.phase, PHASE_PUSH_BACK);
    // Straight back 2.5 stand radii, then a turn to one side.
    test::runTicks(1500);
    EXPECT_LT(aircraft.position.longitude, kLon);
    EXPECT_NEAR(gf_wrapPi(aircraft.position.heading - 90.0 * kDegrees) / kDegrees, 0.0, 1.0)
        << "pushed tail first, the nose still points at the stand";
    // Comparing the whole list checks that the event came once as well as that it carried 1.
    EXPECT_EQ(test::eventsOf(objectId, CLIENT_EVENT_BEACON_LIGHTS_SET), std::vector<std::uint32_t>{1});
}

TEST_F(LeaveStandTest, ReportsAheadOfTheStandPullTheAircraftOut) {
    // Bearing 80 is 10 degrees off the nose, so the way ahead serves and no push-back is needed.
    const std::uint32_t objectId = parkedThenReported(80.0, 60.0).objectId;
    test::runTicks(1);
    LiveAircraft& aircraft = *gf_findLiveByObjectId(objectId);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_EQ(aircraft.previousPhase, PHASE_PARKED);
    EXPECT_FALSE(aircraft.movedWhileParked);
    EXPECT_EQ(test::eventsOf(objectId, CLIENT_EVENT_ENGINE_AUTO_START).size(), 1u);
    test::runTicks(300);
    EXPECT_GT(aircraft.position.longitude, kLon);
}

TEST_F(GroundPathsTest, ShortestWayRoundToTheWantedHeading) {
    struct Case {
        double from;
        double wanted;
        double expected; // after one step of 2 degrees
    };
    // From 350 to 10 is +20, so one step gives 352. The 0.3 degrees in the third case are less
    // than a step and leave the heading alone. Exactly half a turn is decided by the sign of
    // wanted minus from: +180 turns left to 358, -180 turns right to 202. Results stay within 0 to
    // 360.
    const Case cases[] = {
        {350.0, 10.0, 352.0}, {10.0, 350.0, 8.0},   {90.0, 90.3, 90.0},
        {0.0, 180.0, 358.0},  {200.0, 20.0, 202.0},
    };
    LiveAircraft& aircraft = test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Heading and turn rate are set anew for each case, so no case builds on the one before.
        aircraft.position.heading = c.from * kDegrees;
        aircraft.currentGroundTurnRate = 2.0 * kDegrees;
        lf_turnHeadingTowards(aircraft, c.wanted * kDegrees);
        EXPECT_NEAR(aircraft.position.heading / kDegrees, c.expected, 1e-9);
    }
}

} // namespace

#include "airport_data/stands.h"
#include "sim_link/sim_link.h"
#include "traffic/intake/intake.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using test::sampleAt;

// One metre of latitude in degrees.
constexpr double kMetre = 1.0 / 111132.95;

class SampleAppendTest : public test::TrafficTest {
protected:
    // An aircraft in the simulator on the ground, taxiing, last sample at
    // 52.0/4.0 due at tick 1000, where its positions brought it at that
    // speed.
    LiveAircraft& taxiing(double lastSpeed = 10.0, bool lastStationary = false, const char* type = "B738") {
        TrafficSample last = sampleAt(52.0, 4.0, 1000, 0.0, lastSpeed);
        last.stationary = lastStationary;
        LiveAircraft& aircraft = addLive(0x484001, "KLM1", type, {last});
        aircraft.state = AI_IN_SIM;
        aircraft.objectId = 40;
        aircraft.onGround = true;
        aircraft.phase = PHASE_TAXI;
        aircraft.seenSpeed = lastSpeed;
        aircraft.seenSpeedKnown = true;
        return aircraft;
    }
};

struct StationaryCase {
    const char* name;
    double north;     // metres from the last sample
    double speed;     // knots
    double lastSpeed; // knots
    bool airborne;
    bool takeOffRoll;
    bool appended;
    bool stationary;
    double speedAfter;
};

TEST_F(SampleAppendTest, StationaryTestOnTheGround) {
    const StationaryCase cases[] = {
        {"same place", 0, 3, 10, false, false, true, true, 0},
        {"same place in the take-off roll after 30 kt", 0, 3, 35, false, true, false, false, 0},
        {"same place in the take-off roll, stopped", 0, 0, 35, false, true, true, true, 0},
        {"jitter within 0.00015 degrees", 10, 3, 10, false, false, true, true, 0},
        {"jitter in the take-off roll after 50 kt", 10, 3, 55, false, true, false, false, 0},
        {"farther and moving", 100, 12, 10, false, false, true, false, 12},
        {"farther, stopped, taxiing", 100, 0, 10, false, false, true, false, 0},
        {"farther, stopped in the take-off roll after 50 kt", 100, 0, 60, false, true, false, false, 0},
    };
    for (const StationaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(c.lastSpeed);
        aircraft.takeOffRoll = c.takeOffRoll;
        TrafficSample sample = sampleAt(52.0 + c.north * kMetre, 4.0, 1300, c.airborne ? 500 : 0, c.speed);
        lf_appendSample(aircraft, sample);
        ASSERT_EQ(aircraft.samples.size(), c.appended ? 2u : 1u);
        if (!c.appended)
            continue;
        const TrafficSample& added = aircraft.samples.back();
        EXPECT_EQ(added.stationary, c.stationary);
        EXPECT_EQ(added.groundSpeed, c.speedAfter);
        if (c.north == 10) {
            // The jitter is taken back to where the aircraft stands.
            EXPECT_EQ(added.latitude, 52.0);
        }
    }
}

TEST_F(SampleAppendTest, DueTicksKeepTheirOrder) {
    LiveAircraft& aircraft = taxiing();
    lf_appendSample(aircraft, sampleAt(52.001, 4.0, 900, 0.0, 12));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples.back().dueTick, 1001);
}

TEST_F(SampleAppendTest, AStopAfterTaxiingIsKeptShort) {
    // Moving, then stationary reports for 10 s; the next movement drops the
    // short stop.
    LiveAircraft& aircraft = taxiing();
    aircraft.samples.push_back(sampleAt(52.0001, 4.0, 1500, 0.0, 0.0));
    aircraft.samples.back().stationary = true;
    aircraft.samples.push_back(sampleAt(52.0001, 4.0, 2000, 0.0, 0.0));
    aircraft.samples.back().stationary = true;
    lf_appendSample(aircraft, sampleAt(52.0011, 4.0, 2300, 0.0, 12));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples[0].dueTick, 1000);
    EXPECT_EQ(aircraft.samples[1].dueTick, 2300);
}

TEST_F(SampleAppendTest, StandingStillOnlyTheOldestStopIsKept) {
    g_tick.store(500);
    LiveAircraft& aircraft = taxiing(0.0, true);
    aircraft.samples.push_back(sampleAt(52.0, 4.0, 1500, 0.0, 0.0));
    aircraft.samples.back().stationary = true;
    lf_appendSample(aircraft, sampleAt(52.0, 4.0, 2300, 0.0, 0.0));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    // Two stationary samples: the first is due now with the second's speed.
    EXPECT_EQ(aircraft.samples[0].dueTick, 501);
    EXPECT_EQ(aircraft.samples[1].dueTick, 2300);
}

TEST_F(SampleAppendTest, TaxiingAt43KnotsAndGettingFasterStartsTheTakeOffRoll) {
    struct Case {
        const char* name;
        double lastSpeed;
        double speed;
        double altitude;
        double bearing; // of the new report from the last; the aircraft heads north
        bool roll;
    };
    const Case cases[] = {
        {"faster", 45, 50, 0, 0, true},
        {"faster, lining up", 45, 50, 0, 25, true},
        {"airborne", 30, 35, 200, 0, true},
        {"below 43 kt", 40, 42, 0, 0, false},
        // A landing roll seen without its touchdown, and the speed a feed
        // keeps from it.
        {"slowing down", 60, 50, 0, 0, false},
        {"the same speed", 104, 104, 0, 0, false},
        // Positions hopping about an apron: fast, and faster, the other way.
        {"faster, turning about", 45, 80, 0, 140, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(c.lastSpeed);
        aircraft.position.heading = 0.0;
        const LatLon at = test::offset(52.0, 4.0, c.bearing, 222.0);
        lf_appendSample(aircraft, sampleAt(at.lat, at.lon, 1300, c.altitude, c.speed));
        EXPECT_EQ(aircraft.takeOffRoll, c.roll);
    }
}

TEST_F(SampleAppendTest, AirborneReportsInTheLandingRollAreAGoAround) {
    LiveAircraft& aircraft = taxiing(120.0);
    aircraft.samples.back().airborne = true;
    aircraft.samples.back().altitude = 200;
    aircraft.landingRoll = true;
    aircraft.landed = true;
    aircraft.position.heading = 0.0; // north, towards the new report
    lf_appendSample(aircraft, sampleAt(52.01, 4.0, 1300, 300, 130));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_TRUE(aircraft.takeOffRoll);
    EXPECT_FALSE(aircraft.landed);
    EXPECT_EQ(aircraft.throttleStep, 3u);
    EXPECT_EQ(aircraft.flapsStep, 1u);
    EXPECT_EQ(aircraft.maxDelay, 5000);
    std::lock_guard lock(g_simConnectMutex);
    const bool spoilers = std::any_of(g_clientEvents.begin(), g_clientEvents.end(), [](const ClientEvent& e) {
        return e.eventId == CLIENT_EVENT_SPOILERS_SET && e.data == 16383;
    });
    EXPECT_TRUE(spoilers);
}

TEST_F(SampleAppendTest, LandingRollRefusesReportsBehindTheAircraft) {
    LiveAircraft& aircraft = taxiing(100.0);
    aircraft.samples.push_back(sampleAt(52.01, 4.0, 1300, 0.0, 90));
    aircraft.landingRoll = true;
    aircraft.position.heading = 0.0; // rolling north
    // Behind the last sample: it is dropped, the new one appended.
    lf_appendSample(aircraft, sampleAt(52.005, 4.0, 1600, 0.0, 60));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.samples.back().dueTick, 1600);
    // Faster than the last sample and above 40 kt: its speed is the last's.
    lf_appendSample(aircraft, sampleAt(52.006, 4.0, 1900, 0.0, 70));
    EXPECT_EQ(aircraft.samples.back().groundSpeed, 60.0);
}

TEST_F(SampleAppendTest, PushBackEndsWhenTheAircraftIsClearlyAway) {
    LiveAircraft& aircraft = taxiing();
    aircraft.phase = PHASE_PUSH_BACK_DONE;
    aircraft.pushBackCountdown = 3;
    aircraft.position.latitude = 52.0;
    aircraft.position.longitude = 4.0;
    const double span = aircraft.halfWingspanNm * 1852.0; // metres
    lf_appendSample(aircraft, sampleAt(52.0 + 2.0 * span * kMetre, 4.0, 1300, 0.0, 5));
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.phase, PHASE_PUSH_BACK_DONE);
    lf_appendSample(aircraft, sampleAt(52.0 + 7.0 * span * kMetre, 4.0, 1600, 0.0, 8));
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_EQ(aircraft.previousPhase, PHASE_PUSH_BACK_DONE);
    EXPECT_EQ(aircraft.pushBackCountdown, 0u);
}

// Reports of one taxiing aircraft (hex 0x484001, at 52.0/4.0 at service
// time 1000 s), as feeds send them on the ground: a position every two
// seconds, often without speed and track, sometimes with a speed kept from
// the landing.
class RecordedTaxiTest : public SampleAppendTest {
protected:
    // The report `metres` along the bearing from 52.0/4.0, `seconds` after
    // the aircraft's last one; without speed and track unless a speed is
    // given.
    static LiveTrafficRecord report(double metres, double seconds, double bearing = 0.0,
                                    double speedField = -1.0, double altitude = 0.0) {
        const LatLon at = test::offset(52.0, 4.0, bearing, metres);
        LiveTrafficRecord record =
            test::liveRecord(0x484001, "KLM1", "B738", at.lat, at.lon, altitude, 0.0, 1000.0 + seconds);
        record.groundSpeedKnown = speedField >= 0.0;
        record.groundSpeed = std::max(speedField, 0.0);
        record.trackKnown = false;
        record.track = 0.0;
        record.dueTick = static_cast<std::uint32_t>(1000 + 100 * seconds);
        return record;
    }
    // Distance of a sample from 52.0/4.0 in metres.
    static double along(const TrafficSample& sample) {
        return gf_distanceNm(52.0, 4.0, sample.latitude, sample.longitude) * 1852.0;
    }
};

// Recorded surface reports of an aircraft at its stand (SWR75C, Zurich): a
// report a second, a few metres about the stand, and now and then positions
// 40-200 m away for a second or three (and once 4 km) before they come
// back. Offsets east and north of the stand in metres, by second.
struct Hop {
    int second;
    double east;
    double north;
};
constexpr Hop kStandHops[] = {{10, -11, 95},      {11, -18, 113},   {13, -61, -36},   {14, -51, -32},
                              {18, 41, 83},       {19, 21, 129},    {20, 20, 129},    {29, -68, -42},
                              {30, -68, -44},     {38, -134, -138}, {40, -211, -170}, {44, -3600, -2389},
                              {45, -3593, -2382}, {50, 16, -6},     {51, 47, 7},      {52, 48, 7}};

// The reports of the aircraft standing at 52.0/4.0 for a minute, with the
// recorded hops; the jitter about the stand keeps within 5 m.
void lf_feedHoppingStand(double speedField = -1.0) {
    for (int t = 1; t <= 60; ++t) {
        double east = 3.0 * ((t * 7) % 3 - 1);
        double north = 2.0 * ((t * 5) % 3 - 1);
        for (const Hop& hop : kStandHops)
            if (hop.second == t) {
                east = hop.east;
                north = hop.north;
            }
        const LatLon north0 = test::offset(52.0, 4.0, 0.0, north);
        const LatLon at = test::offset(north0.lat, north0.lon, 90.0, east);
        LiveTrafficRecord record =
            test::liveRecord(0x484001, "KLM1", "B738", at.lat, at.lon, 0.0, 0.0, 1000.0 + t);
        record.groundSpeedKnown = speedField >= 0.0;
        record.groundSpeed = std::max(speedField, 0.0);
        record.trackKnown = false;
        record.dueTick = static_cast<std::uint32_t>(1000 + 100 * t);
        gf_matchTrafficItem(record);
    }
}

double lf_farthestFromStand(const LiveAircraft& aircraft) {
    double farthest = 0.0;
    for (const TrafficSample& sample : aircraft.samples)
        farthest = std::max(farthest, gf_distanceNm(52.0, 4.0, sample.latitude, sample.longitude) * 1852.0);
    return farthest;
}

TEST_F(RecordedTaxiTest, AStandingAircraftIsNotFlownToItsHoppingPositions) {
    // Standing (its last sample stands, as after a stop) or just come to a
    // halt (its last sample the end of a taxi), with the recorded hops, with
    // and without a speed kept from another message.
    for (const bool halted : {false, true})
        for (const double speedField : {-1.0, 140.0}) {
            SCOPED_TRACE(testing::Message() << (halted ? "halted " : "standing ") << speedField);
            test::resetTrafficRun(500);
            LiveAircraft& aircraft = taxiing(halted ? 3.0 : 0.0, !halted);
            lf_feedHoppingStand(speedField);
            ASSERT_EQ(aircraft.state, AI_IN_SIM);
            EXPECT_LT(lf_farthestFromStand(aircraft), 25.0);
            EXPECT_FALSE(aircraft.takeOffRoll);
        }
}

TEST_F(RecordedTaxiTest, ARunOfHopsThatMovedOnStartsNoTakeOffRoll) {
    // Recorded surface reports of a parked aircraft (SWR75C, Zurich), as
    // polled every two seconds: it stands, then its positions go 430 m
    // south-west and stay there a few seconds (a run that moves on), then
    // hop about there, 300 m north-east and back, and once 1 km away. Read
    // from the run, its pace grew from 62 to 85 kt: a take-off roll began,
    // and a roll's positions are not judged, so the aircraft followed every
    // hop. A run shows where an aircraft went, not how fast.
    struct Report {
        double second, east, north;
    };
    constexpr Report kReports[] = {
        {0, 0.0, 0.0},        {2, 0.0, 0.0},        {4, -121.5, -39.4},   {6, -398.0, -167.3},
        {9, -398.1, -166.6},  {11, -398.1, -167.9}, {13, -306.3, -129.7}, {15, -308.9, -128.5},
        {17, -329.0, -172.5}, {19, -426.5, -201.0}, {21, -447.2, -207.3}, {23, -394.0, -162.2},
        {25, -394.2, -162.8}, {27, -395.3, -162.2}, {29, -395.3, -162.2}, {31, -395.3, -162.2},
        {33, -205.5, -77.6},  {35, -87.8, 28.0},    {37, -160.7, 83.6},   {39, -164.7, 81.0},
        {42, -795.6, -603.2}, {44, -795.6, -603.2}, {46, -298.5, -143.7}, {48, -306.5, -159.6},
    };
    LiveAircraft& aircraft = taxiing(0.0, true);
    for (const Report& r : kReports) {
        const LatLon north = test::offset(52.0, 4.0, 0.0, r.north);
        const LatLon at = test::offset(north.lat, north.lon, 90.0, r.east);
        LiveTrafficRecord record = report(0.0, r.second);
        record.lat = at.lat;
        record.lon = at.lon;
        gf_matchTrafficItem(record);
        EXPECT_FALSE(aircraft.takeOffRoll) << r.second;
    }
    ASSERT_EQ(aircraft.state, AI_IN_SIM);
    // Not flown to the hops north of the stand, nor to the one 1 km away.
    for (const TrafficSample& sample : aircraft.samples) {
        EXPECT_LT((sample.latitude - 52.0) / kMetre, 20.0);
        EXPECT_LT(along(sample), 500.0);
    }
}

TEST_F(RecordedTaxiTest, AnAircraftReportedStayingAtANewPlaceGoesThere) {
    // Standing; then every report 150 m east, a few metres about one place,
    // as after a gap in which the aircraft was moved: hops stay a few
    // seconds, this one half a minute, and the aircraft goes there.
    LiveAircraft& aircraft = taxiing(0.0, true);
    for (int t = 2; t <= 10; t += 2)
        gf_matchTrafficItem(report(0.0, t));
    for (int t = 12; t <= 30; t += 2)
        gf_matchTrafficItem(report(150.0 + 3.0 * (t % 3), t, 90.0));
    EXPECT_LT(lf_farthestFromStand(aircraft), 25.0);
    for (int t = 32; t <= 50; t += 2)
        gf_matchTrafficItem(report(150.0 + 3.0 * (t % 3), t, 90.0));
    EXPECT_GT(along(aircraft.samples.back()), 140.0);
}

TEST_F(RecordedTaxiTest, ARealStartStillStarts) {
    // Standing for 20 s, then off at an airliner's take-off acceleration
    // (2 m/s2), a report every 2 s; or off after the feed lost the aircraft
    // for 8 s (its first report then 64 m away, beyond a standing start's
    // reach, the next ones moving on): within a few seconds the samples
    // follow the reports.
    for (const int gap : {0, 8}) {
        SCOPED_TRACE(gap);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(0.0, true);
        for (int t = 2; t <= 20; t += 2)
            gf_matchTrafficItem(report(0.0, t));
        for (int t = 22 + gap; t <= 40; t += 2) {
            const double moving = t - 20.0;
            gf_matchTrafficItem(report(moving * moving, t, 90.0));
        }
        // The report of 36 s (256 m on) is queued: the move is not held back
        // longer than two reports.
        EXPECT_TRUE(std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                                [](const TrafficSample& s) { return std::fabs(along(s) - 256.0) < 1.0; }));
        EXPECT_GT(along(aircraft.samples.back()), 300.0);
    }
}

TEST_F(RecordedTaxiTest, TaxiWithoutVelocitiesIsFollowedEveryTwentyMetres) {
    // 8 m/s (15.5 kt) north for a minute. Read as 0 kt the reports would be
    // ignored for 15 s each (three samples a minute).
    LiveAircraft& aircraft = taxiing();
    for (int t = 2; t <= 60; t += 2)
        gf_matchTrafficItem(report(8.0 * t, t));
    EXPECT_GE(aircraft.samples.size(), 15u);
    const TrafficSample& last = aircraft.samples.back();
    EXPECT_NEAR(along(last), 480.0, 1.0);
    EXPECT_NEAR(last.groundSpeed, 15.55, 0.1);
    EXPECT_TRUE(last.speedFromPositions);
    EXPECT_NEAR(last.track, 0.0, 0.5);
}

TEST_F(RecordedTaxiTest, RollWithoutVelocitiesTakesOffWithItsFirstAirborneReport) {
    // From 15 kt up by 3 kt/s along the runway, then the first airborne
    // report with a speed of its own. Read as 0 kt the roll never starts and
    // every airborne report would be refused as a speed jump.
    LiveAircraft& aircraft = taxiing(15.0);
    double metres = 0.0;
    double knots = 15.0;
    int t = 0;
    while (knots < 150.0) {
        t += 2;
        metres += (knots + 3.0) * 1852.0 / 3600.0 * 2.0;
        knots += 6.0;
        gf_matchTrafficItem(report(metres, t, 90.0));
    }
    EXPECT_TRUE(aircraft.takeOffRoll);
    EXPECT_FALSE(aircraft.samples.back().airborne);
    // Six seconds on: straight on, the airborne reports are taken 450 m
    // apart.
    metres += 156.0 * 1852.0 / 3600.0 * 6.0;
    LiveTrafficRecord airborne = report(metres, t + 6, 90.0, 156.0, 1500.0);
    airborne.trackKnown = true;
    airborne.track = 90.0;
    gf_matchTrafficItem(airborne);
    EXPECT_TRUE(aircraft.samples.back().airborne);
    EXPECT_DOUBLE_EQ(aircraft.samples.back().groundSpeed, 156.0);
}

// Recorded reports of a take-off from a taxiway's end (ENT57BW, Zurich),
// positions only, a report a second, the feed stalling for up to four
// seconds and catching up: offsets west (negative east) and north of where
// the aircraft taxied in metres, by second, and the altitude above the
// field in feet once airborne (0 on the ground).
struct RecordedReport {
    int second;
    double east;
    double north;
    double airborneFeet;
};
constexpr RecordedReport kStallingTakeOff[] = {
    {0, 0, 0, 0},          {1, 0, 0, 0},          {2, 0, 0, 0},          {3, 0, 0, 0},
    {4, -26, 0, 0},        {5, -26, 0, 0},        {6, -39, 0, 0},        {7, -39, 0, 0},
    {8, -65, 0, 0},        {9, -65, 0, 0},        {10, -116, 0, 0},      {11, -116, 0, 0},
    {12, -116, 0, 0},      {13, -206, 0, 0},      {14, -233, 19, 0},     {15, -271, 19, 0},
    {16, -271, 19, 0},     {17, -271, 19, 0},     {18, -374, 38, 0},     {19, -400, 38, 0},
    {20, -400, 38, 0},     {21, -400, 38, 0},     {22, -400, 38, 0},     {23, -632, 57, 0},
    {24, -646, 57, 0},     {25, -711, 57, 0},     {26, -761, 76, 0},     {27, -865, 76, 0},
    {28, -929, 95, 0},     {29, -994, 95, 0},     {30, -1020, 95, 0},    {31, -1123, 115, 0},
    {32, -1123, 115, 0},   {33, -1123, 115, 0},   {34, -1123, 115, 0},   {35, -1420, 134, 0},
    {36, -1510, 152, 0},   {37, -1548, 152, 50},  {38, -1613, 172, 0},   {39, -1613, 172, 50},
    {40, -1820, 191, 50},  {41, -1923, 192, 50},  {42, -2014, 208, 70},  {43, -2078, 207, 95},
    {44, -2184, 229, 145}, {45, -2274, 229, 170}, {46, -2311, 249, 220}, {47, -2438, 249, 270},
    {48, -2543, 269, 320}, {49, -2618, 265, 370}, {50, -2697, 284, 445}, {51, -2787, 286, 470},
    {52, -2840, 286, 545}, {53, -2914, 306, 620}, {54, -3020, 306, 670}, {55, -3110, 322, 745},
};

// The report a poll at `second` gets: the service interpolates between the
// recorded reports, so a stalled feed shows as hops from a taxi's pace.
LiveTrafficRecord lf_polledTakeOff(double second) {
    std::size_t next = 1;
    while (next + 1 < std::size(kStallingTakeOff) && kStallingTakeOff[next].second < second)
        ++next;
    const RecordedReport& a = kStallingTakeOff[next - 1];
    const RecordedReport& b = kStallingTakeOff[next];
    const double f = std::clamp((second - a.second) / (b.second - a.second), 0.0, 1.0);
    const LatLon north = test::offset(52.0, 4.0, 0.0, a.north + (b.north - a.north) * f);
    const LatLon at = test::offset(north.lat, north.lon, 90.0, a.east + (b.east - a.east) * f);
    const double feet = f < 0.5 ? a.airborneFeet : b.airborneFeet;
    LiveTrafficRecord record =
        test::liveRecord(0x484001, "KLM1", "B738", at.lat, at.lon, feet, 0.0, 1000.0 + second);
    record.groundSpeedKnown = false;
    record.groundSpeed = 0.0;
    record.trackKnown = false;
    record.dueTick = static_cast<std::uint32_t>(1000 + 100 * second);
    return record;
}

TEST_F(RecordedTaxiTest, ATakeOffRollSeenThroughAStallingFeedLeavesTheGround) {
    // Polled every 2 s at each tenth of a second: the roll's catch-ups are
    // runs of positions beyond a taxi's reach, and the run that moved on
    // showed the roll's pace. Refused as a speed jump from the taxi, it left
    // the aircraft standing at the runway's end, and every airborne report
    // after it a jump from there.
    for (int tenths = 0; tenths < 20; ++tenths) {
        SCOPED_TRACE(tenths);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(13.0);
        for (double second = 1.0 + 0.1 * tenths; second <= 55.0; second += 2.0)
            gf_matchTrafficItem(lf_polledTakeOff(second));
        ASSERT_FALSE(aircraft.samples.empty());
        EXPECT_TRUE(aircraft.samples.back().airborne);
        EXPECT_GT(along(aircraft.samples.back()), 2500.0);
    }
}

TEST_F(RecordedTaxiTest, LandingRollWithAForwardFilledSpeedIsNoTakeOff) {
    // Slowing down by 3 kt/s from 110 kt while every report keeps the 104 kt
    // and the track of the touchdown: two reports at 43 kt or more are no
    // take-off when the positions slow down.
    LiveAircraft& aircraft = taxiing(110.0);
    double metres = 0.0;
    double knots = 110.0;
    int t = 0;
    while (knots > 20.0) {
        t += 2;
        metres += (knots - 3.0) * 1852.0 / 3600.0 * 2.0;
        knots -= 6.0;
        LiveTrafficRecord record = report(metres, t, 138.0, 104.0);
        record.trackKnown = true;
        record.track = 138.0;
        gf_matchTrafficItem(record);
    }
    EXPECT_FALSE(aircraft.takeOffRoll);
    EXPECT_GE(aircraft.samples.size(), 10u);
    EXPECT_LT(aircraft.samples.back().groundSpeed, 30.0);
}

TEST_F(RecordedTaxiTest, AStopTheProgramMadeNeverLocksOutAMovingAircraft) {
    // The last sample is a jitter the program held in place (0 kt); the
    // reports then move on at 15 kt with the landing's 140 kt in their
    // speed field. Against the program's 0 kt each would be a speed jump.
    LiveAircraft& aircraft = taxiing(0.0, true);
    aircraft.lastReportSpeed = 3.0;
    for (int t = 2; t <= 30; t += 2)
        gf_matchTrafficItem(report(7.7 * t, t, 276.0, 140.0));
    EXPECT_GE(aircraft.samples.size(), 6u);
    EXPECT_NEAR(aircraft.samples.back().groundSpeed, 15.0, 0.5);
}

TEST_F(RecordedTaxiTest, AFeedRepeatingItsLastPositionIsNoStop) {
    // 7 m/s north, a report every second; from 30 s to 62 s the feed has no
    // newer position and repeats the one of 30 s, then the next one is 230 m
    // on. Believed, the repeats would stand the aircraft for half a minute
    // and the report after them would be refused as a jump.
    LiveAircraft& aircraft = taxiing(13.6);
    for (int t = 1; t <= 70; ++t)
        gf_matchTrafficItem(report(7.0 * (t < 30 || t > 62 ? t : 30), t));
    for (const TrafficSample& sample : aircraft.samples)
        EXPECT_FALSE(sample.stationary) << "due " << sample.dueTick;
    const auto after = std::find_if(aircraft.samples.begin(), aircraft.samples.end(),
                                    [](const TrafficSample& s) { return along(s) > 220.0; });
    ASSERT_NE(after, aircraft.samples.end());
    EXPECT_NEAR(after->groundSpeed, 13.6, 0.6);
    EXPECT_NEAR(along(aircraft.samples.back()), 7.0 * 70, 15.0);
}

TEST_F(RecordedTaxiTest, ACatchUpAfterRepeatsIsTakenWhenTheFeedPutAPositionBetween) {
    // The recorded pattern the busy machine showed: the feed repeats the
    // stop's position, polled every 2 s; the first poll after its last
    // repeat lies between the stop and the next recorded position (12 m on,
    // as a standing start could be), the next ones 240 m on and rolling on.
    // The move is taken within two more polls, from the stop's repeats on.
    LiveAircraft& aircraft = taxiing(13.6);
    for (int t = 2; t <= 16; t += 2)
        gf_matchTrafficItem(report(0.0, t));
    gf_matchTrafficItem(report(12.0, 17));
    for (int t = 19; t <= 23; t += 2)
        gf_matchTrafficItem(report(240.0 + 7.0 * (t - 19), t));
    const auto moved = std::find_if(aircraft.samples.begin(), aircraft.samples.end(),
                                    [](const TrafficSample& s) { return along(s) > 230.0; });
    ASSERT_NE(moved, aircraft.samples.end());
    EXPECT_FALSE(moved->stationary);
    EXPECT_LT(moved->groundSpeed, 30.0);
}

TEST_F(RecordedTaxiTest, AnAircraftOnItsWayToAStaleStopMovesOnAtOnce) {
    // The aircraft is on its way to the repeated position (due at tick
    // 3000), or stands there until then; the reports 150 m on, rolling on at
    // 7 m/s, send it on from there when the position was first reported
    // (tick 1000), not when it would have got there; standing there (from
    // the next tick, as two standing samples are) it goes on from where it
    // stands. (Standing, one report that far could be a hop: the ones after
    // it show the move.)
    for (const bool standing : {false, true}) {
        SCOPED_TRACE(standing ? "standing" : "on its way");
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(standing ? 0.0 : 10.0, standing);
        aircraft.samples.front().dueTick = 3000;
        for (int t = 0; t <= 20; ++t)
            gf_matchTrafficItem(report(0.0, t));
        for (int t = 21; t <= 24; ++t)
            gf_matchTrafficItem(report(150.0 + 7.0 * (t - 21), t));
        ASSERT_GE(aircraft.samples.size(), 2u);
        EXPECT_EQ(aircraft.samples.front().dueTick, standing ? 501 : 1000);
        const TrafficSample& after = aircraft.samples[1];
        EXPECT_NEAR(along(after), 150.0, 1.0);
        EXPECT_FALSE(after.stationary);
        EXPECT_NEAR(after.groundSpeed, 150.0 / 21.0 * 3600.0 / 1852.0, 0.5);
    }
}

// The largest span (ticks) between two consecutive samples at one place:
// how long the aircraft stands.
std::int32_t lf_longestStand(const LiveAircraft& aircraft) {
    std::int32_t longest = 0;
    for (std::size_t i = 1; i < aircraft.samples.size(); ++i) {
        const TrafficSample& a = aircraft.samples[i - 1];
        const TrafficSample& b = aircraft.samples[i];
        if (gf_distanceNm(a.latitude, a.longitude, b.latitude, b.longitude) * 1852.0 < 3.0)
            longest = std::max(longest, b.dueTick - a.dueTick);
    }
    return longest;
}

TEST_F(RecordedTaxiTest, RepeatsOfAShortStepAreNoStopEither) {
    // The recorded pattern of the still on a busy machine (CAI3208, Zurich):
    // taxiing at 6 m/s, a report every 2 s; then a position only 12 m on (too
    // near the last one to be taken) that the feed repeats for 18 s, a
    // repeat taken for its age; then 113 m on, repeated as long, and 113 m
    // on again and rolling on. Each catch-up is taken at its first report, and the aircraft never
    // stands more than the jitter of the short step.
    LiveAircraft& aircraft = taxiing(12.0);
    const auto metres = [](int t) {
        if (t <= 16)
            return 6.0 * t;
        if (t < 36)
            return 108.0;
        if (t < 56)
            return 221.0;
        return 334.0 + 6.0 * (t - 56);
    };
    for (int t = 2; t <= 70; t += 2)
        gf_matchTrafficItem(report(metres(t), t));
    const auto caughtUp =
        std::find_if(aircraft.samples.begin(), aircraft.samples.end(),
                     [](const TrafficSample& s) { return std::fabs(along(s) - 221.0) < 1.0; });
    ASSERT_NE(caughtUp, aircraft.samples.end());
    EXPECT_EQ(caughtUp->dueTick, 1000 + 3600);
    EXPECT_NEAR(caughtUp->groundSpeed, 113.0 / 18.0 * 3600.0 / 1852.0, 1.0);
    EXPECT_LE(lf_longestStand(aircraft), 300);
    EXPECT_GT(along(aircraft.samples.back()), 400.0);
    // Rolling on after the second catch-up, every report is a sample of its
    // own (none is taken for one after the repeats again).
    EXPECT_GE(std::count_if(aircraft.samples.begin(), aircraft.samples.end(),
                            [](const TrafficSample& s) { return along(s) > 340.0; }),
              3);
}

TEST_F(RecordedTaxiTest, ACatchUpIsTakenFromTheStopWhenTheFeedPutAPositionBetween) {
    // The recorded pattern of AEE5ZH, Zurich, as a poll sees it: taxiing at
    // 6 m/s, the feed repeating a position for half a minute, a poll between
    // the last repeat and the next position (12 m on, as a standing start
    // could be), then the next position 180 m on, rolling on. The stop was
    // stale: the aircraft goes from it to the positions after it (each due
    // when it was reported), not to the position between, and does not
    // stand.
    LiveAircraft& aircraft = taxiing(12.0);
    const auto metres = [](int t) {
        if (t <= 16)
            return 6.0 * t;
        if (t <= 46)
            return 96.0;
        if (t == 48)
            return 108.0;
        return 276.0 + 6.0 * (t - 50);
    };
    for (int t = 2; t <= 60; t += 2)
        gf_matchTrafficItem(report(metres(t), t));
    EXPECT_FALSE(std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                             [](const TrafficSample& s) { return std::fabs(along(s) - 108.0) < 1.0; }));
    const auto caughtUp = std::find_if(aircraft.samples.begin(), aircraft.samples.end(),
                                       [](const TrafficSample& s) { return along(s) > 200.0; });
    ASSERT_NE(caughtUp, aircraft.samples.end());
    EXPECT_NEAR(along(*caughtUp), 276.0 + 6.0 * (caughtUp->dueTick - 6000) / 100.0, 1.0);
    EXPECT_LE(caughtUp->dueTick, 6200);
    EXPECT_LE(lf_longestStand(aircraft), 300);
    EXPECT_GT(along(aircraft.samples.back()), 320.0);
}

TEST_F(RecordedTaxiTest, AStopIsLeftWhenTheReportsFirstShowTheAircraftOn) {
    // Taxiing at 5 m/s, then standing at 50 m for half a minute (the feed
    // repeating the position, a real stop); then creeping on (3, 7 and 12 m
    // on, each too near the last report to be taken), the feed repeating
    // the last of them for 10 s; then 60 m on and rolling at 7.5 m/s. The
    // stop is kept until the last step of the creep was first reported
    // (46 s; the step a jitter of the stop's position), not dropped as
    // stale, and the aircraft rolls on from there.
    LiveAircraft& aircraft = taxiing(10.0);
    const auto metres = [](int t) {
        if (t <= 10)
            return 5.0 * t;
        if (t <= 40)
            return 50.0;
        if (t == 42)
            return 53.0;
        if (t == 44)
            return 57.0;
        if (t <= 56)
            return 62.0;
        return 122.0 + 7.5 * (t - 58);
    };
    for (int t = 2; t <= 64; t += 2)
        gf_matchTrafficItem(report(metres(t), t));
    std::int32_t lastAtStop = 0;
    std::int32_t firstBeyond = std::numeric_limits<std::int32_t>::max();
    for (const TrafficSample& sample : aircraft.samples) {
        if (std::fabs(along(sample) - 50.0) < 1.0)
            lastAtStop = std::max(lastAtStop, sample.dueTick);
        if (along(sample) > 61.0)
            firstBeyond = std::min(firstBeyond, sample.dueTick);
    }
    EXPECT_EQ(lastAtStop, 1000 + 4600);
    EXPECT_EQ(firstBeyond, 1000 + 5800);
    EXPECT_GT(along(aircraft.samples.back()), 150.0);
}

TEST_F(RecordedTaxiTest, ATurnIsKeptWhenTheFeedRepeatsItsPositions) {
    // Taxiing east at 10.5 m/s; the feed has a new position every 10 s and
    // repeats it in between (a report every 2 s); at 231 m the track turns
    // north. Every new position is a sample due when it was first reported:
    // the corner is not cut.
    LiveAircraft& aircraft = taxiing(20.0);
    const LatLon corner = test::offset(52.0, 4.0, 90.0, 231.0);
    const auto at = [&](int t) {
        const double metres = 21.0 + 105.0 * ((t - 2) / 10);
        return metres <= 231.0 ? test::offset(52.0, 4.0, 90.0, metres)
                               : test::offset(corner.lat, corner.lon, 0.0, metres - 231.0);
    };
    for (int t = 2; t <= 50; t += 2) {
        LiveTrafficRecord record = report(0.0, t);
        record.lat = at(t).lat;
        record.lon = at(t).lon;
        gf_matchTrafficItem(record);
    }
    const auto atCorner =
        std::find_if(aircraft.samples.begin(), aircraft.samples.end(), [&](const TrafficSample& s) {
            return gf_distanceNm(corner.lat, corner.lon, s.latitude, s.longitude) * 1852.0 < 1.0;
        });
    ASSERT_NE(atCorner, aircraft.samples.end());
    EXPECT_EQ(atCorner->dueTick, 1000 + 2200);
    EXPECT_FALSE(atCorner->stationary);
    EXPECT_GT(gf_distanceNm(corner.lat, corner.lon, aircraft.samples.back().latitude,
                            aircraft.samples.back().longitude) *
                  1852.0,
              200.0);
}

TEST_F(RecordedTaxiTest, AnAircraftThatStoodStartsFromItsStop) {
    // The same taxi standing for half a minute from 30 s, then starting
    // off at 1 m/s2: the repeats were a real stop, and it is kept.
    LiveAircraft& aircraft = taxiing(13.6);
    for (int t = 1; t <= 80; ++t) {
        const double moving = t - 62.0;
        gf_matchTrafficItem(
            report(t <= 30 ? 7.0 * t : 210.0 + (moving > 0 ? 0.5 * moving * moving : 0.0), t));
    }
    EXPECT_TRUE(std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                            [](const TrafficSample& s) { return s.stationary; }));
    EXPECT_GT(along(aircraft.samples.back()), 300.0);
}

TEST_F(RecordedTaxiTest, PositionGlitchesOffTheTaxiwayAreNotFlownTo) {
    // 5 m/s north; from 10 s to 18 s the positions are 4 km off to the west,
    // then back on the track.
    LiveAircraft& aircraft = taxiing(10.0);
    for (int t = 2; t <= 40; t += 2) {
        const bool glitch = t >= 10 && t <= 18;
        LiveTrafficRecord record = report(5.0 * t, t);
        if (glitch) {
            const LatLon off = test::offset(record.lat, record.lon, 270.0, 4000.0);
            record.lat = off.lat;
            record.lon = off.lon;
        }
        gf_matchTrafficItem(record);
    }
    EXPECT_GE(aircraft.samples.size(), 5u);
    for (const TrafficSample& sample : aircraft.samples)
        EXPECT_LT(std::fabs(sample.longitude - 4.0), 0.0001);
    // Reports less than 20 m on are not flown to one by one.
    EXPECT_NEAR(along(aircraft.samples.back()), 190.0, 10.5);
}

TEST_F(RecordedTaxiTest, ACruiseAltitudeInTheMiddleOfATaxiStaysOnTheGround) {
    // A report at 36000 ft without a speed, 20 m on from the last one in
    // four seconds: no aircraft leaves the ground at 10 kt.
    LiveAircraft& aircraft = taxiing(10.0);
    gf_matchTrafficItem(report(20.5, 4, 0.0, -1.0, 36000.0));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_FALSE(aircraft.samples.back().airborne);
    EXPECT_EQ(aircraft.samples.back().altitude, 0.0);
}

TEST_F(RecordedTaxiTest, AirborneReportsAfterGroundOnesAreBelievedWhenTheAircraftCanFly) {
    // After the last report on the ground: a helicopter climbing from 150 to
    // 1,200 ft at 35 kt (a report every 2 s, 36 m apart); an aeroplane
    // reported airborne 2 nm on, 300 s later (24 kt on average, it took off
    // in between); a cruise altitude 20 m on after 4 s (a glitch).
    struct Case {
        const char* name;
        const char* type;
        int reports;
        double seconds;    // between reports
        double metres;     // between reports
        double firstFeet;  // altitude of the first, rising by 150 ft a report
        double speedField; // -1: none
        int airborne;      // samples that stay airborne
    };
    const Case cases[] = {
        {"helicopter climbing at 35 kt", "EC35", 8, 2.0, 36.0, 150.0, 35.0, 8},
        {"aeroplane 2 nm on after 300 s", "B738", 1, 300.0, 3704.0, 3000.0, -1.0, 1},
        {"cruise altitude in a taxi", "B738", 1, 4.0, 20.5, 36000.0, -1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetTrafficRun(500);
        LiveAircraft& aircraft = taxiing(10.0, false, c.type);
        for (int i = 1; i <= c.reports; ++i)
            gf_matchTrafficItem(
                report(c.metres * i, c.seconds * i, 0.0, c.speedField, c.firstFeet + 150.0 * (i - 1)));
        ASSERT_EQ(aircraft.samples.size(), static_cast<std::size_t>(c.reports) + 1);
        EXPECT_EQ(std::count_if(aircraft.samples.begin(), aircraft.samples.end(),
                                [](const TrafficSample& s) { return s.airborne; }),
                  c.airborne);
    }
}

TEST_F(RecordedTaxiTest, ACruiseAltitudeAfterRepeatsOfATaxiPositionStaysOnTheGround) {
    // The recorded pattern: taxiing at 15 kt, the feed repeating a position
    // 18 m on for 14 s, then one report at 36050 ft flagged airborne with
    // the landing's 140 kt kept in its speed, at the same position a second
    // after the last repeat. The last report taken is 15 s old, but the
    // aircraft was reported there a second before.
    LiveAircraft& aircraft = taxiing(15.0);
    for (int t = 2; t <= 8; t += 2)
        gf_matchTrafficItem(report(7.7 * t, t, 0.0, 140.0));
    for (int t = 9; t <= 22; ++t)
        gf_matchTrafficItem(report(80.0, t, 0.0, 140.0));
    gf_matchTrafficItem(report(80.0, 23, 0.0, 140.0, 36050.0));
    EXPECT_FALSE(std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                             [](const TrafficSample& s) { return s.airborne; }));
    EXPECT_FALSE(aircraft.takeOffRoll);
}

TEST_F(RecordedTaxiTest, AGlitchAfterARealStopIsNotFlownTo) {
    // Taxiing at 10 kt, then holding for two minutes (the feed repeats the
    // position each second), then one position 4 km off: no aircraft that
    // stood gets there in a second, and none that rolled on at its taxi
    // speed in two minutes. The stop stays, and the aircraft starts from it
    // when the reports move on.
    LiveAircraft& aircraft = taxiing(10.0);
    for (int t = 1; t <= 120; ++t)
        gf_matchTrafficItem(report(5.0 * std::min(t, 10), t));
    const std::size_t queued = aircraft.samples.size();
    const TrafficSample stop = aircraft.samples.back();
    LiveTrafficRecord glitch = report(50.0, 121);
    const LatLon off = test::offset(glitch.lat, glitch.lon, 270.0, 4000.0);
    glitch.lat = off.lat;
    glitch.lon = off.lon;
    gf_matchTrafficItem(glitch);
    ASSERT_EQ(aircraft.samples.size(), queued);
    EXPECT_EQ(aircraft.samples.back().dueTick, stop.dueTick);
    for (const TrafficSample& sample : aircraft.samples)
        EXPECT_LT(std::fabs(sample.longitude - 4.0), 0.0001);
    EXPECT_TRUE(std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                            [](const TrafficSample& s) { return s.stationary; }));
}

TEST_F(RecordedTaxiTest, GroundReportsAreTakenWhileInventedSamplesFlyTheAircraftOn) {
    // Off the ground on invented samples, heading north; the reports show it
    // on the runway behind: a landing, not a stale report.
    LiveAircraft& aircraft = taxiing(140.0);
    aircraft.onGround = false;
    aircraft.extrapolation = 5;
    aircraft.position.heading = 0.0;
    aircraft.samples.back().latitude = 52.01;
    aircraft.lastReportSpeed = 140.0;
    LiveTrafficRecord record = report(-150.0, 2, 0.0, 130.0);
    record.lat = 52.0 + 140.0 * kMetre;
    gf_matchTrafficItem(record);
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.extrapolation, 0);
}

class StandArrivalTest : public RecordedTaxiTest {
protected:
    LiveAircraft& parked() {
        lf_appendStand("A12", {}, StandPosition{52.0, 4.0, 0.0}, 30.0, false, false, false);
        {
            std::lock_guard lock(g_standsMutex);
            gf_numberStands(g_stands);
        }
        g_stands[0].occupied = 1;
        LiveAircraft& aircraft = taxiing(0.0, true);
        aircraft.phase = PHASE_PARKED;
        aircraft.previousPhase = PHASE_TAXI_TO_STAND;
        aircraft.standId = 1;
        aircraft.parkedLatitude = 52.0;
        aircraft.parkedLongitude = 4.0;
        gf_resetStandDistances(aircraft);
        return aircraft;
    }
};

TEST_F(StandArrivalTest, ReportsAtTheStandAreNotFlownToUntilTheAircraftMovesAway) {
    LiveAircraft& aircraft = parked();
    aircraft.previousPhase = PHASE_AIRBORNE;
    const double wingspan = 2.0 * aircraft.halfWingspanNm * 1852.0; // metres
    lf_appendSample(aircraft, sampleAt(52.0 + 5 * kMetre, 4.0, 1300));
    EXPECT_TRUE(aircraft.standApproach);
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_NEAR(aircraft.firstStandDistance * 1852.0, 5.0, 0.01);
    // Each 4 m farther counts; only more than half a wingspan away leaves.
    lf_appendSample(aircraft, sampleAt(52.0 + 9 * kMetre, 4.0, 1600));
    EXPECT_EQ(aircraft.standArrivalCount, 1u);
    EXPECT_EQ(aircraft.samples.size(), 1u);
    lf_appendSample(aircraft, sampleAt(52.0 + (6 + 0.55 * wingspan) * kMetre, 4.0, 1900, 0.0, 3));
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_FALSE(aircraft.samples.back().stationary);
    EXPECT_TRUE(aircraft.movedWhileParked);
    EXPECT_EQ(g_stands[0].occupied, 0);
    EXPECT_EQ(aircraft.phase, PHASE_PARKED);
}

TEST_F(StandArrivalTest, AParkedAircraftIsNotPushedBackByItsHoppingPositions) {
    // At its stand, with the recorded hops: a hop beyond half a wingspan
    // would start a push-back, one beyond 200 m would remove it.
    LiveAircraft& aircraft = parked();
    lf_feedHoppingStand();
    EXPECT_EQ(aircraft.state, AI_IN_SIM);
    EXPECT_EQ(aircraft.phase, PHASE_PARKED);
    EXPECT_FALSE(aircraft.movedWhileParked);
    EXPECT_LT(lf_farthestFromStand(aircraft), 25.0);
}

TEST_F(StandArrivalTest, FarFromItsStandTheAircraftIsRemoved) {
    LiveAircraft& aircraft = parked();
    lf_appendSample(aircraft, sampleAt(52.0 + 250 * kMetre, 4.0, 1300, 0.0, 10));
    EXPECT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.state, AI_REMOVING);
    EXPECT_EQ(g_stands[0].occupied, 0);
}

TEST_F(StandArrivalTest, TaxiingToAStandAndPassingItReturnsToTaxiing) {
    LiveAircraft& aircraft = parked();
    aircraft.phase = PHASE_TAXI_TO_STAND;
    aircraft.previousPhase = PHASE_TAXI;
    lf_appendSample(aircraft, sampleAt(52.0 + 120 * kMetre, 4.0, 1300, 0.0, 10));
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_EQ(aircraft.previousPhase, PHASE_TAXI_TO_STAND);
}

} // namespace

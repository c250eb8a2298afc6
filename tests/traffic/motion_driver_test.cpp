/*
 * Runs the motion tick on made-up sample queues and checks the steps it sets, the samples it
 * invents when a queue runs dry, the removals it asks for and the positions it hands to the link.
 * Many tests put an aircraft in the simulator with samples due around the present tick, run ticks
 * and look it up again by object id; others call the timing helpers directly, without a tick. The
 * aircraft, queues and settings are global, so tests that loop over cases reset the run where a
 * case needs a fresh start. Due times count in ticks, 100 to the second.
 */
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/user_aircraft.h"
#include "support/test_folders.h"
#include "traffic/motion/ground_paths.h"
#include "traffic/motion/motion.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using test::kDegrees;

using test::kLat;
using test::kLon;

class MotionDriverTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        test::resetMotionRun();
        // The user aircraft 10 nm north, well inside the range of 50 nm.
        UserState user;
        // A minute of latitude is one nautical mile, so nm divided by 60 gives degrees. With the
        // longitude kept equal, the distance is purely north to south.
        user.latitude = kLat + 10.0 / 60.0;
        user.longitude = kLon;
        g_userState.store(user);
    }
    std::int32_t now() const { return gf_tickNow(); }
};

// An airliner at 5000 ft flying east at the speed, its only sample due now.
LiveAircraft& lf_airborneAlone(double speed, const std::string& type = "B738") {
    // With its one sample due now the queue runs dry on the first tick, so the driver has to
    // invent a sample or remove the aircraft at once. Callers keep the object id rather than the
    // reference, because the sweep of marked records moves the later ones forward.
    TrafficSample sample = test::sampleAt(kLat, kLon, gf_tickNow(), 5000.0, speed);
    sample.tas = speed;
    LiveAircraft& aircraft = test::aircraftInSim(type, {sample});
    // The position holds its angles in radians, while the track of a sample is in degrees.
    aircraft.position.heading = 90.0 * kDegrees;
    return aircraft;
}

// Runs until the aircraft leaves state 2; the ground speeds of the samples
// appended at the end of its queue, and the ticks that took.
std::vector<double> lf_runUntilRemoved(std::uint32_t objectId, std::int32_t maxTicks, std::int32_t& ticks) {
    std::vector<double> speeds;
    const TrafficSample* last = nullptr;
    std::size_t lastSize = 0;
    // When the aircraft leaves the simulator, ticks is the number of the tick that did it; when it
    // never does, ticks ends at maxTicks + 1.
    for (ticks = 1; ticks <= maxTicks; ++ticks) {
        // The tick comes before the look: the aircraft's own sample is due at once, so the first
        // end of queue seen here is already an invented one and the starting speed is not
        // recorded.
        test::runTicks(1);
        LiveAircraft* aircraft = gf_findLiveByObjectId(objectId);
        if (aircraft == nullptr || aircraft->state != AI_IN_SIM)
            break;
        // A new sample at the end: the queue grew, or its end moved on.
        if (&aircraft->samples.back() != last || aircraft->samples.size() != lastSize) {
            speeds.push_back(aircraft->samples.back().groundSpeed);
            // The pointer is compared and never followed, since the sample it points to may be
            // gone by the next tick. The size is kept beside it in case a new sample lands at the
            // same address.
            last = &aircraft->samples.back();
            lastSize = aircraft->samples.size();
        }
    }
    return speeds;
}

TEST_F(MotionDriverTest, ReportsStoppingInTheAirGiveEightSlowerSamplesThenRemoval) {
    // From 200 kt the invented speeds fall 190, 180.5 and so on to about 132.7 after eight steps.
    // From 1 kt they stay at 1, the floor.
    const double speeds[] = {200.0, 1.0};
    for (const double speed : speeds) {
        SCOPED_TRACE(speed);
        test::resetMotionRun();
        const std::uint32_t objectId = lf_airborneAlone(speed).objectId;
        std::int32_t ticks = 0;
        // The limit of 8000 ticks leaves room for ten legs of 8 s, so a ninth or tenth sample
        // would show up in the count.
        const auto invented = lf_runUntilRemoved(objectId, 10 * 800, ticks);
        ASSERT_EQ(invented.size(), 8u);
        double expected = speed;
        for (const double inventedSpeed : invented) {
            expected = std::max(expected * 0.95, 1.0);
            EXPECT_NEAR(inventedSpeed, expected, 1e-9);
        }
        // Eight legs of about 8 s each (each flown at the mean of two speeds).
        EXPECT_GT(ticks, 8 * 750);
        // At 1 kt both speeds of a leg are equal and it can take the full 800 ticks; the extra
        // tick is for the removal after the last leg.
        EXPECT_LE(ticks, 8 * 800 + 1);
        // Removal is a request here: the record stays in the list with its new state, and the
        // object id waits in the removal queue.
        const LiveAircraft* aircraft = gf_findLiveByObjectId(objectId);
        ASSERT_NE(aircraft, nullptr);
        EXPECT_EQ(aircraft->state, AI_REMOVING);
        ASSERT_EQ(g_removalQueue.size(), 1u);
        EXPECT_EQ(g_removalQueue.front(), objectId);
    }
}

TEST_F(MotionDriverTest, AirborneAircraftNearTheRangeEdgeOrWithTheAirportRangeIsRemovedAtOnce) {
    struct Case {
        const char* name;
        double userDistanceNm;
        bool airportRange;
        bool removed;
    };
    // The two distances straddle a limit a little inside the 50 nm range: 0.6 nm short of it the
    // aircraft flies on, 0.4 nm short it goes. With the airport range on, even 5 nm does not keep
    // it.
    const Case cases[] = {
        {"inside", 49.4, false, false},
        {"edge", 49.6, false, true},
        {"airport range", 5.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        g_autoRangeAtAirport.store(c.airportRange);
        UserState user;
        user.latitude = kLat + c.userDistanceNm / 60.0;
        user.longitude = kLon;
        g_userState.store(user);
        const std::uint32_t objectId = lf_airborneAlone(250.0).objectId;
        // One tick is enough, because the queue is dry and the driver must choose between
        // inventing a sample and removing.
        test::runTicks(1);
        EXPECT_EQ(gf_findLiveByObjectId(objectId)->state == AI_REMOVING, c.removed);
    }
}

TEST_F(MotionDriverTest, HiddenCategoryIsRemovedAsSoonAsItsQueueRunsDry) {
    // The C172 falls in the category switched off here, so it gets none of the eight invented
    // samples that an airliner in the same position gets.
    LIGHT_AIRCRAFT.store(false);
    const std::uint32_t objectId = lf_airborneAlone(100.0, "C172").objectId;
    test::runTicks(1);
    EXPECT_EQ(gf_findLiveByObjectId(objectId)->state, AI_REMOVING);
}

TEST_F(MotionDriverTest, ParkedAircraftThatStopsReportingWaitsSevenDaysAndFreesItsStand) {
    Stand& stand = test::addStand("A1", kLat, kLon, 90.0, 40.0);
    stand.occupied = 1;
    TrafficSample sample = test::sampleAt(kLat, kLon, now());
    sample.stationary = true;
    LiveAircraft& aircraft = test::aircraftInSim("B738", {sample});
    aircraft.phase = PHASE_PARKED;
    aircraft.standId = stand.number;
    aircraft.standApproach = true;
    const std::uint32_t objectId = aircraft.objectId;
    // Ten ticks rather than one show that the wait is added once: extrapolation is still 1 and the
    // due tick has moved by a single period.
    test::runTicks(10);
    const LiveAircraft* parked = gf_findLiveByObjectId(objectId);
    EXPECT_EQ(parked->state, AI_IN_SIM);
    ASSERT_EQ(parked->samples.size(), 1u);
    EXPECT_TRUE(parked->samples.front().stationary);
    // Seven days are 7 * 24 * 3600 s * 100 ticks = 60480000, counted from the old due tick of the
    // sample and not from the tick that extended it.
    EXPECT_EQ(parked->samples.front().dueTick, sample.dueTick + 60480000);
    EXPECT_EQ(parked->extrapolation, 1);
    EXPECT_FALSE(parked->standApproach);
    // The stand is given free although the aircraft is still in the simulator, so others can be
    // sent to it during the long wait.
    EXPECT_EQ(g_stands[0].occupied, 0);
}

TEST_F(MotionDriverTest, SecondSampleAtTheSamePlaceStandsStill) {
    const TrafficSample first = test::sampleAt(kLat, kLon, now(), 0.0, 10.0);
    const TrafficSample same = test::sampleAt(kLat, kLon, now() + 300, 0.0, 10.0);
    const TrafficSample later = test::sampleAt(kLat + 0.001, kLon, now() + 600, 0.0, 10.0);
    LiveAircraft& aircraft = test::aircraftInSim("B738", {first, same, later});
    const std::uint32_t objectId = aircraft.objectId;
    // The first sample is due and leaves the queue, so the leg now runs to the sample at the same
    // place. That one is marked stationary and the airspeed becomes 0, although both samples
    // report 10 kt.
    test::runTicks(1);
    const LiveAircraft* standing = gf_findLiveByObjectId(objectId);
    ASSERT_EQ(standing->samples.size(), 2u);
    EXPECT_TRUE(standing->samples.front().stationary);
    EXPECT_EQ(standing->latitudeStep, 0.0);
    EXPECT_EQ(standing->longitudeStep, 0.0);
    EXPECT_EQ(standing->position.airspeed, 0.0);
    EXPECT_EQ(standing->position.latitude, kLat);
}

TEST_F(MotionDriverTest, NextSampleDueInThePastIsReachedInTwentyFiveTicks) {
    const TrafficSample first = test::sampleAt(kLat, kLon, now(), 3000.0, 200.0);
    const TrafficSample next = test::sampleAt(kLat + 0.01, kLon, now() - 5000, 3000.0, 200.0);
    LiveAircraft& aircraft = test::aircraftInSim("B738", {first, next});
    const std::uint32_t objectId = aircraft.objectId;
    // Kept before the run, because the expectation is about the tick in which the leg began.
    const std::int32_t start = now();
    test::runTicks(1);
    const LiveAircraft* moving = gf_findLiveByObjectId(objectId);
    EXPECT_EQ(moving->samples.front().dueTick, start);
    // The due tick is raised from 5000 ticks ago to the present one, but the step still spreads
    // the 0.01 degrees over 25 ticks. Without that minimum the aircraft would jump to the sample.
    EXPECT_NEAR(moving->latitudeStep, 0.01 / 25.0, 1e-12);
}

TEST_F(MotionDriverTest, NextDueStaysWithinTheMarginsAndMakesUpAQuarterOfTheLeg) {
    struct Case {
        const char* name;
        std::int32_t reported; // ticks from now
        // Ticks the leg takes at its own speed, given to the function rather than worked out from
        // the positions.
        std::int32_t travel;
        std::int32_t extrapolation;
        std::int32_t expected;
    };
    // Both margins are 1000 here. The travel time is first held within reported - 1000 and
    // reported + 1000, then moved towards the reported time by a quarter of the travel time, but
    // not past it. Travel 3000 against 1000 reported: held to 2000, less 750, gives 1250. Travel
    // 500 against 3000: raised to 2000, plus 125, gives 2125. Travel 1200 against 1000 would fall
    // to 900 and stops at 1000.
    const Case cases[] = {
        {"on time", 1000, 1000, 0, 1000},
        {"late within the delay, made up", 1000, 1200, 0, 1000},
        {"late within the delay, a quarter made up", 1000, 1400, 0, 1050},
        {"later than the delay", 1000, 3000, 0, 1250},
        {"earlier than the advance", 3000, 500, 0, 2125},
        {"earlier within the advance", 1500, 600, 0, 750},
        {"invented samples keep their travel time", 1000, 3000, 5, 3000},
        {"never before now", -3000, 25, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        // Both samples lie at the same place, which does not matter as the travel time is passed
        // in.
        LiveAircraft& aircraft = test::aircraftInSim(
            "B738", {test::sampleAt(kLat, kLon, now()), test::sampleAt(kLat, kLon, now() + c.reported)});
        aircraft.extrapolation = c.extrapolation;
        lf_setNextDue(aircraft, c.travel);
        EXPECT_EQ(aircraft.samples[1].dueTick, now() + c.expected);
    }
}

// A ground leg 100 m long whose speed gives 1400 ticks: to a sample whose
// speed the positions gave, the reported time is kept (a start from a stop,
// a leg after positions that stalled); late, it is made up at no more than
// twice the speed and 30 kt.
TEST_F(MotionDriverTest, GroundLegsToSamplesTimedByThePositionsKeepTheReportedTime) {
    struct Case {
        const char* name;
        bool speedFromPositions;
        std::int32_t reported; // ticks from now
        std::int32_t expected;
    };
    // The limit for a late aircraft is the sum of both parts, 2 * 13.9 + 30 = 57.8 kt, at which
    // 100 m take 336 ticks. A quarter of that, 84, is made up, which leaves 252.
    const Case cases[] = {
        {"reported speed: its travel time, a quarter made up", false, 1000, 1050},
        {"positions, on time", true, 1000, 1000},
        {"positions, the aircraft early", true, 2000, 2000},
        // Twice 13.9 kt and 30 kt: 100 m take 336 ticks, a quarter less.
        {"positions, the aircraft late", true, 100, 252},
    };
    // Metres to nm, times 360000 ticks per hour, divided by ticks gives knots: 13.9 kt covers the
    // 100 m in 1400 ticks.
    const double speed = 100.0 / 1852.0 * 360000.0 / 1400.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::resetMotionRun();
        const LatLon east = test::offset(kLat, kLon, 90.0, 100.0);
        TrafficSample next = test::sampleAt(east.lat, east.lon, now() + c.reported, 0.0, speed);
        next.speedFromPositions = c.speedFromPositions;
        LiveAircraft& aircraft =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, now(), 0.0, speed), next});
        // Unlike lf_setNextDue this works out the travel time itself, from the positions and
        // speeds of the two samples.
        lf_groundTiming(aircraft);
        EXPECT_EQ(aircraft.samples[1].dueTick, now() + c.expected);
    }
}

TEST_F(MotionDriverTest, MarginsDecayByAHundredTicksDownToAThousand) {
    LiveAircraft& aircraft = test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, now())});
    // Taking 100 from 1050 would give 950, so it stops at 1000, and a margin already at 1000 stays
    // there.
    const std::int32_t table[][2] = {{3000, 2900}, {1050, 1000}, {1000, 1000}, {5000, 4900}};
    for (const auto& row : table) {
        aircraft.maxAdvance = row[0];
        aircraft.maxDelay = row[0];
        lf_decayMargins(aircraft);
        EXPECT_EQ(aircraft.maxAdvance, row[1]);
        EXPECT_EQ(aircraft.maxDelay, row[1]);
    }
}

TEST_F(MotionDriverTest, LegSpeedIsTheMeanOrWhatDistanceAndTimeImply) {
    LiveAircraft& aircraft =
        test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, 1000, 0.0, 10.0),
                                     test::sampleAt(kLat + 1.0 / 60.0, kLon, 1000 + 36000)});
    // The second sample has no speed, so the mean of 10 and 0 is taken. The 36000 ticks of the leg
    // play no part while that mean is above zero.
    EXPECT_DOUBLE_EQ(lf_legSpeed(aircraft), 5.0);
    aircraft.samples[0].groundSpeed = 0.0;
    // One nm in 360 s: 10 kt.
    EXPECT_NEAR(lf_legSpeed(aircraft), 10.0, 0.01);
    aircraft.samples[1].latitude = kLat;
    // With no distance left the implied speed would be 0; the floor of 1 kt takes its place.
    EXPECT_DOUBLE_EQ(lf_legSpeed(aircraft), 1.0);
}

TEST_F(MotionDriverTest, PositionsAreHandedOverBySwappingTheBuffers) {
    const std::uint32_t objectId = lf_airborneAlone(200.0).objectId;
    test::runTicks(1);
    // After the tick the buffer it filled has become the one to send, and the other, empty, is
    // ready for the next tick.
    ASSERT_EQ(g_sendPositions->size(), 1u);
    EXPECT_EQ((*g_sendPositions)[0].objectId, objectId);
    EXPECT_TRUE(g_fillPositions->empty());
}

// An aircraft in the air between two samples: the tick moves it but sends
// no control event (which would wait for the link's lock itself).
LiveAircraft& lf_cruising() {
    return test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, gf_tickNow() + 1000, 5000.0, 200.0)});
}

TEST_F(MotionDriverTest, BusyLinkAtLowFrameRateDropsTheTicksPositions) {
    lf_cruising();
    // The pointer itself is compared later: a swap would change it, even if both buffers were
    // empty.
    std::vector<PositionUpdate>* const sendBefore = g_sendPositions;
    g_frameRate.store(30.0f);
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    // The lock is held by a second thread, as the link would hold it, until the test says
    // otherwise.
    std::thread link([&] {
        std::lock_guard lock(g_simConnectMutex);
        locked = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The tick must not start before the lock is really taken, or it would find the link free.
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This has to return while the lock is still held. If the tick waited for it, the test would
    // hang, because release is set only afterwards.
    test::runTicks(1);
    EXPECT_TRUE(g_fillPositions->empty());
    EXPECT_EQ(g_sendPositions, sendBefore);
    // The thread loops until it sees release, so setting it must come before the join.
    release = true;
    link.join();
}

TEST_F(MotionDriverTest, BusyLinkAtHighFrameRateIsWaitedFor) {
    const std::uint32_t objectId = lf_cruising().objectId;
    g_frameRate.store(60.0f);
    std::atomic<bool> locked{false};
    std::thread link([&] {
        std::lock_guard lock(g_simConnectMutex);
        locked = true;
        // The thread lets go by itself after 50 ms, because the test's own thread is blocked
        // inside the tick and could not tell it to.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    test::runTicks(1);
    link.join();
    ASSERT_EQ(g_sendPositions->size(), 1u);
    EXPECT_EQ((*g_sendPositions)[0].objectId, objectId);
}

TEST_F(MotionDriverTest, MarkedRecordsAreSweptKeepingTheOrderOfTheOthers) {
    for (const char* callsign : {"A1", "B2", "C3", "D4"}) {
        LiveAircraft& aircraft =
            test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, now() + 1000)}, callsign);
        aircraft.state = AI_REMOVING;
    }
    // The marked records are not neighbours, so a sweep that filled gaps from the end of the list
    // would put D4 before B2 and fail.
    g_liveAircraft[0].eraseMark = 1;
    g_liveAircraft[2].eraseMark = 1;
    test::runTicks(1);
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].callsign, "B2");
    EXPECT_EQ(g_liveAircraft[1].callsign, "D4");
}

TEST_F(MotionDriverTest, LiveryChangeHoldsTheAircraftWhereItIs) {
    LiveAircraft& moving = test::aircraftInSim("B738", {test::sampleAt(kLat, kLon, now() + 100, 0.0, 15.0),
                                                        test::sampleAt(kLat + 0.01, kLon, now() + 900)});
    // The aircraft is set a little south of its first sample, so the hold can be seen to use the
    // aircraft's position and not the sample's.
    moving.position.latitude = kLat - 0.001;
    moving.position.bank = 0.02;
    gf_holdPositionForLiveryChange(moving);
    EXPECT_EQ(moving.state, AI_LIVERY_CHANGE);
    // The hold goes in front of the two samples that were there, due on the next tick, so the
    // aircraft has its route to follow afterwards.
    ASSERT_EQ(moving.samples.size(), 3u);
    const TrafficSample& hold = moving.samples.front();
    EXPECT_EQ(hold.latitude, kLat - 0.001);
    EXPECT_EQ(hold.dueTick, now() + 1);
    EXPECT_DOUBLE_EQ(hold.roll, 0.02);
    EXPECT_TRUE(hold.rollValid);
    EXPECT_FALSE(hold.stationary);

    Stand& stand = test::addStand("B7", kLat, kLon, 180.0, 40.0);
    LiveAircraft& parked =
        test::aircraftInSim("B738",
                            {test::sampleAt(kLat, kLon, now()), test::sampleAt(kLat, kLon, now() + 100),
                             test::sampleAt(kLat, kLon, now() + 200)},
                            "KLM9");
    parked.phase = PHASE_PARKED;
    parked.standId = stand.number;
    parked.position.heading = 180.0 * kDegrees;
    gf_holdPositionForLiveryChange(parked);
    // For a parked aircraft the old samples are not kept as they were: three become two, and the
    // first is stationary with the aircraft's heading turned into degrees.
    ASSERT_EQ(parked.samples.size(), 2u);
    EXPECT_TRUE(parked.samples.front().stationary);
    EXPECT_NEAR(parked.samples.front().track, 180.0, 1e-9);
    // The stand name is padded to eight characters, and the logged size is the one from before the
    // queue was shortened.
    EXPECT_NE(test::logText().find("B7      : KLM9 "), std::string::npos);
    EXPECT_NE(test::logText().find("livery change stream.size: 3 !"), std::string::npos);
}

TEST_F(MotionDriverTest, InitialBearingRunsClockwiseFromNorth) {
    const LatLon from{kLat, kLon};
    EXPECT_NEAR(gf_initialBearing(from, LatLon{kLat + 0.1, kLon}), 0.0, 1e-9);
    // A great circle to a point on the same latitude starts slightly towards the pole, by 0.05
    // degrees times the sine of the latitude here, hence the wider tolerance for east and west.
    EXPECT_NEAR(gf_initialBearing(from, LatLon{kLat, kLon + 0.1}) / kDegrees, 90.0, 0.1);
    EXPECT_NEAR(gf_initialBearing(from, LatLon{kLat - 0.1, kLon}) / kDegrees, 180.0, 1e-9);
    EXPECT_NEAR(gf_initialBearing(from, LatLon{kLat, kLon - 0.1}) / kDegrees, 270.0, 0.1);
}

// The wrap takes a shortcut for angles within a turn of its range; it must
// give the very bits the plain fmod wrap gives, on the edges too.
TEST(AngleWrapTest, WrapTwoPiEqualsTheFmodWrapBitForBit) {
    const auto reference = [](double radians) {
        double wrapped = std::fmod(radians, g_twoPi);
        if (wrapped < 0.0)
            wrapped += g_twoPi;
        // A tiny negative angle such as -1e-300 plus a full turn rounds to exactly a full turn,
        // which is outside the range and becomes 0.
        return wrapped >= g_twoPi ? 0.0 : wrapped;
    };
    std::vector<double> angles = {0.0,
                                  -0.0,
                                  1e-300,
                                  -1e-300,
                                  g_pi,
                                  std::nextafter(g_twoPi, 0.0),
                                  g_twoPi,
                                  std::nextafter(g_twoPi, 10.0),
                                  std::nextafter(2.0 * g_twoPi, 0.0),
                                  2.0 * g_twoPi,
                                  -g_twoPi,
                                  std::nextafter(-g_twoPi, 0.0),
                                  -3.0 * g_pi,
                                  1e6,
                                  -1e6};
    // The step is 0.27 degrees, so 4000 of them cover three full turns on either side of zero.
    for (int i = -4000; i <= 4000; ++i)
        angles.push_back(i * 0.00471238898038469);
    for (const double angle : angles) {
        const double got = gf_wrapTwoPi(angle);
        const double want = reference(angle);
        // Comparing bits tells -0.0 from 0.0, which a comparison of the doubles would call equal.
        // The plain wrap keeps -0.0 as it is.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << angle;
    }
    // NaN is checked apart from the others, since its bits are not fixed and being NaN is what
    // counts.
    EXPECT_TRUE(std::isnan(gf_wrapTwoPi(std::nan(""))));
}

} // namespace

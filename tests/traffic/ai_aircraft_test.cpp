/*
 * Builds aircraft records step by step and checks what each step fills in. A descriptor gives a
 * base with the values of its category, gf_setLivePerformance adds the moving performance to that
 * base, and parked and live records are then made from it. The later tests check that a copied
 * live record has its own sample queue and that a sample keeps the fields of the report it came
 * from. The fixture sets up the traffic data base before each test and clears it afterwards, so no
 * test relies on data left by another.
 */
#include "core/data_base.h"
#include "core/numeric.h"
#include "traffic/ai_aircraft.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

constexpr double kRadiansPerDegree = g_radiansPerDegree;

class AiAircraftTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTrafficDataBase(); }
    void TearDown() override { gf_clearDataBase(); }
};

// Accepts just the two ends of the variation, not the values between them. For a table value of -9
// and a fraction of 0.025 these are -9.225 and -8.775, while -9 itself fails. The small tolerance
// absorbs the rounding of the way from degrees to radians and back.
bool lf_isVaried(double value, double table, double fraction) {
    return std::fabs(value - table * (1.0 + fraction)) < 1e-9 ||
           std::fabs(value - table * (1.0 - fraction)) < 1e-9;
}

// Expected values of one type, filled by position, so the order of the fields must match the rows
// below. Both pitches are the table values before the random variation, and negative means nose
// up. The turn rate is in degrees here although the record holds radians.
struct CategoryRow {
    const char* type;
    std::uint32_t category;
    double rotation; // degrees
    double climb;    // degrees
    std::uint32_t flare, touchdown, rotationTicks, climbTicks;
    double turnRate, climbStep, taxiSpeed;
};

TEST_F(AiAircraftTest, BaseTakesCategoryValuesOfItsType) {
    // One type for each category from 0 to 5, so every category is looked up once.
    const CategoryRow rows[] = {
        {"C172", 0, -9, -15, 250, 250, 100, 200, 0.15, 0.5, 5.0},
        {"GLF6", 1, -8, -18, 300, 300, 200, 250, 0.10, 0.75, 4.5},
        {"B738", 2, -6, -16.5, 400, 350, 200, 300, 0.07, 0.6, 4.0},
        {"B77W", 3, -5, -12.5, 450, 450, 250, 400, 0.05, 0.5, 3.0},
        {"F16", 4, -6, -20, 150, 150, 100, 200, 0.10, 1.0, 4.5},
        {"EC35", 5, -20, -30, 100, 100, 100, 100, 0.20, 0.75, 5.0},
    };
    for (const CategoryRow& row : rows) {
        SCOPED_TRACE(row.type);
        AircraftDescriptor descriptor;
        descriptor.type = row.type;
        descriptor.callsign = "KLM123";
        AircraftBase base(descriptor);
        EXPECT_EQ(base.callsign, "KLM123");
        EXPECT_EQ(base.category, row.category);
        // Compared with the same lookup by type, so this shows that the base takes the wingspan
        // over, not which wingspan a type has.
        EXPECT_DOUBLE_EQ(base.halfWingspanNm, gf_wingspanOf(row.type));
        // Varied by 2.5 % and 5 % with a random sign.
        EXPECT_PRED3(lf_isVaried, base.rotationPitch / kRadiansPerDegree, row.rotation, 0.025);
        EXPECT_PRED3(lf_isVaried, base.climbPitch / kRadiansPerDegree, row.climb, 0.05);
        EXPECT_EQ(base.flareTicks, row.flare);
        EXPECT_EQ(base.touchdownTicks, row.touchdown);
        EXPECT_EQ(base.rotationTicks, row.rotationTicks);
        EXPECT_EQ(base.climbPitchTicks, row.climbTicks);
        // Live values only through the live-record builder.
        EXPECT_EQ(base.baseGroundTurnRate, 0.0);
        // Fills the live values into the existing base, so the check for zero has to come before
        // this call. The values set here carry no random variation and are compared directly with
        // the table.
        gf_setLivePerformance(base);
        EXPECT_DOUBLE_EQ(base.baseGroundTurnRate, row.turnRate * kRadiansPerDegree);
        EXPECT_DOUBLE_EQ(base.currentGroundTurnRate, base.baseGroundTurnRate);
        EXPECT_DOUBLE_EQ(base.maxClimbStepFt, row.climbStep);
        EXPECT_DOUBLE_EQ(base.taxiSpeedKt, row.taxiSpeed);
    }
}

TEST_F(AiAircraftTest, CategoryOutsideTheTablesIsAnOutOfRangeError) {
    // 6 is the first number past the categories 0 to 5, and 99 lies far outside.
    for (std::uint32_t category : {6u, 99u}) {
        EXPECT_THROW(gf_rotationPitchDegrees(category), std::out_of_range);
        EXPECT_THROW(gf_taxiSpeed(category), std::out_of_range);
        // The text of the error is checked as well as its type, which needs a catch block of its
        // own.
        try {
            gf_flareTicks(category);
            FAIL() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
        }
    }
}

TEST_F(AiAircraftTest, NewRecordsStartInStateZero) {
    AircraftDescriptor descriptor;
    descriptor.type = "B738";
    AircraftBase base(descriptor);
    // Set after the base was built, so the parked record can only have this id by taking it from
    // the base.
    base.hexId = 0x4840D6;

    const AiAircraft parked(base, 7, 52.3, 4.76, 1.5, 1);
    EXPECT_EQ(parked.hexId, 0x4840D6u);
    EXPECT_EQ(parked.objectId, 0u);
    EXPECT_EQ(parked.standId, 7u);
    EXPECT_DOUBLE_EQ(parked.parkedLatitude, 52.3);
    EXPECT_DOUBLE_EQ(parked.parkedHeading, 1.5);
    EXPECT_EQ(parked.standCargo, 1);
    EXPECT_EQ(parked.state, AI_NOT_CREATED);
    // Step 5 is a throttle step that is remembered without sending an event, so the first other
    // step set on a new record counts as a change.
    EXPECT_EQ(parked.throttleStep, 5u);
    EXPECT_EQ(parked.flapsStep, 4u);
    EXPECT_EQ(parked.eraseMark, 0);

    const LiveAircraft live(test::sampleAt(52.3, 4.7, 500), base, 1700000000.5);
    EXPECT_EQ(live.state, AI_NOT_CREATED);
    EXPECT_EQ(live.standId, 0u);
    EXPECT_EQ(live.phase, PHASE_NEW);
    EXPECT_EQ(live.previousPhase, PHASE_NEW);
    EXPECT_EQ(live.maxAdvance, 1000);
    EXPECT_EQ(live.maxDelay, 1000);
    EXPECT_EQ(live.takeOffCountdown, 1);
    EXPECT_DOUBLE_EQ(live.heightAboveGround, 2500.0);
    EXPECT_DOUBLE_EQ(live.lastTime, 1700000000.5);
    // NaN equals nothing, not even itself, so an unset control point can only be recognised with
    // isnan.
    EXPECT_TRUE(std::isnan(live.curve.controlEast) && std::isnan(live.curve.controlNorth));
    // The first sample lies at latitude 52.3, yet the position is still zero: building the record
    // only queues the sample and does not place the aircraft.
    EXPECT_EQ(live.position.latitude, 0.0);
    ASSERT_EQ(live.samples.size(), 1u);
    EXPECT_EQ(live.samples.front().dueTick, 500);
}

TEST_F(AiAircraftTest, CopyOfLiveAircraftOwnsItsSamples) {
    AircraftDescriptor descriptor;
    descriptor.type = "B738";
    LiveAircraft original(test::sampleAt(52.0, 4.0, 100), AircraftBase(descriptor), 1.0);
    original.samples.push_back(test::sampleAt(52.1, 4.1, 200));
    original.samples.push_back(test::sampleAt(52.2, 4.2, 300));

    LiveAircraft copy(original);
    ASSERT_EQ(copy.samples.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(copy.samples[i].dueTick, original.samples[i].dueTick);
    // Changes one element and then the length of the copy; the original must show neither. The
    // element is changed first because pop_front moves it from index 1 to index 0.
    copy.samples[1].dueTick = 999;
    copy.samples.pop_front();
    EXPECT_EQ(original.samples.size(), 3u);
    EXPECT_EQ(original.samples[1].dueTick, 200);
}

TEST_F(AiAircraftTest, SampleOfRecordKeepsPositionPart) {
    LiveTrafficRecord record = test::liveRecord(0x4840D6, "KLM1", "B738", 52.1, 4.2, 3000.0, 210.0, 5.0);
    record.roll = -0.1;
    record.rollValid = true;
    record.track = 270.0;
    record.verticalRate = -800.0;
    // Differs from the ground speed of 210, so a mix-up of the two speeds would show.
    record.tas = 230.0;
    record.dueTick = 4321;
    const TrafficSample sample = gf_sampleOf(record);
    EXPECT_DOUBLE_EQ(sample.latitude, 52.1);
    EXPECT_DOUBLE_EQ(sample.longitude, 4.2);
    EXPECT_DOUBLE_EQ(sample.roll, -0.1);
    EXPECT_TRUE(sample.rollValid);
    EXPECT_DOUBLE_EQ(sample.altitude, 3000.0);
    EXPECT_DOUBLE_EQ(sample.groundSpeed, 210.0);
    EXPECT_DOUBLE_EQ(sample.track, 270.0);
    EXPECT_DOUBLE_EQ(sample.verticalRate, -800.0);
    EXPECT_DOUBLE_EQ(sample.tas, 230.0);
    EXPECT_EQ(sample.dueTick, 4321);
    EXPECT_TRUE(sample.airborne);
}

} // namespace

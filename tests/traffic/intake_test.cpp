/*
 * Follows live traffic records from the client's batch to the samples of an aircraft. A regular
 * batch is stamped with due ticks and put in g_pendingLiveItems for the main loop, while buffered
 * slices are kept aside until gf_matchBufferedSlices works through them. The later tests skip the
 * batch and give single records to gf_matchTrafficItem, which makes an aircraft, adds a sample to
 * one, or refuses the record. The tests share global state such as the tick, the settings, the
 * aircraft list and the removal queue, so loops over cases reset what they depend on.
 */
#include "core/settings.h"
#include "traffic/intake/intake.h"
#include "traffic/parking/park_airport.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using test::liveRecord;

class IntakeTest : public test::TrafficTest {
protected:
    void TearDown() override {
        // The client is a global that outlives the test, so records left in it could reach the
        // next one.
        g_rtTrafficClient.live.clear();
        test::TrafficTest::TearDown();
    }
    // Hands the records to the intake as one batch.
    void hand(std::vector<LiveTrafficRecord> records, std::uint32_t delay) {
        // The parameter is a copy, so moving from it leaves a vector that the caller passed by
        // name unchanged.
        g_rtTrafficClient.live = std::move(records);
        gf_takeTrafficBatch(g_rtTrafficClient, delay);
    }
    static void setParkAirport(double elevation) {
        gf_setParkAirportPlace(ParkAirportPlace{"EHAM", "AMS", 52.3086, 4.7639});
        // The elevation is in feet and held apart from the place. With -11, an altitude of 89 is
        // 100 ft above the field.
        g_parkAirportElevation.store(elevation);
    }
};

TEST_F(IntakeTest, OneRecordIsDueAfterTheDelay) {
    g_tick.store(5000);
    gf_setMainLoopActive(true);
    hand({liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 1700000000.0)}, 30);
    ASSERT_EQ(g_pendingLiveItems.size(), 1u);
    // The delay is in seconds and a tick is a hundredth of one, so 30 becomes 3000. A lone record
    // is its own median and gets no further shift.
    EXPECT_EQ(g_pendingLiveItems[0].dueTick, 5000u + 3000u);
    EXPECT_TRUE(g_rtTrafficClient.live.empty());
}

TEST_F(IntakeTest, DueTicksCountFromTheUpperMedianInTruncatedTenths) {
    g_tick.store(100);
    gf_setMainLoopActive(true);
    // Two records 0.25 s apart: the later is the median; the earlier comes
    // 20 ticks before it (2 whole tenths), not 25.
    hand({liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 1000.25),
          liveRecord(0x484002, "KLM2", "B738", 52.0, 4.1, 3000, 250, 1000.0)},
         30);
    ASSERT_EQ(g_pendingLiveItems.size(), 2u);
    // Items keep the order of the batch, not of their times: the later report was handed over
    // first and stays first.
    EXPECT_EQ(g_pendingLiveItems[0].dueTick, 3100u);
    EXPECT_EQ(g_pendingLiveItems[1].dueTick, 3080u);
}

TEST_F(IntakeTest, ALateBatchIsStampedAsIfItCameInOnTime) {
    // Polls 2 s apart; the second comes in 3 s late (a slow machine): its
    // report is due 2 s after the first's, not 5 s. The earliest comer of
    // the last minute sets how the clocks stand; after a minute it is
    // forgotten. A batch 12 s "late" is no slow poll but a change of the
    // clocks (a time shift): it is stamped as it comes, and the batches
    // after it are stamped against it.
    gf_setMainLoopActive(true);
    // Each row gives the tick at arrival, the report time and the due tick. The first row sets the
    // clocks at tick 1000 for time 100. Time 102 then belongs to tick 1200, so the batch arriving
    // at 1500 is due at 1200 + 3000 = 4200. At 9700 the batch is 1200 ticks behind the one before
    // and is stamped 9700 + 3000. The last row is measured against that: time 174 belongs to tick
    // 10100, which gives 13100.
    const struct {
        std::uint32_t tick;
        double time;
        std::uint32_t due;
    } polls[] = {{1000, 100.0, 4000},  {1500, 102.0, 4200},  {1400, 104.0, 4400},  {1550, 105.0, 4500},
                 {9500, 180.0, 12500}, {9700, 170.0, 12700}, {9900, 172.0, 12900}, {10300, 174.0, 13100}};
    for (const auto& poll : polls) {
        g_tick.store(poll.tick);
        {
            // The list must be emptied between polls, because a regular batch is dropped while the
            // last one is still pending. The block ends the lock before the intake, which fills
            // the same list, runs.
            const std::lock_guard lock(g_liveItemsMutex);
            g_pendingLiveItems.clear();
        }
        hand({liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, poll.time)}, 30);
        ASSERT_EQ(g_pendingLiveItems.size(), 1u);
        EXPECT_EQ(g_pendingLiveItems[0].dueTick, poll.due) << poll.time;
    }
}

TEST_F(IntakeTest, ReportTimesNoClockHasAreDueWithTheMedian) {
    gf_setMainLoopActive(true);
    // The first two records give the batch a real median. Measured against it, a time of 0 would
    // lie 1.7e11 ticks back, far beyond 32 bits, and converting NaN to an integer is undefined.
    // Both therefore get the median's due tick, 0 + 3000.
    hand({liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 1700000000.0),
          liveRecord(0x484002, "KLM2", "B738", 52.0, 4.1, 3000, 250, 1700000001.0),
          liveRecord(0x484003, "KLM3", "B738", 52.0, 4.2, 3000, 250, 0.0),
          liveRecord(0x484004, "KLM4", "B738", 52.0, 4.3, 3000, 250,
                     std::numeric_limits<double>::quiet_NaN())},
         30);
    ASSERT_EQ(g_pendingLiveItems.size(), 4u);
    EXPECT_EQ(g_pendingLiveItems[2].dueTick, 3000u);
    EXPECT_EQ(g_pendingLiveItems[3].dueTick, 3000u);
}

TEST_F(IntakeTest, RegularBatchCrossesOnlyToAnActiveMainLoopThatTookTheLastOne) {
    const auto batch = [] {
        return std::vector{liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 1.0)};
    };
    hand(batch(), 30); // main loop not active
    EXPECT_TRUE(g_pendingLiveItems.empty());
    gf_setMainLoopActive(true);
    hand(batch(), 30);
    EXPECT_EQ(g_pendingLiveItems.size(), 1u);
    // The second batch is made larger than the first, so replacing the pending one or adding to it
    // would show in the count.
    auto second = batch();
    second.push_back(liveRecord(0x484002, "KLM2", "B738", 52.0, 4.0, 3000, 250, 1.0));
    hand(second, 30); // the previous one is still pending: dropped
    EXPECT_EQ(g_pendingLiveItems.size(), 1u);
    // A dropped batch is still taken from the client, so it is not offered again later.
    EXPECT_TRUE(g_rtTrafficClient.live.empty());
}

// The slices are all kept, whether or not the main loop runs, and the
// traffic manager matches them oldest first.
TEST_F(IntakeTest, BufferedSlicesAreKeptWholeThenMatchedInOrder) {
    g_tick.store(0);
    // The main loop is not active here, which would drop a regular batch; slices are kept all the
    // same.
    hand({liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 1.0)}, 6);
    hand({liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 7.0),
          liveRecord(0x484002, "KLM2", "B738", 52.0, 4.1, 3000, 250, 7.0)},
         12);
    // Slices bypass the pending list, and no aircraft is made until they are matched.
    EXPECT_TRUE(g_pendingLiveItems.empty());
    EXPECT_TRUE(g_liveAircraft.empty());
    gf_matchBufferedSlices();
    // Matching has used up the slices, so a second taker gets nothing.
    EXPECT_TRUE(gf_takeBufferedSliceItems().empty());
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    // The first aircraft starts with the sample due at 6 * 100, which shows that the older slice
    // was matched first. The second appears only in the later slice and starts at 12 * 100.
    EXPECT_EQ(g_liveAircraft[0].samples.front().dueTick, 600);
    EXPECT_EQ(g_liveAircraft[1].samples.front().dueTick, 1200);
    EXPECT_EQ(g_liveAircraft[0].phase, PHASE_NEW);
    EXPECT_EQ(g_liveAircraft[0].category, CATEGORY_LARGE);
    EXPECT_EQ(g_liveAircraft[0].coupledCallsign1, "KLM1");
    EXPECT_GT(g_liveAircraft[0].baseGroundTurnRate, 0.0);
}

TEST_F(IntakeTest, EmptyBatchClearsTheTimeStamp) {
    // Set to a real time first, so that the zero is seen to come from the intake.
    g_rtTrafficClient.timeStamp.store(1700000000.0);
    hand({}, 30);
    EXPECT_EQ(g_rtTrafficClient.timeStamp.load(), 0.0);
}

// One record offered as a new aircraft, together with the category settings in force at that
// moment. The default of speedKnown lets the rows leave it out unless they test a missing speed.
struct NewRecordCase {
    const char* name;
    const char* type;
    const char* registration;
    double altitude;
    bool light, heli, highPerf;
    const char* madeType;   // nullptr: no record
    bool speedKnown = true; // the entry had a ground speed
};

TEST_F(IntakeTest, NewRecordsNeedAKnownTypeTheirCategoryAllowsAndAPlausibleAltitude) {
    setParkAirport(-11.0);
    // The altitude rows stand on a field at -11 ft. Altitude 0 is 11 ft up and passes as on the
    // ground, 89 is 100 ft up and needs a known speed, and 119.5 is 130.5 ft up and passes.
    const NewRecordCase cases[] = {
        {"large always", "B738", "", 3000, false, false, false, "B738"},
        {"light off", "C172", "", 3000, false, false, false, nullptr},
        {"light on", "C172", "", 3000, true, false, false, "C172"},
        {"helicopter off", "EC35", "", 3000, false, false, false, nullptr},
        {"helicopter on", "EC35", "", 3000, false, true, false, "EC35"},
        {"high performance on", "F16", "", 3000, false, false, true, "F16"},
        {"no type, registration's", "", "PH-BXA", 3000, false, false, false, "B738"},
        {"unknown type, registration's", "XXXX", "N850FD", 3000, false, false, false, "B744"},
        {"unknown type, no registration", "XXXX", "", 3000, false, false, false, nullptr},
        {"100 ft over the park airport, no speed", "B738", "", 89, false, false, false, nullptr, false},
        // Fast this low is an approach or a climb-out.
        {"100 ft over the park airport at 250 kt", "B738", "", 89, false, false, false, "B738"},
        {"on the ground", "B738", "", 0, false, false, false, "B738"},
        {"130 ft over the park airport", "B738", "", 119.5, false, false, false, "B738"},
    };
    // A new hex id for each row keeps a record from being matched to an aircraft that an earlier
    // row made.
    std::uint32_t hexId = 0x500000;
    for (const NewRecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        LIGHT_AIRCRAFT.store(c.light);
        HELICOPTERS.store(c.heli);
        HIGH_PERF_AIRCRAFT.store(c.highPerf);
        LiveTrafficRecord record = liveRecord(++hexId, "", c.type, 52.0, 4.0, c.altitude, 250, 1.0);
        record.registration = c.registration;
        // The speed value stays 250 in each row, so the refusal at 89 ft has to come from this
        // flag and not from the number.
        record.groundSpeedKnown = c.speedKnown;
        gf_matchTrafficItem(record);
        LiveAircraft* aircraft = gf_findLiveByHexId(hexId);
        if (!c.madeType) {
            EXPECT_EQ(aircraft, nullptr);
            continue;
        }
        ASSERT_NE(aircraft, nullptr);
        // Compares the type too, because a missing or unknown one is replaced by that of the
        // registration: XXXX with N850FD becomes B744.
        EXPECT_EQ(aircraft->type, c.madeType);
    }
}

TEST_F(IntakeTest, SameCallsignAndTypeUnderAnotherHexIdIsIgnored) {
    gf_matchTrafficItem(liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0, 3000, 250, 1.0));
    gf_matchTrafficItem(liveRecord(0x484002, "KLM1", "B738", 52.0, 4.1, 3000, 250, 1.0));
    gf_matchTrafficItem(liveRecord(0x484003, "KLM1", "A320", 52.0, 4.2, 3000, 250, 1.0));
    gf_matchTrafficItem(liveRecord(0x484004, "", "B738", 52.0, 4.3, 3000, 250, 1.0));
    // Only the second record is refused. The third shares the callsign but not the type, the
    // fourth the type but not the callsign.
    EXPECT_EQ(g_liveAircraft.size(), 3u);
    EXPECT_EQ(gf_findLiveByHexId(0x484002), nullptr);
}

// A last report and the one after it, given by the differences that decide whether the new one is
// taken.
struct ReportCase {
    const char* name;
    double dt;         // seconds after the last report
    double lastSpeed;  // knots
    double speed;      // knots
    double lastTrack;  // degrees
    double track;      // degrees
    double distanceNm; // east of the last report
    bool airborne;
    bool taken;
};

TEST_F(IntakeTest, ReportsTooSoonTooNearOrJumpingAreIgnored) {
    // The rows on speed jumps also turn by 90 degrees, so that the rule for flying straight on
    // cannot be what refuses them. In the last row 359.6 to 0.2 is a change of 0.6 degrees, which
    // still counts as straight; without wrapping it would be 359.4 and the report would be taken.
    const ReportCase cases[] = {
        {"same time", 0.0, 250, 250, 90, 90, 1.0, true, false},
        {"one second later", 1.0, 250, 250, 90, 90, 1.0, true, false},
        {"1.01 s later", 1.01, 100, 100, 90, 180, 1.0, true, true},
        {"older", -5.0, 250, 250, 90, 90, 1.0, true, false},
        {"tenfold speed", 5.0, 10, 100, 90, 180, 1.0, true, false},
        {"a tenth of the speed", 5.0, 100, 10, 90, 180, 1.0, true, false},
        {"stopped to fast", 5.0, 5, 80, 90, 180, 1.0, true, false},
        // 450 m take 2.92 s at 300 kt.
        {"straight on within 450 m time", 2.9, 300, 300, 90, 90.5, 1.0, true, false},
        {"straight on after 450 m time", 3.0, 300, 300, 90, 90.5, 1.0, true, true},
        {"turning", 3.0, 300, 300, 90, 95, 1.0, true, true},
        // On the ground the positions tell the speed: 20 m on is far enough.
        {"slow on the ground, 18.5 m on", 4.0, 10, 10, 90, 91, 0.01, false, false},
        {"slow on the ground, 22 m on", 4.0, 10, 10, 90, 91, 0.012, false, true},
        {"standing on the ground within 15 s", 14.0, 0, 0, 90, 90, 0.0, false, false},
        {"standing on the ground after 15 s", 16.0, 0, 0, 90, 90, 0.0, false, true},
        {"track wrap counts as straight", 2.9, 300, 300, 359.6, 0.2, 1.0, true, false},
    };
    std::uint32_t hexId = 0x600000;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the aircraft of the row before and starts again from tick 0.
        test::resetTrafficRun(0);
        ++hexId;
        TrafficSample last = test::sampleAt(52.0, 4.0, 100, c.airborne ? 3000.0 : 0.0, c.lastSpeed);
        last.track = c.lastTrack;
        LiveAircraft& aircraft = addLive(hexId, "KLM1", "B738", {last});
        aircraft.lastTime = 1000.0;
        // At 52 degrees north a degree of longitude is 60 * cos(52) = 36.9 NM, which turns the
        // distance into degrees east.
        LiveTrafficRecord record = liveRecord(hexId, "KLM1", "B738", 52.0, 4.0 + c.distanceNm / 36.9,
                                              c.airborne ? 3000.0 : 0.0, c.speed, 1000.0 + c.dt);
        record.track = c.track;
        // True for ignored reports as well: the result does not tell whether a sample was added,
        // the count below does.
        EXPECT_TRUE(lf_takeSampleFor(aircraft, record));
        EXPECT_EQ(aircraft.samples.size(), c.taken ? 2u : 1u);
        // An ignored report leaves lastTime alone, so the next one is measured from the last
        // report taken. Otherwise a stream of reports a second apart would never get one through.
        EXPECT_EQ(aircraft.lastTime, c.taken ? 1000.0 + c.dt : 1000.0);
    }
}

TEST_F(IntakeTest, AircraftBeingRemovedOrChangingTakeNothing) {
    // In both states the aircraft's present object is to go. A record must then neither add a
    // sample nor start a second aircraft under the same hex id.
    for (std::uint32_t state : {AI_LIVERY_CHANGE, AI_REMOVING}) {
        test::resetTrafficRun(0);
        LiveAircraft& aircraft =
            addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100, 3000, 250)});
        aircraft.state = state;
        gf_matchTrafficItem(liveRecord(0x484001, "KLM1", "B738", 52.0, 4.1, 3000, 250, 1100.0));
        EXPECT_EQ(g_liveAircraft.size(), 1u);
        EXPECT_EQ(aircraft.samples.size(), 1u);
    }
}

TEST_F(IntakeTest, FastReportsLowOverTheParkAirportAreTakenBeforeAndAfterCreation) {
    // A final approach: 100 ft over the field at 140 kt, the positions 504 m
    // apart in 7 s. Before creation its last reports make the landing shown.
    setParkAirport(-11.0);
    LiveAircraft& waiting = addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100, 300, 140)});
    // At 90 ft the aircraft is 101 ft above the field, a height at which a new record without a
    // speed is refused.
    gf_matchTrafficItem(liveRecord(0x484001, "KLM1", "B738", 52.0, 4.00736, 90, 140, 1007.0));
    EXPECT_EQ(waiting.samples.size(), 2u);
    // Moves the same record on by hand, so that the next report meets an aircraft already in the
    // simulator.
    waiting.state = AI_IN_SIM;
    waiting.phase = PHASE_AIRBORNE;
    gf_matchTrafficItem(liveRecord(0x484001, "KLM1", "B738", 52.0, 4.01472, 80, 140, 1014.0));
    EXPECT_EQ(waiting.samples.size(), 3u);
}

TEST_F(IntakeTest, TheSample201IsNotQueuedButRemovesTheAircraft) {
    LiveAircraft& aircraft = addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100, 3000, 250)});
    aircraft.state = AI_IN_SIM;
    aircraft.objectId = 50;
    aircraft.phase = PHASE_AIRBORNE;
    // Adds 199 samples to the first one, which fills the queue to its limit of 200. Ten seconds
    // between reports are enough for none to be ignored as too soon.
    for (int i = 1; i < 200; ++i) {
        gf_matchTrafficItem(
            liveRecord(0x484001, "KLM1", "B738", 52.0, 4.0 + i * 0.01, 3000 + i, 250, 1000.0 + 10.0 * i));
    }
    ASSERT_EQ(aircraft.samples.size(), 200u);
    EXPECT_EQ(aircraft.state, AI_IN_SIM);
    // With the queue full the report is discarded, and the aircraft's object id 50 goes to the
    // removal queue.
    gf_matchTrafficItem(liveRecord(0x484001, "KLM1", "B738", 52.0, 6.5, 3500, 250, 4000.0));
    EXPECT_EQ(aircraft.samples.size(), 200u);
    EXPECT_EQ(aircraft.state, AI_REMOVING);
    ASSERT_EQ(g_removalQueue.size(), 1u);
    EXPECT_EQ(g_removalQueue.front(), 50u);
}

TEST_F(IntakeTest, WaitingAircraftTakesRouteAndMissingIdentity) {
    LiveAircraft& aircraft = addLive(0x484001, "", "B738", {test::sampleAt(52.0, 4.0, 100, 3000, 250)});
    // The origin is already known and still gives way to the record's, whereas callsign and
    // registration start out missing and are filled in.
    aircraft.origin = "AMS";
    LiveTrafficRecord record = liveRecord(0x484001, "KLM1", "B738", 52.0, 4.1, 3000, 250, 1100.0);
    record.origin = "EHAM";
    record.destination = "LFPG";
    record.registration = "PH-BXA";
    gf_matchTrafficItem(record);
    EXPECT_EQ(aircraft.origin, "EHAM");
    EXPECT_EQ(aircraft.destination, "LFPG");
    EXPECT_EQ(aircraft.callsign, "KLM1");
    EXPECT_EQ(aircraft.registration, "PH-BXA");
}

TEST_F(IntakeTest, NewCallsignInTheSimulatorRecreatesWithGuidChanges) {
    for (bool guidChanges : {false, true}) {
        SCOPED_TRACE(guidChanges);
        // Each round needs a fresh run, as the first leaves an aircraft with the same hex id
        // behind.
        test::resetTrafficRun(500);
        GUID_CHANGES.store(guidChanges);
        LiveAircraft& aircraft =
            addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100, 3000, 250)});
        aircraft.state = AI_IN_SIM;
        aircraft.objectId = 77;
        aircraft.phase = PHASE_AIRBORNE;
        // An arbitrary heading that can be recognised again in keptHeading.
        aircraft.position.heading = 1.25;
        g_selectedObjectId = 77;
        gf_matchTrafficItem(liveRecord(0x484001, "KLM2", "B738", 52.0, 4.1, 3000, 250, 1100.0));
        EXPECT_EQ(aircraft.callsign, "KLM2");
        EXPECT_EQ(aircraft.coupledCallsign1, "KLM2");
        // With the setting on, object 77 is queued for removal while the record stays, holding the
        // heading for later. The selection of 77 is cleared but the new callsign is stored in
        // CALLSIGN_2_OBJECTID; a final removal clears both.
        if (guidChanges) {
            EXPECT_EQ(aircraft.state, AI_LIVERY_CHANGE);
            EXPECT_TRUE(aircraft.keptHeadingValid);
            EXPECT_EQ(aircraft.keptHeading, 1.25);
            EXPECT_EQ(g_selectedObjectId, 0u);
            EXPECT_EQ(CALLSIGN_2_OBJECTID.get(), "KLM2");
            ASSERT_EQ(g_removalQueue.size(), 1u);
            EXPECT_EQ(g_removalQueue.front(), 77u);
        } else {
            // With the setting off, the record is just renamed: the object stays and the report is
            // queued as usual.
            EXPECT_EQ(aircraft.state, AI_IN_SIM);
            EXPECT_EQ(aircraft.samples.size(), 2u);
            EXPECT_TRUE(g_removalQueue.empty());
        }
    }
}

TEST_F(IntakeTest, GhostOfALiveAircraftIsRefused) {
    addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100, 3000, 250)});
    LiveAircraft& other = addLive(0x484002, "KLM9", "B738", {test::sampleAt(52.0, 4.5, 100, 3000, 250)});
    other.state = AI_IN_SIM;
    other.phase = PHASE_AIRBORNE;
    // The hex id fits the second aircraft, but the callsign is that of the first with an
    // underscore added. The whole report is refused, its position as well as its name.
    gf_matchTrafficItem(liveRecord(0x484002, "KLM1_", "B738", 52.0, 4.6, 3000, 250, 1100.0));
    EXPECT_EQ(other.callsign, "KLM9");
    EXPECT_EQ(other.samples.size(), 1u);
    EXPECT_TRUE(gf_isGhostModelAlive("KLM1_"));
    // An original that is being removed no longer counts as alive, so its ghost is no longer
    // recognised as one.
    g_liveAircraft[0].state = AI_REMOVING;
    EXPECT_FALSE(gf_isGhostModelAlive("KLM1_"));
}

TEST_F(IntakeTest, RouteChangeOnTheGroundSendsTheAircraftTaxiing) {
    gf_setParkAirportPlace(ParkAirportPlace{"EHAM", "AMS", 52.3086, 4.7639});
    LiveAircraft& aircraft = addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100, 0, 10)});
    aircraft.state = AI_IN_SIM;
    aircraft.onGround = true;
    aircraft.phase = PHASE_AIRBORNE; // just landed: still phase 4, on the ground
    // The aircraft arrived at the park airport, AMS, and the next record has it leaving from
    // there. This change while on the ground starts the taxi phase.
    aircraft.origin = "LHR";
    aircraft.destination = "AMS";
    aircraft.position.heading = 2.0;
    LiveTrafficRecord record = liveRecord(0x484001, "KLM1", "B738", 52.0, 4.001, 0, 12, 1100.0);
    record.origin = "AMS";
    record.destination = "CDG";
    gf_matchTrafficItem(record);
    EXPECT_EQ(aircraft.origin, "AMS");
    EXPECT_EQ(aircraft.destination, "CDG");
    EXPECT_EQ(aircraft.phase, PHASE_TAXI);
    EXPECT_EQ(aircraft.previousPhase, PHASE_AIRBORNE);
    // The target is the heading the aircraft already has, so the change of phase does not itself
    // ask for a turn.
    EXPECT_EQ(aircraft.targetHeading, 2.0);

    // A return flight from the park airport keeps the route it arrived with.
    aircraft.origin = "AMS";
    aircraft.destination = "LHR";
    record.origin = "LHR";
    record.destination = "AMS";
    // Moved on by 100 s, because a report with the time of the last one would be ignored as too
    // soon and the unchanged route would prove less.
    record.time = 1200.0;
    gf_matchTrafficItem(record);
    EXPECT_EQ(aircraft.origin, "AMS");
    EXPECT_EQ(aircraft.destination, "LHR");
}

TEST_F(IntakeTest, CachedTitleIsTakenUnlessRefused) {
    static const std::string title = "Boeing 737-800 KLM";
    LiveAircraft& aircraft = addLive(0x484001, "KLM1", "B738", {test::sampleAt(52.0, 4.0, 100)});
    // The cache is keyed by hex id, so a title stored earlier is found again for the same
    // aircraft.
    g_liveTitleCache[0x484001] = title;
    EXPECT_TRUE(gf_chooseLiveTitle(aircraft));
    EXPECT_EQ(aircraft.title, title);
    EXPECT_NE(test::logText().find(" =c= Boeing 737-800 KLM"), std::string::npos);
}

} // namespace

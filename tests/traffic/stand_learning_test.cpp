// Stand occupancy learning from live aircraft, and the live aircraft parked
// at stands with their expiry.
#include "core/settings.h"
#include "core/status_values.h"
#include "core/time_utils.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/support/parking_test_support.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

namespace {

// Fixture for learning from one live aircraft, KLM1234, parked at D4. The tests give
// gf_learnRealOption an arrival (third argument 0) and then a departure (1) with their half-hour
// slots. They read the result from the stand's options, from realLearning, which tracks the
// aircraft by hexId between the two calls, and from the counter g_standUpdates.
class StandLearningTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        addStand("D4", 0.0, 0.0, 40.0);
        addStand("D6", 200.0, 0.0, 40.0);
        finishStands();
        plane = &addLive(20001, "KLM1234", "B738", 0.0, 0.0, PHASE_PARKED, AI_IN_SIM);
        // Real learning requires a registration, so without this line the arrivals in the tests
        // below would return false.
        plane->registration = "PH-BXA";
    }
    // Monday 10:00 UTC is half-hour 20.
    static constexpr HalfHourSlot monday(std::int32_t halfHour) { return {1, halfHour}; }
    Stand& d4() { return stand("D4"); }
    // Reads g_stands[0], which is D4 because SetUp adds it first. A missing option index throws
    // from at() and so fails the test.
    std::string hoursOf(std::size_t option) const {
        return gf_bitsetToHours(g_stands[0].options.at(option).hours);
    }

    LiveAircraft* plane = nullptr;
};

TEST_F(StandLearningTest, WithoutRegistrationNothingRealIsLearned) {
    plane->registration.clear();
    EXPECT_FALSE(gf_learnRealOption(d4().number, *plane, 0, monday(20), 0));
    EXPECT_TRUE(d4().options.empty());
    EXPECT_EQ(g_standUpdates, 0u);
    // Soft learning accepts the same aircraft without a registration and marks the option with
    // soft = 1.
    EXPECT_TRUE(lf_learnSoftOption(d4().number, *plane, 0, monday(20)));
    ASSERT_EQ(d4().options.size(), 1u);
    EXPECT_EQ(d4().options[0].soft, 1);
}

TEST_F(StandLearningTest, ArrivalAndDepartureFillTheHalfHoursBetween) {
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 0, monday(20), 0));
    ASSERT_EQ(d4().options.size(), 1u);
    EXPECT_EQ(d4().options[0].registration, "PH-BXA");
    EXPECT_EQ(d4().options[0].callsign, "KLM1234");
    // The arrival leaves an entry under the hexId, from which the departure knows where filling
    // starts.
    EXPECT_EQ(d4().realLearning.count(plane->hexId), 1u);

    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 1, monday(23), 1));
    ASSERT_EQ(d4().options.size(), 1u);
    // Arrival at 20 and departure at 23 are three half-hours apart, so 21 and 22 are filled in as
    // well.
    EXPECT_EQ(hoursOf(0), "20,21,22,23");
    EXPECT_EQ(d4().realLearning.count(plane->hexId), 0u);
    // One update for each successful call; the status window shows the same count.
    EXPECT_EQ(g_standUpdates, 2u);
    EXPECT_EQ(g_statusWindow.standUpdates.load(), 2u);
}

TEST_F(StandLearningTest, KnownOptionGetsOnlyArrivalAndDeparture) {
    StandOption& known = addOption(d4(), "KLM", "B738", "PH-BXA", "KLM1234", "", 1, "5");
    // An open option may be extended by learning; with open left at 0 it would be refused.
    known.open = 1;
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 0, monday(20), 0));
    // An option that existed before the arrival gets no tracking entry, so the departure has no
    // start to fill from and 21 and 22 stay unset.
    EXPECT_EQ(d4().realLearning.count(plane->hexId), 0u);
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 1, monday(23), 1));
    EXPECT_EQ(hoursOf(0), "5,20,23");
}

TEST_F(StandLearningTest, DepartureSixHalfHoursLaterMarksNothingBetween) {
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 0, monday(20), 0));
    // 26 - 20 is six half-hours, too long a gap to assume the aircraft stood there throughout, so
    // just the two ends are recorded. The tracking entry still goes.
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 1, monday(26), 1));
    EXPECT_EQ(hoursOf(0), "20,26");
    EXPECT_EQ(d4().realLearning.count(plane->hexId), 0u);
}

TEST_F(StandLearningTest, OptionsFromTheAirportFileAreNotExtended) {
    addOption(d4(), "KLM", "B738", "PH-BXA", "", "", 1, "5"); // open 0: the file's own
    EXPECT_FALSE(gf_learnRealOption(d4().number, *plane, 0, monday(20), 0));
    EXPECT_EQ(hoursOf(0), "5");
    EXPECT_EQ(g_standUpdates, 0u);
}

TEST_F(StandLearningTest, HalfHourAlreadyRecordedEndsTheTracking) {
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 0, monday(20), 0));
    // Slot 20 was set by the arrival, so the departure adds nothing: it returns false and the
    // update count stays at 1, yet the tracking entry is removed.
    EXPECT_FALSE(gf_learnRealOption(d4().number, *plane, 1, monday(20), 1));
    EXPECT_EQ(d4().realLearning.count(plane->hexId), 0u);
    EXPECT_EQ(g_standUpdates, 1u);
}

// Parked at 23:00 on Sunday, leaving at 00:30 on Monday, with a Monday option
// of the registration known from an earlier week: Sunday's option gets 47
// without a callsign; a new Monday option takes 0 and 1 with the callsign
// and the tracking entry, which the known one does not.
TEST_F(StandLearningTest, DepartureAfterMidnightFillsBothDays) {
    StandOption& mondays = addOption(d4(), "KLM", "B738", "PH-BXA", "", "", 1, "30");
    mondays.open = 1;
    // Day 7 is Sunday and half-hour 46 is 23:00. The known option is for Monday, so a second
    // option is created for Sunday.
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 0, {7, 46}, 0));
    ASSERT_EQ(d4().options.size(), 2u);
    // The changed callsign shows which option the departure writes it to: the new Monday one,
    // while Sunday's keeps KLM1234.
    plane->callsign = "KLM1235";
    ASSERT_TRUE(gf_learnRealOption(d4().number, *plane, 1, monday(1), 0));
    ASSERT_EQ(d4().options.size(), 3u);
    // The known Monday option gets the departure's half-hour 1 but not the 0 before it, which goes
    // to the new option.
    EXPECT_EQ(hoursOf(0), "1,30");
    EXPECT_EQ(d4().options[0].callsign, "");
    EXPECT_EQ(hoursOf(1), "46,47");
    EXPECT_EQ(d4().options[1].callsign, "KLM1234");
    EXPECT_TRUE(d4().options[1].callsign2.empty());
    const StandOption& today = d4().options[2];
    EXPECT_EQ(gf_bitsetToHours(today.hours), "0,1");
    EXPECT_EQ(today.day, 1u);
    EXPECT_EQ(today.registration, "PH-BXA");
    EXPECT_EQ(today.callsign, "KLM1235");
    EXPECT_EQ(today.open, 1);
    EXPECT_EQ(today.soft, 0);
    const auto tracked = d4().realLearning.find(plane->hexId);
    ASSERT_NE(tracked, d4().realLearning.end());
    // Tracking has moved on to the departure's slot and the new Monday option, so it no longer
    // points at Sunday's.
    EXPECT_EQ(tracked->second.slot, monday(1));
    EXPECT_EQ(tracked->second.option, today.number);
}

TEST_F(StandLearningTest, UnknownStandLearnsNothing) {
    // Two stands exist, so 99 matches none, and 0 is the number of an aircraft without a stand.
    // Both calls must return false.
    EXPECT_FALSE(gf_learnRealOption(99, *plane, 0, monday(20), 0));
    EXPECT_FALSE(lf_learnSoftOption(0, *plane, 0, monday(20)));
}

// Soft learning of an aircraft that vanished near the park airport.
class SoftLearningTest : public StandLearningTest {
protected:
    void SetUp() override {
        // Must run first, because it creates the plane that is changed below from parked at a
        // stand to taxiing without one.
        StandLearningTest::SetUp();
        // The program's time: Monday 2024-06-10 10:10 UTC, half-hour 20.
        g_rtProfessional = true;
        g_timeShiftOn = true;
        g_rtTrafficClient.timeStamp = 1718014200.0;
        LEARN_SOFT.store(true);
        g_softLearningAllowed = 1;
        plane->phase = PHASE_TAXI;
        plane->standId = 0;
    }
    std::size_t softOptions() const {
        std::size_t count = 0;
        for (const Stand& s : g_stands)
            for (const StandOption& option : s.options)
                count += option.soft;
        // Works as a count because soft is 1 for a soft option and 0 otherwise.
        return count;
    }
};

TEST_F(SoftLearningTest, VanishedAircraftAddsOneSoftOptionPerThreeHalfHours) {
    lf_learnSoftOnDisappear(*plane);
    EXPECT_EQ(softOptions(), 1u);
    EXPECT_EQ(g_learnSlots.size(), 1u);
    // Again 30 minutes later: within three half-hours nothing is added.
    g_rtTrafficClient.timeStamp = 1718014200.0 + 1800.0;
    // 10:40 is half-hour 21, one after the first guess at 20, so the second disappearance is
    // ignored.
    lf_learnSoftOnDisappear(*plane);
    EXPECT_EQ(softOptions(), 1u);
}

TEST_F(SoftLearningTest, NoSoftLearningWhenNotAllowed) {
    struct Case {
        const char* what;
        bool learnSoft;
        std::uint8_t allowed;
        std::uint32_t standId;
        double north; // metres from the airport
    };
    // Each case breaks one condition and keeps the others as SetUp has them. The loop sets all
    // four values every time, so no case inherits from the one before.
    const Case cases[] = {
        {"LEARN_SOFT off", false, 1, 0, 0.0},
        {"the stand list is good enough", true, 0, 0, 0.0},
        {"the aircraft has a stand", true, 1, 1, 0.0},
        {"farther than 5 nm", true, 1, 0, 5.1 * 1852.0},
    };
    for (const Case& c : cases) {
        LEARN_SOFT.store(c.learnSoft);
        g_softLearningAllowed = c.allowed;
        plane->standId = c.standId;
        plane->position.latitude = test::g_parkLat + test::latNorth(c.north);
        lf_learnSoftOnDisappear(*plane);
        EXPECT_EQ(softOptions(), 0u) << c.what;
    }
}

TEST_F(SoftLearningTest, AircraftSeenAtAStandNowIsNotGuessedElsewhere) {
    // A real option with the same registration and callsign at half-hour 21, one away from the
    // current 20, is near enough to count as seen now.
    StandOption& seen = addOption(stand("D6"), "KLM", "B738", "PH-BXA", "KLM1234", "", 1, "21");
    seen.open = 1;
    lf_learnSoftOnDisappear(*plane);
    EXPECT_EQ(softOptions(), 0u);
}

TEST_F(StandLearningTest, LiveParkedListExpiresAircraftParkedTooLong) {
    // Removes the aircraft from SetUp, which would otherwise take part in the listing; plane is
    // not used after this.
    g_liveAircraft.clear();
    LiveAircraft& reporting = addLiveParked(20010, "KLM10", "B738", d4(), 500);
    // An aircraft with standApproach set is listed with 0 minutes despite its 500, and so does not
    // expire.
    reporting.standApproach = true;
    addLiveParked(20011, "KLM11", "B738", d4(), 91);
    addLiveParked(20012, "KLM12", "B77W", d4(), 91);
    addLiveParked(20013, "KLM13", "B77W", d4(), 181);
    addLiveParked(20014, "KLM14", "B738", d4(), 30);

    gf_listLiveParked();
    std::vector<std::string> listed;
    for (const LiveParkedTime& entry : g_liveParkedTimes)
        listed.push_back(entry.callsign + ":" + std::to_string(entry.minutes));
    // Listed by rising minutes, not in the order added. At 91 minutes the B738 has expired but the
    // B77W has not; the B77W goes by 181, so the larger type may stay longer.
    EXPECT_EQ(listed, (std::vector<std::string>{"KLM10:0", "KLM14:30", "KLM12:91"}));
    EXPECT_EQ(gf_findLiveByHexId(20011)->state, AI_REMOVING);
    EXPECT_EQ(gf_findLiveByHexId(20013)->state, AI_REMOVING);
    EXPECT_EQ(gf_findLiveByHexId(20012)->state, AI_IN_SIM);

    // With INITIAL_LOAD_ONLY nothing expires.
    INITIAL_LOAD_ONLY.store(true);
    g_liveParkedTimes.clear();
    // 300 minutes is well past what removed a B738 above, so the setting alone keeps this one.
    addLiveParked(20015, "KLM15", "B738", d4(), 300);
    gf_listLiveParked();
    EXPECT_EQ(gf_findLiveByHexId(20015)->state, AI_IN_SIM);
}

} // namespace

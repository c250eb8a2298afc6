// The static parking plan: the wanted count, the option search level by
// level with its exclusions, the real and soft passes with the random drop of
// a surplus, and the whole computation.
#include "core/data_base.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "traffic/parking/option_search.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/static_parking.h"
#include "traffic/support/parking_test_support.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Tests the path from a stand's timetable options to a plan of static parked aircraft: how many
// are wanted, which options a search finds at each half-hour level back from now, how the levels
// are joined and trimmed, and the complete run from global settings to the log. Cases put stands
// and options into global tables, call one stage and read the plan and status values back. A
// search has lasting effects: it marks stands as taken and takes options out by setting their
// number to 0. Tests that need a fresh start on the same stands therefore reset those marks
// themselves.
class StaticParkingTest : public test::ParkingTest {
protected:
    // Stands far enough apart to be nobody's neighbours, named S0, S1, ...
    void addLoneStands(int count) {
        for (int i = 0; i < count; ++i)
            addStand(fmt::format("S{}", i), 0.0, i * 200.0, 40.0);
        // Also reached with a count of 0, which the wanted-count table uses for an airport without
        // stands.
        finishStands();
    }
    // Runs one level and returns just that level's picks. The helper does not add them to
    // accumulated; a test that wants the next level to know about them stores them there itself.
    std::vector<ParkingPick> search(HalfHourSlot slot, std::int32_t fit, bool soft = false) {
        std::vector<ParkingPick> found;
        lf_searchStands(slot, soft, fit, found, accumulated);
        return found;
    }
    static std::string standOf(const ParkingPick& pick) { return gf_findStandById(pick.standId)->id; }

    // Picks of earlier levels, handed to each search so that it can refuse an aircraft that is
    // already chosen. Empty unless a test fills it.
    std::vector<ParkingPick> accumulated;
};

// A custom value of -1 means not set. Otherwise customPercent replaces percent, and customMax is
// an upper limit on the result.
struct WantedCase {
    int stands;
    int percent;
    int customPercent;
    int customMax;
    std::int64_t wanted;
    std::uint32_t shownPercent;
};

TEST_F(StaticParkingTest, WantedCountFromPercentagesAndCap) {
    // The share is rounded to the nearest whole stand: 40% of 3 is 1.2 and gives 1, 40% of 4 is
    // 1.6 and gives 2, 50% of 5 is 2.5 and gives 3. A limit of 5 cuts 80% of 15 from 12 to 5,
    // while a limit of 20 leaves the 12 alone.
    const WantedCase cases[] = {
        {1, 0, -1, -1, 1, 0},    {3, 40, -1, -1, 1, 40}, {4, 40, -1, -1, 2, 40},   {5, 50, -1, -1, 3, 50},
        {10, 30, 80, -1, 8, 80}, {15, 80, -1, 5, 5, 33}, {15, 80, -1, 20, 12, 80}, {0, 50, -1, -1, 0, 50},
        {0, 40, -1, -1, 1, 40},  {6, 100, -1, 0, 0, 0},
    };
    for (const WantedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stands << " stands at " << c.percent << "%");
        gf_clearStands();
        addLoneStands(c.stands);
        parking_percentage.store(c.percent);
        CUSTOM_PARKING_PERCENTAGE.store(c.customPercent);
        CUSTOM_MAX_PARK.store(c.customMax);
        EXPECT_EQ(gf_wantedParkCount(), c.wanted);
        EXPECT_EQ(g_statusWindow.maxPark.load(), c.wanted);
        // The shown percentage follows the limit, not just the setting: 5 of 15 stands shows 33
        // although 80 was asked for, and a limit of 0 shows 0.
        EXPECT_EQ(g_statusWindow.maxParkPercent.load(), c.shownPercent);
    }
}

// optionDay and optionHours say when the option is at the stand, in weekday and half-hour of the
// day; now is the moment the search starts from.
struct FitCase {
    const char* name;
    std::uint32_t optionDay;
    const char* optionHours;
    HalfHourSlot now;
    bool week;
    std::int32_t firstFit; // -1: never within 5 levels
};

TEST_F(StaticParkingTest, AnOptionIsPickedAtTheLevelThatReachesItsHalfHour) {
    // Levels only step back in time. From day 1 half-hour 1, three steps lead over 0 and 47 to 46
    // of day 7, so the week wraps from 1 to 7. An option at 13 is in the future at 12 and is never
    // reached.
    const FitCase cases[] = {
        {"same half-hour", 2, "12", {2, 12}, false, 0},
        {"two half-hours back", 2, "10", {2, 12}, false, 2},
        {"back across the week's end", 7, "46", {1, 1}, false, 3},
        {"another weekday", 3, "12", {2, 12}, false, -1},
        {"any weekday with WEEK", 3, "12", {2, 12}, true, 0},
        {"a later half-hour", 2, "13", {2, 12}, false, -1},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        gf_clearStands();
        addLoneStands(1);
        addOption(stand("S0"), "DLH", "A320", "D-AIPA", "DLH1", "", c.optionDay, c.optionHours);
        WEEK.store(c.week);
        std::int32_t firstFit = -1;
        // Stops at the first hit, because that pick takes the only stand and higher levels would
        // then find nothing.
        for (std::int32_t fit = 0; fit <= 5 && firstFit < 0; ++fit) {
            const auto picks = search(c.now, fit);
            if (!picks.empty()) {
                firstFit = fit;
                EXPECT_EQ(picks.front().fit, fit);
                EXPECT_EQ(picks.front().registration, "D-AIPA");
                EXPECT_EQ(stand("S0").taken, 1);
            }
        }
        EXPECT_EQ(firstFit, c.firstFit);
    }
}

// Each exclusion takes the option out of this computation; the stand stays
// free for the other option, seen a half-hour earlier.
struct ExclusionCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and change global
    // tables only.
    void (*arrange)(test::ParkingTest&);
};

TEST_F(StaticParkingTest, ExcludedOptionsAreTakenOutAndTheStandWaitsForAnother) {
    // Marks at the end of a callsign do not hide a match: KLM1_ and KLM1* both stand for KLM1. The
    // planned entries use stand 77, so it is the aircraft that rules the option out, not the
    // stand.
    const ExclusionCase cases[] = {
        {"callsign flies with the ghost mark",
         [](test::ParkingTest&) { g_bufferedCallsigns.insert("KLM1_"); }},
        {"departure callsign flies", [](test::ParkingTest&) { g_bufferedCallsigns.insert("KLM2"); }},
        {"planned already by registration",
         [](test::ParkingTest&) {
             g_staticParkingPlan.push_back(StaticParkingEntry{0, 0, "KLM", "B738", 77, "", "", "PH-BXA"});
         }},
        {"planned already by the departure callsign",
         [](test::ParkingTest&) {
             g_staticParkingPlan.push_back(StaticParkingEntry{0, 0, "KLM", "B738", 77, "KLM2", "", ""});
         }},
        {"parked live",
         [](test::ParkingTest&) {
             g_liveParkedTimes.push_back(LiveParkedTime{"KLM2", 0, 9, 5});
         }},
        {"shown by a parked-traffic aircraft",
         [](test::ParkingTest&) {
             AircraftDescriptor descriptor;
             descriptor.callsign = "KLM1*";
             g_parkedAircraft.emplace_back(AircraftBase(descriptor), 99, 0.0, 0.0, 0.0, 0);
             g_parkedAircraft.back().state = AI_IN_SIM;
             g_parkedAircraft.back().forParkTraffic = 1;
         }},
    };
    for (const ExclusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        gf_clearStands();
        g_bufferedCallsigns.clear();
        g_staticParkingPlan.clear();
        g_liveParkedTimes.clear();
        g_parkedAircraft.clear();
        addLoneStands(1);
        addOption(stand("S0"), "KLM", "B738", "PH-BXA", "KLM1", "KLM2", 1, "20");
        addOption(stand("S0"), "DLH", "A320", "D-AIPA", "DLH5", "", 1, "19");
        // Arranged last, after the tables are cleared and both options exist, so that each case
        // sees its own obstacle alone.
        c.arrange(*this);
        EXPECT_TRUE(search({1, 20}, 0).empty());
        // Number 0 is the mark of an option taken out; later levels pass over it.
        EXPECT_EQ(stand("S0").options[0].number, 0u);
        EXPECT_EQ(stand("S0").taken, 0);
        // One level back from 20 is 19, where the DLH option is. It can be picked because the
        // failed level 0 left the stand free.
        const auto later = search({1, 20}, 1);
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(later.front().callsign, "DLH5");
    }
}

TEST_F(StaticParkingTest, ARegistrationPickedAtAnEarlierLevelIsNotPickedAgain) {
    addLoneStands(2);
    addOption(stand("S0"), "KLM", "B738", "PH-BXA", "KLM1", "", 1, "20");
    addOption(stand("S1"), "KLM", "B738", "PH-BXA", "KLM7", "", 1, "19");
    // Handing the first level's picks on is what makes the second search refuse PH-BXA. The
    // callsigns KLM1 and KLM7 differ, so only the registration links the two options.
    accumulated = search({1, 20}, 0);
    ASSERT_EQ(accumulated.size(), 1u);
    EXPECT_TRUE(search({1, 20}, 1).empty());
    EXPECT_EQ(stand("S1").options[0].number, 0u);
}

TEST_F(StaticParkingTest, AStaticAircraftInTheSimulatorNextDoorKeepsAWideTypeAway) {
    addStand("A1", 0.0, 0.0, 40.0);
    addStand("A2", 48.0, 0.0, 40.0);
    finishStands();
    addOption(stand("A1"), "KLM", "B744", "", "KLM685", "", 1, "20");
    addOption(stand("A1"), "KLM", "E190", "", "KLM1700", "", 1, "19");
    // The static aircraft stands at A2 and is in the simulator, so its real wingspan counts
    // against whatever is to be put on A1.
    AiAircraft& next = addStatic("DLH9*", "B744", stand("A2"), AI_IN_SIM, {1, 20});
    next.halfWingspanNm = gf_wingspanOf("B744");

    // 48 m apart: a second B744 would touch (64.4 m), an E190 clears it
    // (46.6 m).
    EXPECT_TRUE(search({1, 20}, 0).empty());
    EXPECT_EQ(stand("A1").options[0].number, 1u); // not excluded, only not a candidate
    ASSERT_EQ(search({1, 20}, 1).size(), 1u);

    // Still being created: it does not count.
    stand("A1").taken = 0;
    next.state = AI_CREATION_QUEUED;
    // The B744 option can be found again because lack of room never set its number to 0, and the
    // stand taken by the E190 was freed just before.
    ASSERT_EQ(search({1, 20}, 0).size(), 1u);
}

TEST_F(StaticParkingTest, ATakenStandMarksItsNeighboursAndHelicopterStandsNeedTheSetting) {
    addStand("A1", 0.0, 0.0, 40.0);
    addStand("A2", 45.0, 0.0, 40.0);
    addStand("H1", 0.0, 500.0, 20.0, false, false, true);
    finishStands();
    addOption(stand("A1"), "KLM", "B738", "", "KLM1", "", 1, "20");
    addOption(stand("A2"), "KLM", "B738", "", "KLM2", "", 1, "20");
    addOption(stand("H1"), "PVT", "EC35", "", "DHELI", "", 1, "20");
    // Both A options match at level 0, but picking A1 marks A2 as having a taken neighbour within
    // the same search, so one pick is left. H1 is passed over while the helicopter setting is off.
    auto picks = search({1, 20}, 0);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(standOf(picks.front()), "A1");
    EXPECT_EQ(stand("A2").neighbourTaken, 1);

    HELICOPTERS.store(true);
    // A1 is still taken and A2 still marked from the first search, so the helicopter stand is the
    // only new pick.
    picks = search({1, 20}, 0);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(standOf(picks.front()), "H1");
}

struct KeepCase {
    const char* name;
    const char* staticCallsign; // "" no static aircraft at the stand
    const char* staticType;
    bool fromParkTraffic;
    bool alwaysKept; // the option of KLM2 (arrival) or KLM3/KLM4 is chosen every time
    const char* keptCallsign;
};

// Among several options of a stand, the one its option-based static aircraft
// shows goes first, by arrival or departure callsign; otherwise the choice
// is random.
TEST_F(StaticParkingTest, AStandKeepsTheOptionItsStaticAircraftShows) {
    // KLM4 is the departure callsign of the option that arrives as KLM3, so that option is kept
    // and reported as KLM3. The type must match as well, and an aircraft placed from parked
    // traffic gives its option no preference.
    const KeepCase cases[] = {
        {"shown under the arrival callsign", "KLM2*", "B738", false, true, "KLM2"},
        {"shown under the departure callsign", "KLM4*", "B738", false, true, "KLM3"},
        {"another type", "KLM2*", "A320", false, false, "KLM2"},
        {"placed from parked traffic", "KLM2*", "B738", true, false, "KLM2"},
        {"no static aircraft", "", "B738", false, false, "KLM2"},
    };
    // Enough runs to tell a fixed choice from a random one: with an even choice among three
    // options, the same one 40 times in a row has a chance of about 1 in 3 to the power of 40.
    constexpr int kRuns = 40;
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        gf_clearStands();
        g_parkedAircraft.clear();
        addLoneStands(1);
        addOption(stand("S0"), "KLM", "B738", "", "KLM1", "", 1, "20");
        addOption(stand("S0"), "KLM", "B738", "", "KLM2", "", 1, "20");
        addOption(stand("S0"), "KLM", "B738", "", "KLM3", "KLM4", 1, "20,21");
        if (*c.staticCallsign != '\0')
            addStatic(c.staticCallsign, c.staticType, stand("S0"), AI_CREATION_QUEUED, {1, 18},
                      c.fromParkTraffic);
        int kept = 0;
        for (int run = 0; run < kRuns; ++run) {
            Stand& s0 = stand("S0");
            // Each run starts from a free stand with all options numbered from 1 again, otherwise
            // the previous search would decide the outcome.
            s0.taken = 0;
            std::uint32_t number = 0;
            for (StandOption& option : s0.options)
                option.number = ++number;
            const auto picks = search({1, 20}, 0);
            ASSERT_EQ(picks.size(), 1u);
            kept += picks.front().callsign == c.keptCallsign ? 1 : 0;
        }
        if (c.alwaysKept) {
            EXPECT_EQ(kept, kRuns);
        } else {
            EXPECT_LT(kept, kRuns);
        }
    }
}

// stays is 1 when the aircraft is still at the stand in the next half-hour, and 0 when it leaves
// within the current one.
struct StaysCase {
    const char* name;
    const char* hours;
    HalfHourSlot now;
    const char* nextDayHours; // option of the next weekday, same airline and type; "" none
    std::uint8_t stays;
};

TEST_F(StaticParkingTest, ATurnaroundLeavingWithinTheHalfHourDoesNotStay) {
    // After half-hour 47 comes 0 of the next weekday, which the option's own hours cannot list.
    // The search then looks for an option of the same airline and type on that day: "0,1" covers
    // 00:00, "1" starts too late. The callsign KLM9 differs on purpose and does not matter.
    const StaysCase cases[] = {
        {"still there next half-hour", "20,21", {1, 20}, "", 1},
        {"leaves within this half-hour", "20", {1, 20}, "", 0},
        {"across midnight, there at 00:00", "47", {1, 47}, "0,1", 1},
        {"across midnight, gone at 00:00", "47", {1, 47}, "1", 0},
    };
    for (const StaysCase& c : cases) {
        SCOPED_TRACE(c.name);
        gf_clearStands();
        addLoneStands(1);
        addOption(stand("S0"), "KLM", "B738", "", "KLM1234", "KLM1235", 1, c.hours);
        if (*c.nextDayHours != '\0')
            addOption(stand("S0"), "KLM", "B738", "", "KLM9", "", 2, c.nextDayHours);
        const auto picks = search(c.now, 0);
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_EQ(picks.front().stays, c.stays);
    }
}

// Wanted 10 with 4 stands already planned from parked traffic: level 0 gives
// 3 picks, level 1 gives 5; the 3 stay and 2 of the 5 go at random.
TEST_F(StaticParkingTest, TheSurplusOfTheLastLevelIsDroppedAtRandom) {
    addLoneStands(12);
    // These four stand for aircraft already planned from parked traffic: their stands are taken
    // and they count towards the wanted 10.
    for (int i = 0; i < 4; ++i) {
        stand(fmt::format("S{}", i)).taken = 1;
        g_staticParkingPlan.push_back(StaticParkingEntry{10001u + i, 0, "PVT", "C172",
                                                         stand(fmt::format("S{}", i)).number,
                                                         fmt::format("PT{}", i), "", "", 1, 1});
    }
    for (int i = 4; i < 7; ++i)
        addOption(stand(fmt::format("S{}", i)), "KLM", "B738", "", fmt::format("NOW{}", i), "", 1, "20");
    for (int i = 7; i < 12; ++i)
        addOption(stand(fmt::format("S{}", i)), "KLM", "B738", "", fmt::format("EARLIER{}", i), "", 1, "19");

    std::set<std::string> dropped;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Fixed seeds make every run repeatable while still giving different drops.
        gf_randomEngine().seed(seed);
        g_staticParkingPlan.resize(4);
        // Undoes the previous run: only S0 to S3 stay taken, and options that were taken out
        // become available again. The plan was cut back to its first four entries above.
        for (Stand& s : g_stands) {
            s.taken = s.number <= stand("S3").number ? 1 : 0;
            for (StandOption& option : s.options)
                option.number = 1;
        }
        // Four entries plus 3 picks of level 0 make 7, still short of 10, so level 1 is searched.
        // Its 5 picks make 12, and 2 of them have to go.
        lf_planFromOptions({1, 20}, 10, 4);
        ASSERT_EQ(g_staticParkingPlan.size(), 10u);
        int now = 0;
        for (const StaticParkingEntry& entry : g_staticParkingPlan) {
            now += entry.callsign.starts_with("NOW") ? 1 : 0;
            if (entry.callsign.starts_with("EARLIER")) {
                // The age of an entry is the level it was found at, in half-hours.
                EXPECT_EQ(entry.age, 1);
            }
        }
        EXPECT_EQ(now, 3);
        // Collects which of the level 1 callsigns are absent from this run's plan.
        for (int i = 7; i < 12; ++i)
            if (std::none_of(
                    g_staticParkingPlan.begin(), g_staticParkingPlan.end(),
                    [&](const StaticParkingEntry& e) { return e.callsign == fmt::format("EARLIER{}", i); }))
                dropped.insert(fmt::format("EARLIER{}", i));
    }
    EXPECT_GT(dropped.size(), 2u); // not always the same two
    // The last level searched in the real pass. The soft value stays at -1, as no soft option was
    // planned.
    EXPECT_EQ(g_lastRealFit, 1);
    EXPECT_EQ(g_lastSoftFit, -1);
}

TEST_F(StaticParkingTest, SoftOptionsNeedParkSoftOrParkFake) {
    addLoneStands(2);
    addOption(stand("S0"), "KLM", "B738", "", "KLM1", "", 1, "20");
    // The last argument makes this a soft option. It has no callsign, so the type C172 identifies
    // it below.
    addOption(stand("S1"), "PVT", "C172", "", "", "", 1, "20", true);
    lf_planFromOptions({1, 20}, 2, 0);
    EXPECT_EQ(g_staticParkingPlan.size(), 1u);
    EXPECT_EQ(g_statusWindow.softStaticMarker.load(), 0);

    PARK_FAKE.store(true);
    // The first call filled the plan and took S0; both are undone so that the second call starts
    // from nothing.
    g_staticParkingPlan.clear();
    for (Stand& s : g_stands)
        s.taken = 0;
    lf_planFromOptions({1, 20}, 2, 0);
    ASSERT_EQ(g_staticParkingPlan.size(), 2u);
    // Soft picks are added after the real ones, so the soft one is at the back.
    EXPECT_EQ(g_staticParkingPlan.back().type, "C172");
    EXPECT_EQ(g_statusWindow.softStaticMarker.load(), 1);
    EXPECT_EQ(g_lastSoftFit, 0);
}

TEST_F(StaticParkingTest, TheComputationOrdersThePlanMostRecentLastAndBlocksItsControls) {
    addLoneStands(4);
    addOption(stand("S0"), "KLM", "B738", "", "KLM0", "", 1, "20");
    addOption(stand("S1"), "KLM", "B738", "", "KLM1", "", 1, "17");
    addOption(stand("S2"), "KLM", "B738", "", "KLM2", "", 1, "19");
    addOption(stand("S3"), "KLM", "B738", "", "KLM3", "", 1, "2"); // beyond MAX_FIT
    // Callsigns collected by the traffic client have to reach the buffered set during the
    // computation, since the exclusions are checked against that set.
    g_rtTrafficClient.collectedCallsigns.insert("KLM9");
    gf_computeStaticParking();

    ASSERT_EQ(g_staticParkingPlan.size(), 3u);
    // Oldest first: KLM1 with age 3, KLM2 with age 1, KLM0 with age 0. Creation takes entries from
    // the back, so the most recent aircraft appears first.
    EXPECT_EQ(g_staticParkingPlan[0].callsign, "KLM1");
    EXPECT_EQ(g_staticParkingPlan[2].callsign, "KLM0"); // created first
    // Stays set after the computation, because the planned aircraft are still to be created.
    EXPECT_EQ(g_parkingBusy.load(), 1);
    EXPECT_EQ(g_bufferedCallsigns.count("KLM9"), 1u);
    // 3 of 4 stands filled is 75%.
    EXPECT_NE(test::logText().find("3 positions (75% vs wanted 100%, with Max fit=3 hours)"),
              std::string::npos);
}

TEST_F(StaticParkingTest, NothingToParkEnablesTheControlsAgain) {
    addLoneStands(3);
    addOption(stand("S0"), "KLM", "B738", "", "KLM0", "", 1, "20");
    CUSTOM_MAX_PARK.store(0);
    // Set beforehand, so that the 0 checked below proves the computation itself releases the
    // controls when the plan is empty.
    g_parkingBusy.store(1);
    gf_computeStaticParking();
    EXPECT_TRUE(g_staticParkingPlan.empty());
    EXPECT_EQ(g_parkingBusy.load(), 0);
    EXPECT_NE(test::logText().find("no parking positions found"), std::string::npos);
}

TEST_F(StaticParkingTest, MaxFitZeroLooksAtTheCurrentHalfHourOnly) {
    MAX_FIT.store(0);
    addLoneStands(2);
    addOption(stand("S0"), "KLM", "B738", "", "KLM0", "", 1, "20");
    // One level back, so it would be found with any larger reach; with 0 only level 0 is searched.
    addOption(stand("S1"), "KLM", "B738", "", "KLM1", "", 1, "19");
    gf_computeStaticParking();
    ASSERT_EQ(g_staticParkingPlan.size(), 1u);
    EXPECT_EQ(g_staticParkingPlan[0].callsign, "KLM0");
    EXPECT_NE(test::logText().find("1 real position found, Max fit=0.5 hours"), std::string::npos);
}

TEST_F(StaticParkingTest, TheReservedStandAndTheStandUnderTheUserAreBlocked) {
    addLoneStands(2);
    g_reservedStand = "S1";
    addOption(stand("S0"), "KLM", "B738", "", "KLM0", "", 1, "20");
    addOption(stand("S1"), "KLM", "B738", "", "KLM1", "", 1, "20");
    gf_computeStaticParking();
    ASSERT_EQ(g_staticParkingPlan.size(), 1u);
    EXPECT_EQ(g_staticParkingPlan[0].callsign, "KLM0");
    // The option of S1 matches the current half-hour just as that of S0 does, so the block alone
    // keeps it out of the plan.
    EXPECT_EQ(stand("S1").blocked, 1);
    // The reservation is a global and must not outlast this test.
    g_reservedStand.clear();
}

} // namespace

/*
 * Exercises the rules for a stand's options, each an airline and type on one weekday with a bitset
 * of 48 half-hours. gf_addOption and gf_updateOption change a StandOptions list, and the queries
 * read it. Options are addressed by number, and number 0 marks a removed one, which no longer
 * matches or fills a slot. Soft options are passed over when matching an aircraft but still fill
 * their slot.
 */
#include "airport_data/stand_option.h"

#include "core/data_base.h"
#include "support/airport_test.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>

namespace {

AircraftDescriptor lf_aircraft(const std::string& airline, const std::string& type) {
    AircraftDescriptor aircraft;
    aircraft.airline = airline;
    aircraft.type = type;
    return aircraft;
}

StandOption lf_option(std::uint32_t number, std::uint32_t day, std::initializer_list<int> hours,
                      bool soft = false) {
    StandOption option;
    option.airline = "KLM";
    option.type = "B738";
    option.number = number;
    option.day = day;
    option.soft = soft ? 1 : 0;
    for (const int h : hours)
        option.hours.set(static_cast<std::size_t>(h));
    return option;
}

using StandOptionTest = test::AirportDataTest;

// The list has numbers 5, 0, 0: the two removed options at the end are dropped first, and the new
// number is the last one left plus 1, so 6. An empty list starts at 1.
TEST_F(StandOptionTest, AddOptionDropsTrailingRemovedOptionsAndNumbersOn) {
    StandOptions options{lf_option(5, 1, {3}), lf_option(0, 1, {4}), lf_option(0, 1, {5})};
    const std::uint32_t number =
        gf_addOption(options, lf_aircraft("TRA", "B738"), false, {2, 14}, "TRA123", "");
    EXPECT_EQ(number, 6u);
    ASSERT_EQ(options.size(), 2u);
    const StandOption& added = options.back();
    EXPECT_EQ(added.number, 6u);
    EXPECT_EQ(added.airline, "TRA");
    EXPECT_EQ(added.type, "B738");
    EXPECT_EQ(added.day, 2u);
    EXPECT_TRUE(added.hours.test(14));
    EXPECT_EQ(added.hours.count(), 1u);
    EXPECT_EQ(added.open, 1);
    EXPECT_EQ(added.soft, 0);

    StandOptions empty;
    EXPECT_EQ(gf_addOption(empty, lf_aircraft("KLM", "E190"), true, {1, 0}, "", ""), 1u);
    EXPECT_EQ(empty.front().soft, 1);
}

TEST_F(StandOptionTest, AddOptionStripsOneTrailingUnderscore) {
    StandOptions options;
    gf_addOption(options, lf_aircraft("KLM", "B738"), false, {1, 1}, "KLM12_", "");
    gf_addOption(options, lf_aircraft("KLM", "B738"), false, {1, 1}, "KLM12__", "");
    EXPECT_EQ(options[0].callsign, "KLM12");
    EXPECT_EQ(options[1].callsign, "KLM12_");
}

// A registration found in g_registrations overrides the aircraft passed in; an unknown one,
// G-UNKN, leaves XXX and A388 as given.
TEST_F(StandOptionTest, AddOptionTakesAirlineAndTypeFromTheDataBase) {
    g_registrations["PH-BXA"] = RegcodeRecord{"KLM", "B738", "TRA", false};
    g_registrations["D-AIPX"] = RegcodeRecord{"DLH", "A320", "", false};
    StandOptions options;
    gf_addOption(options, lf_aircraft("XXX", "A388"), false, {3, 20}, "", "PH-BXA");
    gf_addOption(options, lf_aircraft("XXX", "A388"), false, {3, 20}, "", "DAIPX"); // found as D-AIPX
    gf_addOption(options, lf_aircraft("XXX", "A388"), false, {3, 20}, "", "G-UNKN");
    EXPECT_EQ(options[0].airline, "TRA"); // the operator wins over the airline
    EXPECT_EQ(options[0].type, "B738");
    EXPECT_EQ(options[1].airline, "DLH");
    EXPECT_EQ(options[1].type, "A320");
    // The lookup allows for the missing hyphen, but the option keeps the spelling it was given.
    EXPECT_EQ(options[1].registration, "DAIPX");
    EXPECT_EQ(options[2].airline, "XXX");
    EXPECT_EQ(options[2].type, "A388");
}

// 48 is one past the last half-hour, -1 one before the first. The size is checked afterwards
// because the list must not gain a half-made option.
TEST_F(StandOptionTest, AddOptionWithABadHalfHourThrowsAndLeavesTheList) {
    StandOptions options{lf_option(1, 1, {3})};
    EXPECT_THROW(gf_addOption(options, lf_aircraft("KLM", "B738"), false, {1, 48}, "", ""),
                 std::out_of_range);
    EXPECT_THROW(gf_addOption(options, lf_aircraft("KLM", "B738"), false, {1, -1}, "", ""),
                 std::out_of_range);
    EXPECT_EQ(options.size(), 1u);
}

TEST_F(StandOptionTest, UpdateOptionRecordsCallsigns) {
    StandOptions options{lf_option(1, 1, {3})};
    options[0].callsign = "KLM12";
    options[0].callsign2 = "KLM34";

    EXPECT_TRUE(gf_updateOption(options, {5, 4}, 1, "KLM56"));
    EXPECT_EQ(options[0].callsign2, "KLM56"); // a third callsign replaces the second
    EXPECT_TRUE(options[0].hours.test(4));    // the weekday is not compared

    // Without its underscore KLM12_ equals the first callsign, so neither field changes.
    EXPECT_TRUE(gf_updateOption(options, {1, 5}, 1, "KLM12_"));
    EXPECT_EQ(options[0].callsign, "KLM12");
    EXPECT_EQ(options[0].callsign2, "KLM56");

    options[0].callsign.clear();
    EXPECT_TRUE(gf_updateOption(options, {1, 6}, 1, "KLM78"));
    EXPECT_EQ(options[0].callsign, "KLM78");
}

// Nothing throws here: unlike in gf_addOption, a half-hour of 48 is reported by false and a log
// line.
TEST_F(StandOptionTest, UpdateOptionFailures) {
    StandOptions options{lf_option(0, 1, {3}), lf_option(2, 1, {3})};
    EXPECT_FALSE(gf_updateOption(options, {1, 4}, 0, "X")); // number 0 is never found
    EXPECT_FALSE(gf_updateOption(options, {1, 4}, 7, "X"));
    EXPECT_FALSE(gf_updateOption(options, {1, 48}, 2, "X"));
    EXPECT_TRUE(test::logHas("===> Update Option exception invalid bitset position day=1 hh=48"));
}

// One call of testRange: start is the highest bit tested, offset how far down the range goes from
// there, rest what remains for the previous day, or -1. Copying a RangeCase does not prolong the
// life of the array behind hours.
struct RangeCase {
    std::initializer_list<int> hours;
    std::int32_t start, offset;
    bool found;
    std::int32_t rest;
};

// Start 2 with offset 5 runs past midnight by 5 - 2 = 3 half-hours, which rest hands back. A hit
// sets rest to -1. For start 5 and offset 100 the difference of 95 is capped at 46.
TEST_F(StandOptionTest, TestRangeTable) {
    const RangeCase cases[] = {
        {{}, 2, 5, false, 3},    // bits 2, 1, 0 tested; 3 half-hours before midnight
        {{0}, 2, 5, true, -1},   // bit 0 inside the range
        {{3}, 2, 5, false, 3},   // bit 3 lies above the start
        {{}, 10, 3, false, -1},  // bits 10 down to 7; the range stays on the day
        {{7}, 10, 3, true, -1},  //
        {{6}, 10, 3, false, -1}, // bit 6 is below the range
        {{}, 5, 100, false, 46}, // at most 46 half-hours on the previous day
        {{47}, 47, 0, true, -1}, //
    };
    for (const RangeCase& c : cases) {
        StandOption option = lf_option(1, 1, c.hours);
        // 99 is no expected outcome, so the check of rest also proves that each call writes it.
        std::int32_t rest = 99;
        EXPECT_EQ(testRange(option, c.start, c.offset, rest), c.found) << c.start << "/" << c.offset;
        EXPECT_EQ(rest, c.rest) << c.start << "/" << c.offset;
    }
}

// Bit 47 is set and would lie in the range 48 to 46, yet a start beyond the day makes the whole
// call fail.
TEST_F(StandOptionTest, TestRangeBeyondTheDayIsLoggedAndFalse) {
    std::int32_t rest = 0;
    EXPECT_FALSE(testRange(lf_option(1, 1, {47}), 48, 2, rest));
    EXPECT_EQ(rest, -1);
    EXPECT_TRUE(test::logHas("===> exception invalid bitset position in testRange, start: 48, offset: 2"));
}

// The callsign alone is enough for a match, while the aircraft needs both airline and type. Soft
// and removed options are refused whatever else agrees.
TEST_F(StandOptionTest, CallsignOrTypeMatching) {
    const AircraftDescriptor klm = lf_aircraft("KLM", "B738");
    StandOption option = lf_option(1, 1, {3});
    option.callsign = "TRA1";
    EXPECT_TRUE(gf_optionMatchesCallsignOrType("XYZ", klm, option)); // airline and type
    EXPECT_TRUE(gf_optionMatchesCallsignOrType("TRA1", lf_aircraft("A", "B"), option));
    EXPECT_TRUE(gf_optionMatchesCallsignOrType("", lf_aircraft("A", "B"), option)); // empty second callsign
    option.soft = 1;
    EXPECT_FALSE(gf_optionMatchesCallsignOrType("TRA1", klm, option));
    option.soft = 0;
    option.number = 0;
    EXPECT_FALSE(gf_optionMatchesCallsignOrType("TRA1", klm, option));

    const StandOptions options{lf_option(1, 1, {3})};
    // For a whole list an empty callsign gives false, although airline and type match and the
    // single check above accepts it.
    EXPECT_FALSE(gf_hasOptionForCallsignOrType(options, "", klm));
    EXPECT_TRUE(gf_hasOptionForCallsignOrType(options, "KLM1", klm));
    EXPECT_FALSE(gf_hasOptionForCallsignOrType(options, "KLM1", lf_aircraft("KLM", "B77W")));
}

// Half-hour 60 passes with an empty list because no bit is tested; with an option on the same day,
// 48 throws.
TEST_F(StandOptionTest, SlotFreedomCountsSoftOptionsButNotRemovedOnes) {
    EXPECT_TRUE(gf_isSlotFree({}, {1, 60})); // nothing to test against
    const StandOptions soft{lf_option(1, 3, {20}, true)};
    EXPECT_FALSE(gf_isSlotFree(soft, {3, 20}));
    EXPECT_TRUE(gf_isSlotFree(soft, {3, 21}));
    EXPECT_TRUE(gf_isSlotFree(soft, {4, 20}));
    const StandOptions removed{lf_option(0, 3, {20})};
    EXPECT_TRUE(gf_isSlotFree(removed, {3, 20}));
    EXPECT_THROW(gf_isSlotFree(soft, {3, 48}), std::out_of_range);
}

// Near means the half-hour itself or the one before or after, and the wrap stays on the same
// weekday: slot 0 of day 2 finds bit 47 of day 2. The first match in list order wins, so option 1
// comes before option 2, which has bit 0 itself.
TEST_F(StandOptionTest, FindOptionNearSlotWrapsAtMidnight) {
    StandOptions options{lf_option(1, 2, {47}), lf_option(2, 2, {0}), lf_option(3, 2, {10}, true),
                         lf_option(4, 2, {11})};
    for (StandOption& option : options)
        option.registration = "PH-BXA";
    EXPECT_EQ(gf_findOptionNearSlot(options, 2, 0, "PH-BXA") - options.begin(), 0); // bit 47 before 0
    EXPECT_EQ(gf_findOptionNearSlot(options, 2, 47, "PH-BXA") - options.begin(), 0);
    EXPECT_EQ(gf_findOptionNearSlot(options, 2, 10, "PH-BXA") - options.begin(), 3); // soft one skipped
    EXPECT_EQ(gf_findOptionNearSlot(options, 2, 30, "PH-BXA"), options.end());
    EXPECT_EQ(gf_findOptionNearSlot(options, 3, 0, "PH-BXA"), options.end());
    EXPECT_EQ(gf_findOptionNearSlot(options, 2, 0, "PH-BXB"), options.end());
    EXPECT_THROW(gf_findOptionNearSlot(options, 2, 48, "PH-BXA"), std::out_of_range);
}

} // namespace

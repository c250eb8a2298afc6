/*
 * Checks which livery the matcher gives an aircraft, depending on MATCHING_DEPTH and on what is
 * known about the aircraft. The fixture builds a small index and marks two titles as special; a
 * table then states, for each depth, the titles allowed and the step that must have found them.
 * Titles are drawn at random, so each row is drawn many times and the set of results is compared.
 * Other tests cover static aircraft, refused titles and the random pick itself. The match works
 * with views into the index, so the index must be built before any title is looked up.
 */
#include "core/data_base.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "liveries/match_statistics.h"
#include "liveries/matcher.h"
#include "liveries/regcode_sources.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using Titles = std::set<std::string>;

class MatcherTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
        for (const char* type : {"C150", "B744", "B748"})
            g_aircraftTypes.insert(type);
        g_heavyTypes.insert("B744");
        g_largeTypes.insert("A321");
        g_similarTypeGroups = {{"A319", "A320", "A321"}, {"B744", "B748"}};
        // This registration leads to DLH although the table row that uses it names the airline
        // CFG. The row expects a DLH livery, so the airline of the record is tried as well.
        g_registrations["D-ABCD"] = RegcodeRecord{"DLH", "A321", "EWG", false};
        fs::create_directories("output/info");
        gf_openLog();
        auto add = [](const char* airline, const char* type, const char* title, bool cargo = false,
                      const char* atcId = "") {
            g_liveries.emplace_back(1, airline, type, cargo, title, atcId, false);
        };
        add("DLH", "A320", "DLH A320 1");
        add("DLH", "A320", "DLH A320 2");
        add("DLH", "A320", "DLH A320 REG", false, "D-AIPA");
        add("DLH", "A320", "DLH A320 SPECIAL");
        add("DLH", "A320", "DLH A320 F", true);
        add("DLH", "A321", "DLH A321");
        add("BAW", "A320", "BAW A320");
        add("ZZZ", "A320", "ZZZ A320");
        add("ZZZ", "C172", "ZZZ C172");
        add("PVT", "C172", "PVT C172");
        add("ABC", "SR22", "ABC SR22");
        add("CLX", "B748", "CLX B748 F", true);
        add("MPH", "A320", "MPH SPECIAL");
        // The index has to exist before the special titles are looked up below, because the
        // special lists hold views into it. The store can go right after the build.
        lf_processScannedLiveries();
        g_liveries.clear();
        // Special liveries: chosen by their registration only.
        for (const char* title : {"DLH A320 SPECIAL", "MPH SPECIAL"}) {
            const std::string_view view = lf_findIndexedTitle(title);
            g_specialLiveries.push_back(view);
            g_specialTitleSet.insert(view);
        }
        // The special livery was added without an atc id, so its registration is entered by hand.
        // It is the only way to reach this title.
        g_regcodeLiveries.emplace("D-AIPS", lf_findIndexedTitle("DLH A320 SPECIAL"));
        // A fixed seed repeats the same draws in each run, so the tests cannot fail by chance now
        // and then.
        gf_randomEngine().seed(42);
    }
};

// One aircraft with the results expected for it. Both arrays are indexed by depth minus one; step
// 0 goes with an empty title set and means that no match is expected.
struct Evidence {
    const char* name;
    const char* airline;
    const char* type;
    const char* registration;
    std::uint32_t category;
    bool cargo;
    // The titles the matcher may give at MATCHING_DEPTH 1..4, and the step.
    Titles titles[4];
    int step[4];
};

AircraftDescriptor lf_aircraft(const char* airline, const char* type, const char* registration = "") {
    AircraftDescriptor aircraft;
    aircraft.airline = airline;
    aircraft.type = type;
    aircraft.registration = registration;
    return aircraft;
}

AircraftDescriptor lf_aircraft(const Evidence& e) {
    return lf_aircraft(e.airline, e.type, e.registration);
}

// These sets must stay above g_table, which copies them while the globals of the file are set up
// in order of definition. g_dlhA320 leaves out the special and the cargo title, as neither may be
// drawn for a DLH passenger aircraft.
const Titles g_none;
const Titles g_dlhA320 = {"DLH A320 1", "DLH A320 2", "DLH A320 REG"};
const Titles g_light = {"ZZZ C172", "PVT C172", "ABC SR22"};

// The steps are: 1 registration, 2 airline and type, 3 airline and similar type, 4 generic ZZZ
// livery, 5 type alone, 6 any light model. Step 1 works from depth 1, step 2 from depth 2, and
// steps 3, 5 and 6 from depth 3. Step 4 needs depth 4, except for the private C172, which gets its
// ZZZ livery from depth 2 on. Cargo BAW may take a passenger livery of its own airline, but cargo
// XYZ SR22 gets nothing where the passenger flight gets ABC SR22.
const std::vector<Evidence> g_table = {
    {"registration",
     "BAW",
     "B738",
     "D-AIPA",
     2,
     false,
     {{"DLH A320 REG"}, {"DLH A320 REG"}, {"DLH A320 REG"}, {"DLH A320 REG"}},
     {1, 1, 1, 1}},
    {"registration without dash",
     "BAW",
     "B738",
     "DAIPA",
     2,
     false,
     {{"DLH A320 REG"}, {"DLH A320 REG"}, {"DLH A320 REG"}, {"DLH A320 REG"}},
     {1, 1, 1, 1}},
    {"special by registration",
     "BAW",
     "B738",
     "D-AIPS",
     2,
     false,
     {{"DLH A320 SPECIAL"}, {"DLH A320 SPECIAL"}, {"DLH A320 SPECIAL"}, {"DLH A320 SPECIAL"}},
     {1, 1, 1, 1}},
    {"airline and type",
     "DLH",
     "A320",
     "",
     2,
     false,
     {g_none, g_dlhA320, g_dlhA320, g_dlhA320},
     {0, 2, 2, 2}},
    {"airline of the registration",
     "CFG",
     "A321",
     "D-ABCD",
     2,
     false,
     {g_none, {"DLH A321"}, {"DLH A321"}, {"DLH A321"}},
     {0, 2, 2, 2}},
    {"airline and similar type",
     "DLH",
     "A319",
     "",
     2,
     false,
     {g_none,
      g_none,
      {"DLH A320 1", "DLH A320 2", "DLH A320 REG", "DLH A321"},
      {"DLH A320 1", "DLH A320 2", "DLH A320 REG", "DLH A321"}},
     {0, 0, 3, 3}},
    {"generic airline", "XYZ", "A320", "", 2, false, {g_none, g_none, g_none, {"ZZZ A320"}}, {0, 0, 0, 4}},
    {"only special liveries",
     "MPH",
     "A320",
     "",
     2,
     false,
     {g_none, g_none, g_none, {"ZZZ A320"}},
     {0, 0, 0, 4}},
    {"heavy never by type alone", "XYZ", "B744", "", 3, true, {g_none, g_none, g_none, g_none}, {0, 0, 0, 0}},
    {"private aircraft",
     "PVT",
     "C172",
     "",
     0,
     false,
     {g_none, {"ZZZ C172"}, {"ZZZ C172"}, {"ZZZ C172"}},
     {0, 4, 4, 4}},
    {"light by type alone",
     "XYZ",
     "SR22",
     "",
     0,
     false,
     {g_none, g_none, {"ABC SR22"}, {"ABC SR22"}},
     {0, 0, 5, 5}},
    {"light by a random light model",
     "XYZ",
     "C150",
     "",
     0,
     false,
     {g_none, g_none, g_light, g_light},
     {0, 0, 6, 6}},
    {"cargo livery of the airline",
     "DLH",
     "A320",
     "",
     2,
     true,
     {g_none, {"DLH A320 F"}, {"DLH A320 F"}, {"DLH A320 F"}},
     {0, 2, 2, 2}},
    {"cargo takes a passenger livery of its airline",
     "BAW",
     "A320",
     "",
     2,
     true,
     {g_none, {"BAW A320"}, {"BAW A320"}, {"BAW A320"}},
     {0, 2, 2, 2}},
    {"cargo by type alone takes cargo only",
     "XYZ",
     "SR22",
     "",
     0,
     true,
     {g_none, g_none, g_none, g_none},
     {0, 0, 0, 0}},
};

TEST_F(MatcherTest, DepthTimesEvidence) {
    for (int depth = 1; depth <= 4; ++depth) {
        MATCHING_DEPTH.store(depth);
        for (const auto& row : g_table) {
            Titles seen;
            // No row has more than four candidates. With four equally likely titles, thirty draws
            // miss a given one with a chance of 0.75 to the power of 30, about 0.0002.
            for (int draw = 0; draw < 30; ++draw) {
                // The counters run on through the whole test, so each draw is judged by the change
                // against this copy.
                const auto before = g_matchStepCounts;
                // The aircraft is a named variable because the match goes on looking at it and
                // must not outlive it.
                const AircraftDescriptor aircraft = lf_aircraft(row);
                LiveryMatch match(aircraft, row.category, row.cargo ? 1 : 0);
                gf_matchLiveLivery(match);
                if (match.title.empty()) {
                    // A failed match may not move any of the step counters.
                    EXPECT_EQ(g_matchStepCounts, before) << row.name << " depth " << depth;
                    continue;
                }
                seen.insert(std::string(match.title));
                const int step = row.step[depth - 1];
                // Stops a row that expects no match but got a title, before step 0 would index the
                // counters at -1.
                ASSERT_GE(step, 1) << row.name << " depth " << depth << " got " << match.title;
                EXPECT_EQ(g_matchStepCounts[step - 1], before[step - 1] + 1)
                    << row.name << " depth " << depth;
            }
            // Every candidate of the step is drawn at some time.
            EXPECT_EQ(seen, row.titles[depth - 1]) << row.name << " depth " << depth;
        }
    }
}

TEST_F(MatcherTest, StaticAircraftTakeTheStandsCargoFlag) {
    MATCHING_DEPTH.store(4);
    const AircraftDescriptor aircraft = lf_aircraft("DLH", "A320");
    LiveryMatch match(aircraft);
    // The match was built without a cargo flag. The true passed here sets it to 1 and steers the
    // choice to the only DLH cargo livery.
    EXPECT_TRUE(gf_matchStaticLivery(match, "C1", true));
    EXPECT_EQ(match.title, "DLH A320 F");
    EXPECT_EQ(match.cargo, 1);
    // A title already there stays, even when refused since.
    g_uncreatableLiveries.push_back("DLH A320 F");
    g_uncreatableTitleSet.insert("DLH A320 F");
    // This call asks for a passenger aircraft, but the match already has its title, so it returns
    // true without choosing again.
    EXPECT_TRUE(gf_matchStaticLivery(match, "P1", false));
    EXPECT_EQ(match.title, "DLH A320 F");
    // Static aircraft are left out of the step counts, which belong to live traffic.
    EXPECT_EQ(g_matchStepCounts, (std::array<std::uint32_t, 6>{}));
    const AircraftDescriptor unknown = lf_aircraft("", "B744");
    // With no airline and a heavy type, even depth 4 finds nothing. The call then returns false,
    // and the log names the stand, padded to eight columns.
    LiveryMatch unknownMatch(unknown, 3);
    LOG.store(true);
    EXPECT_FALSE(gf_matchStaticLivery(unknownMatch, "C1", true));
    EXPECT_NE(test::logText().find("C1      : "), std::string::npos);
}

TEST_F(MatcherTest, RefusedTitlesAreSkippedWithinTheStep) {
    MATCHING_DEPTH.store(4);
    // Two of the three ordinary DLH A320 titles are refused, so each of the twenty draws has to
    // give the third.
    g_uncreatableTitleSet.insert("DLH A320 1");
    g_uncreatableTitleSet.insert("DLH A320 REG");
    const AircraftDescriptor aircraft = lf_aircraft("DLH", "A320");
    for (int draw = 0; draw < 20; ++draw) {
        LiveryMatch match(aircraft);
        gf_matchLiveLivery(match);
        EXPECT_EQ(match.title, "DLH A320 2");
    }
    // With every livery of the step refused, the next step answers.
    g_uncreatableTitleSet.insert("DLH A320 2");
    LiveryMatch match(aircraft);
    gf_matchLiveLivery(match);
    // The generic livery answers here, not DLH A321, although A321 is in the same group of similar
    // types.
    EXPECT_EQ(match.title, "ZZZ A320");
    // A refused registration livery gives way to the airline's.
    const AircraftDescriptor registered = lf_aircraft("BAW", "A320", "D-AIPA");
    LiveryMatch registeredMatch(registered);
    gf_matchLiveLivery(registeredMatch);
    EXPECT_EQ(registeredMatch.title, "BAW A320");
}

TEST_F(MatcherTest, FsltlFlagOfLiveAircraft) {
    // Flag and index are cleared so that the new build holds just these two liveries and each
    // airline has a single possible title.
    g_liveriesProcessed.store(false);
    gf_clearLiveryIndex();
    // The mark stands in the middle of the title and still has to be found.
    g_liveries.emplace_back(1, "DLH", "A320", false, "x FSLTL_A320 DLH", "", false);
    g_liveries.emplace_back(1, "BAW", "A320", false, "BAW plain", "", false);
    lf_processScannedLiveries();
    MATCHING_DEPTH.store(2);
    AircraftDescriptor aircraft = lf_aircraft("DLH", "A320");
    LiveryMatch match(aircraft);
    gf_matchLiveLivery(match);
    EXPECT_EQ(match.fsltlTitle, 1);
    // The same match is used again, so its old title has to go first. The flag is still 1 from the
    // first call and must be set back to 0, not just left alone.
    match.title = {};
    // The match refers to this aircraft, so the new airline counts without building another match.
    aircraft.airline = "BAW";
    gf_matchLiveLivery(match);
    EXPECT_EQ(match.fsltlTitle, 0);
}

TEST_F(MatcherTest, PickRandomTitleFallsBackToTheEligible) {
    const std::string_view special = lf_findIndexedTitle("DLH A320 SPECIAL");
    const std::string_view plain = lf_findIndexedTitle("DLH A320 1");
    // Only one of 41 candidates may be used, so a few blind draws would mostly hit the special
    // title. Getting the plain one in all twenty rounds takes a final choice among the eligible
    // titles alone.
    TitleViews candidates(40, special);
    candidates.push_back(plain);
    const AircraftDescriptor aircraft;
    for (int i = 0; i < 20; ++i) {
        LiveryMatch match(aircraft);
        lf_pickRandomTitle(match, candidates);
        EXPECT_EQ(match.title, plain);
    }
    LiveryMatch match(aircraft);
    // With special titles only, the pick has to come to an end and leave the title empty.
    lf_pickRandomTitle(match, TitleViews{special, special});
    EXPECT_TRUE(match.title.empty());
}

} // namespace

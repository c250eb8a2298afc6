/*
 * Checks the index that lf_processScannedLiveries builds from the scanned store in g_liveries:
 * titles by airline, type and passenger or cargo kind, plus registrations, similar types and
 * category lists. The airline map owns the titles and the other maps refer to them by view, so
 * they have to be built and cleared together. A finished build sets g_liveriesProcessed, and while
 * that flag is set a further build is skipped. The build also reports to the log, the shown livery
 * count, a clash file and the category settings, which the tests read back.
 */
#include "core/data_base.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "liveries/livery_data.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_sources.h"
#include "liveries/similar_models.h"
#include "liveries/support/livery_test_support.h"
#include "platform/ui/ui.h"
#include "support/headless_window.h"
#include "support/test_folders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LiveryIndexTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
        fs::create_directories("output/info");
        gf_openLog();
        // The index outlives a test: each test builds its own.
        gf_clearLiveryIndex();
    }
    void build(std::list<LiveryData> store) {
        g_liveries = std::move(store);
        lf_processScannedLiveries();
        // With the store emptied, whatever a test looks up afterwards has to live in the index
        // itself and cannot be a view into the store.
        g_liveries.clear();
    }
};

// The title check is off, so a test may use one title in several records, as the duplicate and
// clash tests do.
LiveryData lf_livery(const char* airline, const char* type, const std::string& title, bool cargo = false,
                     const char* atcId = "") {
    return LiveryData(1, airline, type, cargo, title, atcId, false);
}

// Copies the views into strings and sorts them, so that the expectations do not depend on the
// order in which the index lists its titles.
std::vector<std::string> lf_sorted(const TitleViews& views) {
    std::vector<std::string> titles(views.begin(), views.end());
    std::sort(titles.begin(), titles.end());
    return titles;
}

TEST_F(LiveryIndexTest, MapsByAirlineTypeAndKind) {
    build({lf_livery("DLH", "A320", "D1"), lf_livery("DLH", "A320", "D2"),
           lf_livery("DLH", "A320", "DC", true), lf_livery("BAW", "A320", "B1"),
           lf_livery("GEC", "B77W", "GC", true)});
    // The airline map keeps both kinds together, hence three entries for DLH A320: D1, D2 and the
    // cargo livery DC. The title maps below split them into two and one.
    EXPECT_EQ(g_airlineLiveries.at("DLH").at("A320").size(), 3u);
    EXPECT_EQ(lf_sorted(g_airlineModelTitles[g_paxTitles].at("DLH").at("A320")),
              (std::vector<std::string>{"D1", "D2"}));
    EXPECT_EQ(lf_sorted(g_airlineModelTitles[g_cargoTitles].at("DLH").at("A320")),
              std::vector<std::string>{"DC"});
    // An airline with cargo liveries only is listed in the cargo map only.
    EXPECT_EQ(g_airlineModelTitles[g_paxTitles].count("GEC"), 0u);
    EXPECT_TRUE(lf_airlineHasModel("GEC", "B77W"));
    EXPECT_FALSE(lf_airlineHasModel("GEC", "A320"));
    EXPECT_EQ(lf_sorted(g_modelTitles[g_paxTitles].at("A320")), (std::vector<std::string>{"B1", "D1", "D2"}));
    EXPECT_TRUE(lf_hasModel("B77W"));
    EXPECT_FALSE(lf_hasModel("B744"));
    // Views point at the titles the airline map owns.
    const std::string_view view = lf_findIndexedTitle("D2");
    EXPECT_EQ(view, "D2");
    // Comparing the addresses proves that the view shares the characters and is not an equal copy.
    // Common string implementations keep such a short text inside the string object, so moving a
    // livery would move its title. Views may therefore be taken only once the vectors have stopped
    // growing.
    EXPECT_EQ(view.data(), g_airlineLiveries.at("DLH").at("A320")[1].title.data());
    EXPECT_TRUE(lf_findIndexedTitle("none").empty());
    EXPECT_EQ(test::shownLiveryCount(), 5);
    const std::string log = test::logText();
    // A320 is the only passenger model; A320 and B77W are the two cargo models.
    EXPECT_NE(log.find("3 airlines, 1 pax aircraft models and 2 cargo aircraft models"), std::string::npos);
}

TEST_F(LiveryIndexTest, AnUnsortedStoreLosesNothing) {
    // The DLH A320 records are split by other airlines and types, so the build may not take
    // records of one kind to be neighbours. D1 appears twice and counts once, which turns five
    // records into four.
    build({lf_livery("DLH", "A320", "D1"), lf_livery("BAW", "A320", "B1"), lf_livery("DLH", "B738", "D3"),
           lf_livery("DLH", "A320", "D2"), lf_livery("DLH", "A320", "D1")});
    EXPECT_EQ(g_airlineLiveries.at("DLH").at("A320").size(), 2u);
    EXPECT_EQ(g_airlineLiveries.at("DLH").at("B738").size(), 1u);
    EXPECT_EQ(test::shownLiveryCount(), 4);
}

TEST_F(LiveryIndexTest, ASecondBuildIsSkippedUntilCleared) {
    build({lf_livery("DLH", "A320", "D1")});
    // The flag from the first build is still set, so this call adds nothing and only logs that it
    // was skipped. The BAW record is dropped with the store.
    build({lf_livery("BAW", "A320", "B1")});
    EXPECT_EQ(g_airlineLiveries.count("BAW"), 0u);
    EXPECT_NE(test::logText().find("Processing scanned liveries skipped; already done in previous start-up"),
              std::string::npos);
    gf_clearLiveryIndex();
    EXPECT_TRUE(g_airlineLiveries.empty());
    EXPECT_TRUE(g_indexedTitles.empty());
    EXPECT_FALSE(g_liveriesProcessed.load());
    build({lf_livery("BAW", "A320", "B1")});
    EXPECT_EQ(g_airlineLiveries.count("DLH"), 0u);
    EXPECT_EQ(g_airlineLiveries.count("BAW"), 1u);
}

TEST_F(LiveryIndexTest, ClearingEmptiesEverythingBuiltWithTheIndex) {
    // The groups have to be there before the build, since the lists of similar types are made from
    // them. The three records are chosen so that each container checked below has an entry first;
    // finding them empty after the clearing would otherwise prove nothing.
    g_similarTypeGroups = {{"A319", "A320", "A321"}};
    build({lf_livery("DLH", "A320", "D1", false, "D-AIPA"), lf_livery("DLH", "A321", "D2"),
           lf_livery("PVT", "C172", "P1")});
    EXPECT_FALSE(g_regcodeLiveries.empty());
    EXPECT_FALSE(g_similarTypeLists.empty());
    EXPECT_FALSE(g_airlineSimilarModels.empty());
    EXPECT_FALSE(g_lightModels.empty());
    gf_clearLiveryIndex();
    EXPECT_TRUE(g_regcodeLiveries.empty());
    EXPECT_TRUE(g_similarTypeLists.empty());
    EXPECT_TRUE(g_airlineSimilarModels.empty());
    EXPECT_TRUE(g_lightModels.empty());
    // The outer container with its passenger and cargo slots stays; only the maps in it are
    // emptied.
    for (const auto& kind : g_modelTitles)
        EXPECT_TRUE(kind.empty());
    for (const auto& kind : g_airlineModelTitles)
        EXPECT_TRUE(kind.empty());
}

TEST_F(LiveryIndexTest, CategorySummary) {
    // HELICOPTERS starts off and HIGH_PERF_AIRCRAFT starts on, and neither category has a livery.
    // Only a setting that was on can be switched off, so the log must name the second and not the
    // first.
    LIGHT_AIRCRAFT.store(true);
    HELICOPTERS.store(false);
    HIGH_PERF_AIRCRAFT.store(true);
    std::list<LiveryData> store = {lf_livery("GEC", "B77W", "Heavy pax"),
                                   lf_livery("GEC", "B77W", "Heavy cargo", true),
                                   lf_livery("ZZZ", "A320", "Generic")};
    // 21 light types: two lines of the model list.
    for (int i = 0; i < 21; ++i) {
        const std::string type = fmt::format("L{:03}", i);
        g_aircraftTypes.insert(type);
        store.push_back(lf_livery("PVT", type.c_str(), "light " + type));
    }
    build(store);
    const std::string log = test::logText();
    // B77W has a passenger and a cargo livery but is listed once. The single A320 is the ZZZ one,
    // so it makes up the Large count as well as the generic count.
    for (const char* line : {
             "Category Light: 21 pax liveries\r\n",
             "  "
             "L000,L001,L002,L003,L004,L005,L006,L007,L008,L009,L010,L011,L012,L013,L014,L015,L016,L017,L018,"
             "L019\r\n",
             "  L020\r\n",
             "Category Buzjets: No livery found",
             "Category Large: 1 pax liverie\r\n",
             "Category Heavy: 1 pax liverie and 1 cargo liverie\r\n",
             "  B77W\r\n",
             "Category HighPerf: No livery found",
             "HIGH_PERF_AIRCRAFT temporary switched off because you do not have High Perf aircraft installed",
             "Category Rotorcraft: No livery found",
             "1 model have a generic livery",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("HELICOPTERS temporary switched off"), std::string::npos);
    EXPECT_FALSE(HIGH_PERF_AIRCRAFT.get());
    EXPECT_TRUE(LIGHT_AIRCRAFT.get());
    EXPECT_EQ(g_lightModels.size(), 21u);
    EXPECT_TRUE(g_buzjetModels.empty());
}

// A category switched off for want of liveries shows off in its box (a
// greyed tick would say it is still on) and cannot be switched on again.
TEST_F(LiveryIndexTest, ACategorySwitchedOffIsUntickedAndDisabled) {
    // The boxes are real controls and need a window to live in; without one the rest of the test
    // has no meaning, hence the ASSERT.
    ASSERT_TRUE(test::openHeadlessWindow());
    for (auto [setting, x] :
         {std::pair{&LIGHT_AIRCRAFT, 323}, {&HELICOPTERS, 430}, {&HIGH_PERF_AIRCRAFT, 536}}) {
        // The setting is on before its box is created, so a box found unticked later was unticked
        // by the build.
        setting->store(true);
        gf_createCheckBox(*setting, x);
    }
    // One light livery is enough to keep LIGHT_AIRCRAFT on, while the two other categories stay
    // without any and are switched off.
    build({lf_livery("PVT", "C172", "light C172")});
    EXPECT_TRUE(ui::isChecked(LIGHT_AIRCRAFT.controlId));
    EXPECT_TRUE(ui::isEnabled(LIGHT_AIRCRAFT.controlId));
    for (const CheckBoxParameter* setting : {&HELICOPTERS, &HIGH_PERF_AIRCRAFT}) {
        EXPECT_FALSE(setting->get()) << setting->name;
        EXPECT_FALSE(ui::isChecked(setting->controlId)) << setting->name;
        EXPECT_FALSE(ui::isEnabled(setting->controlId)) << setting->name;
    }
    // The checks above use EXPECT and do not leave the test when they fail, so the window is
    // closed in that case too.
    ui::destroyMainWindow();
}

TEST_F(LiveryIndexTest, TwentyTypesFitOneLine) {
    std::vector<std::string> types;
    for (int i = 0; i < 20; ++i)
        types.push_back(fmt::format("T{:02}", i));
    // Exactly twenty types is the limit of one line, where a wrong wrap would add a second line
    // with nothing but its indent. Category 5 is the rotorcraft one: the list passed in also ends
    // up in g_rotorcraftModels.
    lf_logModelList(types, 5);
    const std::string log = test::logText();
    EXPECT_NE(
        log.find("  T00,T01,T02,T03,T04,T05,T06,T07,T08,T09,T10,T11,T12,T13,T14,T15,T16,T17,T18,T19\r\n"),
        std::string::npos);
    EXPECT_EQ(log.find("\r\n  \r\n"), std::string::npos);
    EXPECT_EQ(g_rotorcraftModels, types);
}

TEST_F(LiveryIndexTest, NoGenericLiveries) {
    build({lf_livery("DLH", "A320", "D1")});
    EXPECT_NE(test::logText().find("No generic liveries"), std::string::npos);
}

TEST_F(LiveryIndexTest, InlineRegcodesAndTheirClashes) {
    // D-AIPA is claimed by two different titles: the first keeps it and the second is reported.
    // D-AISA is also given twice, but with the same title, so it is no clash although the airlines
    // differ. That leaves two registrations and one line in the file.
    build({lf_livery("DLH", "A320", "First", false, "D-AIPA"),
           lf_livery("DLH", "A320", "Second", false, "D-AIPA"),
           lf_livery("DLH", "A321", "Own", false, "D-AISA"),
           lf_livery("KLM", "A321", "Own", false, "D-AISA")});
    EXPECT_EQ(g_regcodeLiveries.at("D-AIPA"), "First");
    EXPECT_EQ(g_regcodeLiveries.at("D-AISA"), "Own");
    EXPECT_EQ(test::fileLines("output/errors/InlineRegcodes.txt"),
              std::vector<std::string>{"[DLH A320] D-AIPA \"Second\" => in use by \"First\""});
    EXPECT_NE(
        test::logText().find("===> 1 in-line regcode clashes, see \"output/errors/InlineRegcodes.txt\""),
        std::string::npos);
    EXPECT_NE(test::logText().find("2 registration codes"), std::string::npos);
}

TEST_F(LiveryIndexTest, NoClashWritesNoFile) {
    build({lf_livery("DLH", "A320", "First", false, "D-AIPA")});
    EXPECT_FALSE(fs::exists("output/errors/InlineRegcodes.txt"));
    EXPECT_EQ(test::logText().find("in-line regcode clashes"), std::string::npos);
}

} // namespace

namespace {

TEST_F(LiveryIndexTest, ARebuildAfterTheFlagWasClearedStartsFromNothing) {
    build({lf_livery("DLH", "A320", "D1", false, "D-AIPA")});
    // The window clears only the flag.
    g_liveriesProcessed.store(false);
    // The old entries are still there when this build starts, so it has to clear them itself.
    // Otherwise A320 would list two passenger titles, D1 and B1, where one is expected.
    build({lf_livery("BAW", "A320", "B1")});
    EXPECT_EQ(g_airlineLiveries.count("DLH"), 0u);
    EXPECT_TRUE(lf_findIndexedTitle("D1").empty());
    EXPECT_EQ(g_regcodeLiveries.count("D-AIPA"), 0u);
    EXPECT_EQ(g_modelTitles[g_paxTitles].at("A320").size(), 1u);
}

} // namespace

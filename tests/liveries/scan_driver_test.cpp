/*
 * Runs the livery scan over small folder trees and checks what it leaves in the result files, the
 * log and the global lists. The flags of gf_runLiveryScan choose rescan, automatic folder choice
 * and priority; tasks then read the aircraft.cfg files and claim titles in g_scannedTitles.
 * Accepted liveries pass through g_liveries into the scanned file and the index, after which
 * g_liveries is empty. Some tests call a single inner step instead. Task limit, exit request and
 * claimed titles are global, so the order in which a test sets and clears them matters.
 */
#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/tasks.h"
#include "liveries/code_fixes.h"
#include "liveries/folder_walk.h"
#include "liveries/liveries.h"
#include "liveries/scan_lists.h"
#include "liveries/support/livery_test_support.h"
#include "liveries/support/livery_tree.h"
#include "support/test_folders.h"
#include "support/process_limits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <list>
#include <thread>

namespace fs = std::filesystem;
using test::fileLines;

namespace {

const fs::path g_data = fs::path(ORVL_TEST_DATA_DIR) / "liveries";

class ScanDriverTest : public test::FolderTest {
protected:
    // The result paths are relative to the current folder, so the output folders are made there. A
    // scan may remove output/errors again.
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
        fs::create_directories("output/info");
        fs::create_directories("output/errors");
        fs::copy_file(g_data / "fixes.xml", "fixes.xml");
        gf_readFixesFile("fixes.xml");
        gf_setTaskLimit(4);
        gf_openLog();
    }
    fs::path root() const { return fs::current_path() / "liveries"; }
    // Copies a fixture aircraft.cfg to root/relative.
    fs::path place(const char* fixture, const fs::path& relative) {
        const fs::path target = root() / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(g_data / fixture, target);
        return target;
    }
    std::vector<std::string> scannedTitles() {
        std::vector<std::string> titles;
        for (const auto& line : fileLines(g_liveriesScannedPath)) {
            const auto start = line.find("title=\"");
            // The 7 is the length of title=" and leads to the value. In a line that starts with
            // title="Top", start is 0 and the closing quote is at 10, so the length is 10 - 0 - 7
            // = 3. Lines without a title are passed over.
            if (start != std::string::npos)
                titles.push_back(line.substr(start + 7, line.find('"', start + 7) - start - 7));
        }
        return titles;
    }
};

TEST_F(ScanDriverTest, RescanOfAFixtureTree) {
    ORVL_SKIP_ON_WINDOWS("the expected lists join the folders with \"/\"");
    const fs::path planes = "lf1/fx-aircraft/SimObjects/Airplanes";
    place("a320_three_liveries.cfg", planes / "A320/aircraft.cfg");
    // The file name is matched without regard to case, so Aircraft.CFG is read; the .bak and _old
    // copies beside it are not.
    place("b738_utf16le.cfg", planes / "B738/Aircraft.CFG");
    place("b738_utf16le.cfg", planes / "B738/aircraft.cfg.bak");
    place("b738_utf16le.cfg", planes / "B738/aircraft_old.cfg");
    place("no_sections.cfg", planes / "Empty/aircraft.cfg");
    place("bad_numbering.cfg", planes / "Gap/aircraft.cfg");
    place("unknown_type.cfg", planes / "XB70/aircraft.cfg");
    place("fixed_type.cfg", planes / "Fixed/aircraft.cfg");
    place("stock_container.cfg", planes / "Stock/aircraft.cfg");
    const fs::path ivao = place("ivao_a320.cfg", "lf1/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg");
    // Textures exist for DLH and BAW but not for KLM, so two IVAO liveries are accepted and
    // [fltsim.2] ends up in the list of incomplete sections.
    fs::create_directories(ivao.parent_path() / "texture.DLH");
    fs::create_directories(ivao.parent_path() / "texture.BAW");
    // Not entered: folders named for airports and scenery publishers, and
    // paths of 250 characters or more.
    place("stock_container.cfg", "lf1/my-airport-pack/SimObjects/aircraft.cfg");
    place("stock_container.cfg", "lf1/flytampa-x/aircraft.cfg");
    // Makes the folder path 251 characters long: if root()/lf1 has 60, the name gets 190 and the
    // separator adds one.
    const std::string longName(250 - (root() / "lf1").string().size(), 'x');
    place("stock_container.cfg", fs::path("lf1") / longName / "aircraft.cfg");
    test::writeText(root() / "file.txt", "not a folder");

    // The missing folder and the plain file are logged and skipped without ending the run, so the
    // third entry supplies all ten liveries.
    std::vector<std::string> folders = {(root() / "missing").string(), (root() / "file.txt").string(),
                                        (root() / "lf1").string()};
    EXPECT_TRUE(gf_runLiveryScan(true, false, false, folders));

    // The order is not alphabetical by title: FX A20N Lufthansa stands before A320 DLH IVAO
    // Lufthansa.
    EXPECT_EQ(scannedTitles(),
              (std::vector<std::string>{"A320 BAW IVAO British", "FX A320 British Airways",
                                        "FX A20N Lufthansa", "A320 DLH IVAO Lufthansa",
                                        "FX A320 Lufthansa D-AIPA", "FX fixed type", "FX B738 KLM PH-BXA",
                                        "FX private owner", "FX B738 Transavia Cargo", "FX A320 Generic"}));
    const std::string log = test::logText();
    for (const std::string& line : std::vector<std::string>{
             (root() / "missing").string() + " does not exist, skipped!",
             (root() / "file.txt").string() + " is not a folder name, skipped!",
             "10 liveries found in " + (root() / "lf1").string(), "10 in total", "\nErrors:",
             "1 invalid model code, see ", "2 code fixes, see ", "1 invalid aircraft.cfg files, see ",
             "1 incomplete [fltsim.x] sections, see ", "1 empty aircraft.cfg files, see ", "10 liveries in "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(
        fileLines("output/errors/InvalidAircraftCodes.txt"),
        std::vector<std::string>{"XB70             in " + (root() / planes / "XB70/aircraft.cfg").string()});
    EXPECT_EQ(fileLines("output/errors/IncompleFltsimSections.txt"),
              std::vector<std::string>{(ivao.parent_path() / "texture.KLM").string() +
                                       " [fltsim.2] does not exist"});
    EXPECT_EQ(fileLines("output/info/AircraftCfgWithNoFltsimSection.txt"),
              std::vector<std::string>{(root() / planes / "Empty/aircraft.cfg").string()});
    EXPECT_EQ(fileLines("output/errors/Fixes.txt").size(), 2u);
    // By now the liveries are held in the index: g_liveries is empty, the processed flag is set
    // and no task is still counted as running.
    EXPECT_EQ(test::shownLiveryCount(), 10);
    EXPECT_TRUE(g_liveries.empty());
    EXPECT_TRUE(g_liveriesProcessed.load());
    EXPECT_EQ(g_runningTasks.load(), 0);
}

// Compares the files of a run with one task to those of a run with eight, text for text. Tasks can
// finish in any order, so neither the winner of a disputed title nor the order of the error lines
// may depend on timing.
TEST_F(ScanDriverTest, TheSameTreeGivesTheSameFilesWhateverTheTaskLimit) {
    test::LiveryTreeOptions options;
    options.files = 120;
    options.sectionsPerFile = 6;
    test::gf_writeLiveryTree(root() / "gen", options);
    // Titles taken by several files, code fixes and refusals in many files.
    for (int i = 0; i < 40; ++i) {
        place("fixed_type.cfg", fs::path("gen/dup") / std::to_string(i) / "aircraft.cfg");
        place("unknown_type.cfg", fs::path("gen/bad") / std::to_string(i) / "aircraft.cfg");
    }
    const std::vector<fs::path> outputs = {
        g_liveriesScannedPath, "output/errors/Fixes.txt", "output/errors/IncompleFltsimSections.txt",
        "output/errors/InvalidAircraftCodes.txt", "output/info/AirlineModelConversions.txt"};
    std::vector<std::string> first;
    for (const int limit : {1, 8}) {
        // Each pass starts with a cleared index and a fresh folder list, since the scan can change
        // the list it is given.
        gf_clearLiveryIndex();
        gf_setTaskLimit(limit);
        std::vector<std::string> folders = {(root() / "gen").string()};
        gf_runLiveryScan(true, false, false, folders);
        std::vector<std::string> contents;
        for (const auto& path : outputs)
            contents.push_back(test::readFile(path));
        if (first.empty())
            first = contents;
        else
            for (std::size_t i = 0; i < outputs.size(); ++i)
                EXPECT_EQ(contents[i], first[i]) << outputs[i];
    }
    // Guards against two results that are equal because both are empty. Of 40 copies of a file 39
    // come too late for a title, and the list has twice 39, or 78, lines.
    EXPECT_NE(first[0].find("FX fixed type"), std::string::npos);
    EXPECT_EQ(test::linesOf(first[2]).size(), 2u * 39);
}

TEST_F(ScanDriverTest, AFolderNamedForAnAirportIsReadAtItsTopOnly) {
    const std::string cfg = "[GENERAL]\nicao_type_designator=A320\n[fltsim.0]\nicao_airline=DLH\ntitle=";
    test::writeText(root() / "my-airport-liveries/aircraft.cfg", cfg + "Top\n");
    test::writeText(root() / "my-airport-liveries/sub/aircraft.cfg", cfg + "Below\n");
    // A folder named by the caller is opened although the walk would not enter one of that name.
    // Its sub folder is left out, though sub says nothing of an airport.
    std::vector<std::string> folders = {(root() / "my-airport-liveries").string()};
    gf_runLiveryScan(true, false, false, folders);
    EXPECT_EQ(scannedTitles(), std::vector<std::string>{"Top"});
    // A clean scan: no error files, and the emptied folder is not made again.
    EXPECT_FALSE(fs::exists("output/errors"));
    EXPECT_EQ(test::logText().find(" in total"), std::string::npos);
}

// A task that throws inside the walk (a base_container too short to cut)
// loses only its own file: it is counted out, logged twice, and the other
// files' liveries reach the store, whatever the task limit.
TEST_F(ScanDriverTest, ATaskThatThrowsLosesOnlyItsOwnFile) {
    ORVL_SKIP_ON_WINDOWS("the expected lists join the folders with \"/\"");
    auto cfg = [](const char* title) {
        return std::string("[GENERAL]\nicao_type_designator=A320\n[fltsim.0]\ntitle=") + title +
               "\nicao_airline=DLH\n";
    };
    test::writeText(root() / "a/aircraft.cfg", cfg("DLH A320 a"));
    const fs::path broken = root() / "b/aircraft.cfg";
    test::writeText(broken,
                    "[GENERAL]\nbase_container = \"\"\n[fltsim.0]\ntitle=DLH A320 b\nicao_airline=DLH\n");
    test::writeText(root() / "c/aircraft.cfg", cfg("DLH A320 c"));
    for (const int limit : {1, 4}) {
        SCOPED_TRACE(limit);
        gf_setTaskLimit(limit);
        // lf_scanLiveryFolder is called directly here, so the titles claimed in the pass with
        // limit 1 must be dropped by hand, or the next pass would refuse both good files as
        // repeats.
        g_scannedTitles.clear();
        std::list<LiveryData> store;
        lf_scanLiveryFolder(1, root(), store);
        EXPECT_EQ(g_runningTasks.load(), 0);
        std::vector<std::string> titles;
        for (const LiveryData& livery : store)
            titles.push_back(livery.title);
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, (std::vector<std::string>{"DLH A320 a", "DLH A320 c"}));
    }
    const std::string log = test::logText();
    EXPECT_NE(
        log.find("exception in lf_searchLiveriesinFile " + broken.string() + ": invalid string position"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("===> liveries search aborted, futs outer, invalid string position"),
              std::string::npos);
}

// The third flag turns priority on, and the folder order gives the rank. BAW A320 is in both
// folders and is kept from the first; BAW A321 is only in the second and stays. A livery passed
// over is listed by airline, type and title.
TEST_F(ScanDriverTest, PriorityKeepsTheLowestFolderPerAirlineAndType) {
    auto cfg = [](const char* type, const char* title) {
        return std::string("[GENERAL]\nicao_type_designator=") + type + "\n[fltsim.0]\ntitle=" + title +
               "\nicao_airline=BAW\n";
    };
    test::writeText(root() / "one/a/aircraft.cfg", cfg("A320", "BAW A320 one"));
    test::writeText(root() / "two/a/aircraft.cfg", cfg("A320", "BAW A320 two"));
    test::writeText(root() / "two/b/aircraft.cfg", cfg("A321", "BAW A321 two"));
    std::vector<std::string> folders = {(root() / "one").string(), (root() / "two").string()};
    gf_runLiveryScan(true, false, true, folders);
    EXPECT_EQ(scannedTitles(), (std::vector<std::string>{"BAW A320 one", "BAW A321 two"}));
    EXPECT_EQ(fileLines("output/info/LiveriesSkippedOnPriority.txt"),
              std::vector<std::string>{"BAW A320 \"BAW A320 two\""});
    EXPECT_NE(test::logText().find("1 liverie skipped on priority, see "), std::string::npos);
}

// Twelve folders with one livery each get the indices 1 to 10, and the last two share 10. The
// total still rises to 12, so no livery is lost at the limit.
TEST_F(ScanDriverTest, FolderIndexStopsAtTen) {
    std::vector<std::string> folders;
    for (int i = 0; i < 12; ++i) {
        const fs::path folder = root() / fmt::format("f{}", i);
        // The titles differ, T0 to T11, because a title already claimed would be refused, and
        // back() would then show the livery of an earlier folder.
        test::writeText(
            folder / "a/aircraft.cfg",
            fmt::format("[GENERAL]\nicao_type_designator=A320\n[fltsim.0]\ntitle=T{}\nicao_airline=DLH\n",
                        i));
        folders.push_back(folder.string());
    }
    std::int32_t index = 0;
    std::int64_t total = 0;
    std::uint64_t previous = 0;
    std::vector<std::int32_t> indices;
    for (const auto& folder : folders) {
        lf_scanFolderIfValid(index, total, previous, folder);
        indices.push_back(g_liveries.back().folderIndex);
    }
    EXPECT_EQ(indices, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    EXPECT_EQ(total, 12);
}

TEST_F(ScanDriverTest, NothingFoundIsUserError53) {
    fs::create_directories(root() / "empty");
    test::writeText(g_liveriesScannedPath, "old");
    std::vector<std::string> folders = {(root() / "empty").string()};
    try {
        gf_runLiveryScan(true, false, false, folders);
        FAIL();
    } catch (const orv::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "53: no liveries found");
    }
    // The old file is gone even though the scan failed, so earlier results cannot pass for those
    // of this run.
    EXPECT_FALSE(fs::exists(g_liveriesScannedPath));
    EXPECT_EQ(test::shownLiveryCount(), 0);
    EXPECT_NE(test::logText().find("No liveries found in "), std::string::npos);
}

// With the rescan flag off, the other two flags change nothing here: the folder list stays as
// given and the earlier Fixes.txt survives.
TEST_F(ScanDriverTest, WithoutRescanTheFileIsRead) {
    // The text has two top-level elements, meta and liveries, and no single root, which the reader
    // has to accept. Two of its three records are equal, so two liveries remain.
    test::writeText(
        g_liveriesScannedPath,
        "<meta/><liveries><liv airl='DLH' type='A320' title='B' atcid=''/>"
        "<liv airl='BAW' type='A320' title='A' atcid=''/><liv airl='DLH' type='A320' title='B' atcid=''/>"
        "</liveries>");
    test::writeText("output/errors/Fixes.txt", "kept");
    std::vector<std::string> folders = {"ignored"};
    EXPECT_TRUE(gf_runLiveryScan(false, true, true, folders));
    EXPECT_EQ(folders, std::vector<std::string>{"ignored"});
    EXPECT_EQ(test::readFile("output/errors/Fixes.txt"), "kept");
    // Sorted and without the repeated record.
    EXPECT_EQ(test::shownLiveryCount(), 2);
    EXPECT_EQ(lf_findIndexedTitle("A"), "A");
    EXPECT_TRUE(g_liveries.empty());
}

TEST_F(ScanDriverTest, AnExitDuringTheWalkEndsTheScan) {
    test::writeText(root() / "a/aircraft.cfg",
                    "[GENERAL]\nicao_type_designator=A320\n[fltsim.0]\ntitle=T\nicao_airline=DLH\n");
    // Set before the scan starts, so that the outcome does not hang on timing. The call still
    // returns true; the missing file and g_liveriesProcessed staying false tell that the scan was
    // not finished.
    test::setExitRequested(true);
    std::vector<std::string> folders = {root().string()};
    EXPECT_TRUE(gf_runLiveryScan(true, false, false, folders));
    // The request is global and would cut short a later scan in this process as well.
    test::setExitRequested(false);
    EXPECT_FALSE(fs::exists(g_liveriesScannedPath));
    EXPECT_FALSE(g_liveriesProcessed.load());
}

// An exit that is a restart cuts a rescan short, which returns with nothing
// written; the next run's rescan in the same process must still find every
// livery, none refused as claimed before.
TEST_F(ScanDriverTest, ARescanAfterOneCutShortByARestartFindsEveryLivery) {
    test::LiveryTreeOptions options;
    // 400 files of 6 sections give about 2400 titles, so that the walk lasts long enough for the
    // watcher to act within it.
    options.files = 400;
    options.sectionsPerFile = 6;
    test::gf_writeLiveryTree(root() / "big", options);
    place("a320_three_liveries.cfg", "small/fx/SimObjects/Airplanes/A320/aircraft.cfg");
    const std::vector<std::string> folders = {(root() / "big").string(), (root() / "small").string()};
    std::vector<std::string> walked = folders;
    ASSERT_TRUE(gf_runLiveryScan(true, false, false, walked));
    const std::vector<std::string> expected = scannedTitles();
    ASSERT_GT(expected.size(), 2000u);

    // The exit comes while the first folder is walked: a watcher raises it
    // once the first titles are claimed. On a busy machine it may come only
    // after the walk, which is then tried again.
    bool cutShort = false;
    for (int attempt = 0; attempt < 5 && !cutShort; ++attempt) {
        gf_clearLiveryIndex();
        // Tasks add to g_scannedTitles during the walk, so the watcher takes the mutex for each
        // look and lets go of it before it sleeps. If an assertion ends the test early, the
        // destructor of the jthread stops and joins it.
        std::jthread watcher([](std::stop_token stop) {
            while (!stop.stop_requested()) {
                {
                    std::lock_guard lock(g_scannedTitlesMutex);
                    if (!g_scannedTitles.empty()) {
                        test::setExitRequested(true);
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        walked = folders;
        ASSERT_TRUE(gf_runLiveryScan(true, false, false, walked));
        // The watcher must be over before the request is reset; otherwise it could raise it again
        // afterwards and cut short the final rescan.
        watcher.request_stop();
        watcher.join();
        test::setExitRequested(false);
        std::lock_guard lock(g_scannedTitlesMutex);
        // A finished scan leaves g_scannedTitles empty, while one cut short leaves its claims
        // behind, so leftovers show that the exit came in time.
        cutShort = !g_scannedTitles.empty();
    }
    ASSERT_TRUE(cutShort);
    EXPECT_FALSE(fs::exists(g_liveriesScannedPath));

    // The index is not cleared here: the claims of the cut scan are still in place, and the rescan
    // itself has to drop them to find the full list again.
    walked = folders;
    ASSERT_TRUE(gf_runLiveryScan(true, false, false, walked));
    EXPECT_EQ(scannedTitles(), expected);
}

// The folders are empty, so their names alone decide. The one ending in _CVT_A320 is left out
// though it starts like a known package. The result is sorted because the order of a directory
// listing is not specified.
TEST_F(ScanDriverTest, AiPackagesOfTheCommunityFolder) {
    for (const char* name : {"aig-aitraffic-oci-beta", "aig-aitraffic-oci-beta_CVT_A320",
                             "fsltl-traffic-base", "justflight-aircraft-traffic-fleet", "some-scenery"})
        fs::create_directories(root() / "Community" / name);
    std::vector<std::string> found;
    lf_findAiPackages(root() / "Community", found);
    std::sort(found.begin(), found.end());
    const fs::path community = root() / "Community";
    EXPECT_EQ(found, (std::vector<std::string>{(community / "aig-aitraffic-oci-beta").string(),
                                               (community / "fsltl-traffic-base").string(),
                                               (community / "justflight-aircraft-traffic-fleet").string()}));
}

// Automatic mode: the known AI packages of the Community folder of the
// selected simulator, else the whole Community folder.
TEST_F(ScanDriverTest, AutomaticModeScansTheAiPackages) {
    const fs::path packages = root() / "Packages";
    fs::create_directories(packages / "Official");
    MSFS_2020.store(true);
    MSFS_INSTALL_PATH.store(packages.string());
    const fs::path planes = "SimObjects/Airplanes/A320/aircraft.cfg";
    place("a320_three_liveries.cfg", "Packages/Community/aig-aitraffic-oci-beta" / planes);
    place("stock_container.cfg", "Packages/Community/other-aircraft" / planes);
    // The list goes in empty and the scan fills it with the package folder. The three liveries are
    // those of the package; the one in other-aircraft is not scanned.
    std::vector<std::string> folders;
    gf_runLiveryScan(true, true, false, folders);
    const std::string package = (packages / "Community" / "aig-aitraffic-oci-beta").string();
    EXPECT_EQ(folders, std::vector<std::string>{package});
    EXPECT_EQ(scannedTitles().size(), 3u);
    EXPECT_NE(test::logText().find("Automatic scan found: \"" + package + "\""), std::string::npos);
}

TEST_F(ScanDriverTest, AutomaticModeWithoutPackagesScansCommunity) {
    const fs::path packages = root() / "Packages";
    fs::create_directories(packages / "Official");
    MSFS_2020.store(true);
    MSFS_INSTALL_PATH.store(packages.string());
    // other-aircraft is not a known package, so the list gets the Community folder itself and the
    // livery is still found.
    place("stock_container.cfg", "Packages/Community/other-aircraft/SimObjects/Airplanes/A20N/aircraft.cfg");
    std::vector<std::string> folders;
    gf_runLiveryScan(true, true, false, folders);
    const std::string community = (packages / "Community").string();
    EXPECT_EQ(folders, std::vector<std::string>{community});
    EXPECT_EQ(scannedTitles(), std::vector<std::string>{"FX A20N Lufthansa"});
    EXPECT_NE(test::logText().find("Automatic scan found folder: \"" + community + "\""), std::string::npos);
    EXPECT_NE(test::logText().find("1 liverie found in " + community), std::string::npos);
}

TEST_F(ScanDriverTest, PreviousResultsAreRemovedBeforeARescan) {
    // output/errors goes once its result files are deleted, while AirlineModelConversions.txt is
    // not among the files removed.
    for (const char* file : {"output/errors/Fixes.txt", "output/errors/InlineRegcodes.txt",
                             "output/info/LiveriesSkippedOnPriority.txt", "output/LiveriesScanned.xml"})
        test::writeText(file, "old");
    test::writeText("output/info/AirlineModelConversions.txt", "kept");
    lf_deleteScanResults();
    EXPECT_FALSE(fs::exists("output/errors"));
    EXPECT_FALSE(fs::exists("output/LiveriesScanned.xml"));
    EXPECT_TRUE(fs::exists("output/info/AirlineModelConversions.txt"));
    // A file of the user's own keeps the folder, and that is logged.
    test::writeText("output/errors/Fixes.txt", "old");
    test::writeText("output/errors/mine.txt", "mine");
    // The folder is removed only when nothing is left in it, so mine.txt survives and keeps it,
    // while Fixes.txt beside it is still deleted.
    lf_deleteScanResults();
    EXPECT_FALSE(fs::exists("output/errors/Fixes.txt"));
    EXPECT_TRUE(fs::exists("output/errors/mine.txt"));
    EXPECT_NE(test::logText().find("problems with removing previous files: "), std::string::npos);
}

} // namespace

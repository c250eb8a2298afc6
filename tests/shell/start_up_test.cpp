/*
 * Tests the start-up sequence against a local download server and a temporary folder tree:
 * lf_initialiseRun with its settings, folders, downloads and reference data, some of its steps
 * alone, and the whole of lf_startUpORVL on a thread of its own. The fixture lays out what a
 * successful start needs, and a test then removes or damages the one thing it is about. Results
 * are read from the server's request counts, the settings file, the controls, the message line and
 * the log. g_restarting and g_referenceDataLoaded carry state from one initialisation to the next,
 * so tests set them on purpose and TearDown clears them.
 */
#include "../core/support/data_base_text.h"
#include "core/airports.h"
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "liveries/livery_index.h"
#include "platform/ui/ui.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "shell/status_window.h"
#include "shell/traffic_run.h"
#include "support/download_server.h"
#include "support/shell_test.h"
#include "support/zip_maker.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TrimCase {
    const char* path;
    const char* trimmed;
};

class StartUpTest : public test::ShellTest {
protected:
    // The base set-up has to run first, because everything below writes into the folders and
    // globals it prepares.
    void SetUp() override {
        ShellTest::SetUp();
        fs::create_directory("docs");
        fs::create_directories("input");
        // With this folder present, the add-on data set does not count as missing. The test of
        // those checks removes it again where it needs to.
        fs::create_directories("airports/my_simaddon2024");
        fs::copy_file(fs::path(ORVL_TEST_DATA_DIR) / "liveries" / "fixes.xml", g_fixesPath);
        test::writeFile(g_airportsListPath, "<?xml version=\"1.0\"?>\n<airports>\n"
                                            " <airport code=\"EHAM\" iata=\"AMS\" lat=\"52.308601\" "
                                            "lon=\"4.76389\" alt=\"-11\"/>\n</airports>\n");
        server.put("release/version.json", "10.7.1\r\n");
        server.put("dbase.zip", test::zipBytes({{"dbase.xml", test::dataBaseText("")}}));
        fs::create_directories(gf_appServiceKeyPath().parent_path());
        test::writeFile(gf_appServiceKeyPath(), R"({"License":"TEST-KEY-0123456789"})");
        // The install path deliberately ends in the Community folder, so every ordinary start also
        // goes through the trimming of that suffix.
        fs::create_directories(packages / "Community");
        test::writeFile(g_parametersPath, "<parameters>"
                                          "<parameter name=\"MSFS_2020\" value=\"true\"/>"
                                          "<parameter name=\"MSFS_INSTALL_PATH\" value=\"" +
                                              (packages / "Community").string() +
                                              "\"/>"
                                              "<parameter name=\"MAX_LIVE\" value=\"77\"/>"
                                              "</parameters>");
    }
    // These globals outlive the fixture. Reference data left marked as loaded would make the next
    // test skip its downloads, and a restart flag left set would suppress its update check.
    void TearDown() override {
        g_referenceDataLoaded.store(false);
        g_restarting.store(false);
        gf_clearDataBase();
        g_airports.clear();
        g_airportsLoaded = false;
        ShellTest::TearDown();
    }
    // The count runs from the start of the server and is not reset by reading it. A test with
    // several starts therefore has to compare against an earlier count.
    std::size_t requests(const std::string& path) { return server.requests().count("/downloads/" + path); }

    // Both members are built after the base class, whose folders they use, and destroyed before
    // it, so the server ends while its folder tree still exists.
    fs::path packages = folders.root() / "packages";
    test::DownloadServer server{folders.root() / "server"};
};

TEST_F(StartUpTest, PreparesTheRunAndReadsTheReferenceDataOnce) {
    lf_initialiseRun();
    EXPECT_TRUE(g_referenceDataLoaded.load());
    // Exactly one request each is the baseline for the restart below, where the same totals must
    // still hold.
    EXPECT_EQ(requests("dbase.zip"), 1u);
    EXPECT_EQ(requests("release/version.json"), 1u);
    // The Community folder typed as the install path is cut back to the
    // packages folder, saved and shown.
    EXPECT_EQ(saved("MSFS_INSTALL_PATH"), packages.string());
    // The control is checked besides the file, since the user would otherwise still see the
    // untrimmed path.
    EXPECT_EQ(ui::text(ALL_INSTALL_PATH.controlId), packages.string());
    EXPECT_TRUE(ui::isEnabled(ALL_INSTALL_PATH.controlId));
    EXPECT_EQ(saved("PROGRAM_INSTALL_PATH"), fs::current_path().string());
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "77");
    EXPECT_TRUE(ui::isEnabled(MAX_LIVE.controlId));
    EXPECT_TRUE(ui::isEnabled(CALLSIGN_OBJECTIDS.controlId));
    EXPECT_FALSE(ui::isEnabled(g_flushStaticButton.controlId));
    EXPECT_TRUE(gf_findAirport("EHAM").has_value());
    for (const char* folder :
         {"output/info", "output/errors", "airports/learned2024/thirdparty", "airports/my_thirdparty"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;

    // A restart reads nothing again and asks for no update.
    g_restarting.store(true);
    // The second call runs in the same process with the data still loaded. Any new download would
    // raise the counts to 2.
    lf_initialiseRun();
    EXPECT_EQ(requests("dbase.zip"), 1u);
    EXPECT_EQ(requests("release/version.json"), 1u);
    EXPECT_EQ(error(), "");
}

struct AddonCheckCase {
    const char* name;
    bool msfs2020;
    bool restarting;
    bool folderThere;
    std::size_t checks; // requests of the data set's version file
};

// The data-set update runs when its folder is missing, and again (its version
// check deciding) on a fresh start for the 2024 simulator: two steps that
// do not exclude each other.
TEST_F(StartUpTest, TheAddonDataSetChecksAreIndependent) {
    // A missing folder adds one check, and a fresh start for the 2024 simulator adds another. The
    // first row has both and gives 2, a restart drops the second reason and gives 1, and with the
    // folder there as well nothing is left, so 0. For 2020 only the missing folder counts.
    const AddonCheckCase cases[] = {
        {"2024, first start, folder missing", false, false, false, 2},
        {"2024, first start, folder there", false, false, true, 1},
        {"2024, restart, folder missing", false, true, false, 1},
        {"2024, restart, folder there", false, true, true, 0},
        {"2020, first start, folder missing", true, false, false, 1},
        {"2020, first start, folder there", true, false, true, 0},
    };
    const std::string installPath = (packages / "Community").string();
    for (const AddonCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both install paths are filled in, so no case stops at the missing path error, whichever
        // simulator it selects. The bool is formatted as true or false, the spelling the settings
        // file uses.
        test::writeFile(g_parametersPath,
                        fmt::format("<parameters><parameter name=\"MSFS_2020\" value=\"{}\"/>"
                                    "<parameter name=\"MSFS_INSTALL_PATH\" value=\"{}\"/>"
                                    "<parameter name=\"MSFS_2024_INSTALL_PATH\" value=\"{}\"/></parameters>",
                                    c.msfs2020, installPath, installPath));
        // The folder is removed for every case and made again only where wanted, so a case does
        // not depend on what the one before left.
        fs::remove_all("airports/my_simaddon2024");
        if (c.folderThere)
            fs::create_directories("airports/my_simaddon2024");
        g_restarting.store(c.restarting);
        // The server adds up over all the cases, so only the difference belongs to this start.
        const std::size_t before = requests("zoruvozodo24/version.json");
        lf_initialiseRun();
        EXPECT_EQ(requests("zoruvozodo24/version.json") - before, c.checks);
    }
}

TEST_F(StartUpTest, WithoutAnInstallPathTheUserIsAskedForOne) {
    test::writeFile(g_parametersPath,
                    "<parameters><parameter name=\"MSFS_2020\" value=\"true\"/></parameters>");
    // The exception is caught by hand because its text matters: the number and the instruction are
    // what the user gets to read.
    try {
        lf_initialiseRun();
        FAIL() << "no user error";
    } catch (const orv::UserErrorException& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "150: No install path detected, type full path to your Community folder above, and press Enter");
    }
    // Although the start failed, the path control has to be usable, or the user could not follow
    // the message.
    EXPECT_TRUE(ui::isEnabled(ALL_INSTALL_PATH.controlId));
}

// The defaults that replace a damaged settings file lack the install path:
// error 150 takes the message line at once. Once the user has typed the
// path and the run goes on, the damage is told again, and only then.
TEST_F(StartUpTest, ADamagedSettingsFileIsToldAgainWhenTheRunGoesOn) {
    const std::string notice =
        "parameters.xml was damaged; it is kept as parameters.xml.bad and the default settings are in use";
    // The text breaks off inside an attribute, so it cannot be parsed as XML.
    test::writeFile(g_parametersPath, "<parameters><parameter name=\"MSFS_2020\" va");
    try {
        lf_initialiseRun();
        FAIL() << "no user error";
    } catch (const orv::UserErrorException& e) {
        // The notice is already on the message line when the exception arrives. Showing error 150
        // then takes its place, which is why it has to be told a second time.
        EXPECT_EQ(error(), notice);
        gf_showError(e.what());
    }
    // The user types the path; the restart clears the message line.
    gf_setStringParameter(MSFS_INSTALL_PATH, packages.string());
    gf_resetMessageLine();
    g_restarting.store(true);
    lf_initialiseRun();
    EXPECT_EQ(error(), notice);
    // Clearing the line and starting once more shows that the repeat happens a single time: a
    // notice still pending would appear again here.
    gf_resetMessageLine();
    lf_initialiseRun();
    EXPECT_EQ(error(), "");
}

TEST_F(StartUpTest, TheCommunitySuffixIsCutOnlyAsAWholeFolderName) {
    // A separator must stand before the name, so "D:\MyCommunity" and a bare "Community" stay
    // whole. Both kinds of slash are accepted, and the separator goes together with the name.
    const TrimCase cases[] = {
        {"D:\\Packages\\Community", "D:\\Packages"},
        {"/games/Packages/Community", "/games/Packages"},
        {"D:\\Packages\\community", "D:\\Packages\\community"}, // another case
        {"D:\\MyCommunity", "D:\\MyCommunity"},
        {"Community", "Community"},
        {"D:\\Community\\Packages\\Community", "D:\\Community\\Packages"}, // only the trailing one
        {"", ""},
    };
    for (const TrimCase& c : cases) {
        // The untrimmed path is saved first, so the check of the file below fails if trimming
        // changes only the value in memory.
        gf_setStringParameter(MSFS_2024_INSTALL_PATH, c.path);
        lf_trimCommunitySuffix(MSFS_2024_INSTALL_PATH);
        EXPECT_EQ(MSFS_2024_INSTALL_PATH.get(), c.trimmed) << c.path;
        EXPECT_EQ(saved("MSFS_2024_INSTALL_PATH"), c.trimmed) << c.path;
    }
}

TEST_F(StartUpTest, FoldersOfEarlierVersionsAreRemoved) {
    // The files lie at different depths, down to thirdparty/pub/deep, so the archive folder goes
    // only if its whole tree is removed.
    for (const char* file :
         {"airports/archive/stock/EHAM.xml", "airports/archive/simaddon/LSZH.xml",
          "airports/archive/thirdparty/pub/deep/EDDF.xml", "airports/archive/thirdparty/top.txt",
          "input/regcodesAIG/KLM.txt", "input/AIG-regcodes.xml", "input/dbase.xml"})
        test::writeFile(file, "old");
    lf_setUpFolders();
    for (const char* gone :
         {"airports/archive", "input/regcodesAIG", "input/AIG-regcodes.xml", "input/dbase.xml"})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_TRUE(fs::is_directory("airports/learned/stock"));
    // Only the old entries inside the input folder are removed; the folder itself stays.
    EXPECT_TRUE(fs::is_directory("input"));

    // A file where a folder belongs is the file system's error, named.
    fs::remove("airports/my_thirdparty2024");
    // The folder is taken away first because a file cannot be created under the name of an
    // existing directory. fs::remove deletes a directory only when it is empty.
    test::writeFile("airports/my_thirdparty2024", "a file");
    EXPECT_THROW(lf_setUpFolders(), fs::filesystem_error);
}

TEST_F(StartUpTest, AManualRescanNeedsALiveryFolder) {
    // Automatic search has to be off and every livery folder empty; either one would give the scan
    // somewhere to look.
    LIG_AUTOMATIC.store(false);
    for (StringParameter* folder : g_liveryFolders)
        folder->store("");
    try {
        // The argument true asks for the manual scan, the kind that reports a missing folder to
        // the user.
        lf_liveriesScan(true);
        FAIL() << "no user error";
    } catch (const orv::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "48: Set lfolder parameter(-s) to your liveries first, see Manual 5.1 "
                  "(or check Liveries automatic)");
    }
}

TEST_F(StartUpTest, ALostScanFileIsRescannedAndACloseInTheMenusEndsTheRun) {
    // One small aircraft with a single livery, placed below the Community folder, gives the rescan
    // something to read.
    const fs::path cfg =
        packages / "Community" / "demo" / "SimObjects" / "Airplanes" / "b738" / "aircraft.cfg";
    test::writeFile(cfg, "[GENERAL]\nicao_type_designator = \"B738\"\n[FLTSIM.0]\ntitle = \"Demo B738 KLM\"\n"
                         "icao_airline = \"KLM\"\n");
    // A last visit stored in the future counts as one just now: the full
    // hold, whatever the time the start-up takes before it looks.
    LAST_EPOCH_TIME.store(static_cast<int>(std::time(nullptr)) + 3600);
    gf_saveIntParameter(LAST_EPOCH_TIME);
    // The saved setting says that no scan is wanted. A scan that happens all the same can come
    // only from the missing result file.
    SCAN_LIVERIES.store(false);
    gf_saveBoolParameter(SCAN_LIVERIES);
    // The short poll lets the waiting run notice the close quickly. It is set before the thread
    // starts, so the thread cannot read it while it changes.
    g_trafficRunWaits.flightPoll = 10ms;
    // No simulator answers: the run waits for a flight until the user
    // closes the window.
    std::jthread startUp(lf_startUpORVL);
    // The start-up starts the link thread under this lock.
    const auto linkStarted = [] {
        std::lock_guard lock(g_runStartMutex);
        return g_simClientThread.joinable();
    };
    // At most 12000 waits of 10 ms, about 120 seconds, so a start-up that hangs or fails ends in a
    // failed assertion and not in an endless loop.
    for (int i = 0; i < 12000 && !linkStarted(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(linkStarted()) << error();
    // The close is given only once the link thread exists, so it reaches the run while that waits
    // for a flight and not at an earlier step.
    g_userClosed.store(1);
    startUp.join();
    // Assigning an empty jthread asks the old one to stop and joins it, so the link thread has
    // ended before the globals below are reset.
    g_simClientThread = std::jthread();
    g_userClosed.store(0);
    g_trafficRunWaits = TrafficRunWaits{};

    EXPECT_EQ(g_activeThreads.load(), 0u);
    EXPECT_TRUE(fs::exists(g_liveriesScannedPath));
    // The rescan leaves the setting off, so the next start does not scan again while the result
    // file is there.
    EXPECT_EQ(saved("SCAN_LIVERIES"), "false");
    const std::string log = test::logText();
    EXPECT_NE(log.find("File output/LiveriesScanned.xml is gone, rescan liveries"), std::string::npos);
    EXPECT_NE(log.find("Holding for 2 seconds... (RT API cannnot be revisited within 2 seconds)"),
              std::string::npos);
    EXPECT_EQ(error(), "");
    gf_clearLiveryIndex();
}

} // namespace

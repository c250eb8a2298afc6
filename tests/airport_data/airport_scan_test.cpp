// The scan driver: folders, walk rules, task outcomes, the scan log.
#include "airport_data/airport_folders.h"
#include "airport_data/airport_scan.h"
#include "core/exit_flags.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/tasks.h"
#include "support/scan_test.h"
#include "support/scenery_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Holds each of a number of threads until all have come. Not std::barrier:
// in the Windows build's standard library its waiter tests the phase, then
// sleeps on a shared condition variable that the last arrival signals
// without taking its mutex; an arrival between the test and the sleep is
// missed and the waiter sleeps for ever (this test hung under Wine now and
// then).
class Meeting {
public:
    // The number must equal the calls of arriveAndWait that will come. The count is not set back,
    // so an object serves for one meeting; a further caller would bring it to -1 and wait for
    // ever.
    explicit Meeting(int threads) : m_missing(threads) {}
    void arriveAndWait() {
        std::unique_lock lock(m_mutex);
        // Counting and testing happen under the mutex, so an arrival cannot fall between a
        // waiter's test and its sleep. The condition in wait also covers wake-ups without cause.
        if (--m_missing == 0)
            m_allCame.notify_all();
        else
            m_allCame.wait(lock, [this] { return m_missing == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_allCame;
    int m_missing;
};

// Adds helpers that place airports below the packages folder, run a scan and look at its results:
// the generated XML files and the scan log.
class AirportScanTest : public test::ScanTest {
protected:
    // A file of one airport with two gates, below the packages folder.
    fs::path airportAt(const fs::path& relative, const std::string& icao) {
        const fs::path path = packages() / relative;
        // The folders must exist before the file is written, and tests name paths several levels
        // deep.
        fs::create_directories(path.parent_path());
        test::writeBgl(path, test::bglAirportFile(icao, 2));
        return path;
    }
    static bool generated(const std::string& icao) {
        // The folder follows the simulator setting, so the question is always about the simulator
        // selected at the time of the call.
        return fs::exists(gf_myThirdpartyFolder() / (icao + ".xml"));
    }
    static std::vector<std::string> scanningLines() {
        std::vector<std::string> lines;
        // The text tested for has 31 characters, including the blank at its end, so substr(31)
        // leaves just the folder.
        for (const std::string& line : scanLogLines())
            if (line.starts_with("Scanning for addon airports in "))
                lines.push_back(line.substr(31));
        return lines;
    }
    // For tests that do not need the list of scanned folders. The result is true when the scan
    // generated something and false when it had nothing to do.
    static bool scan() {
        std::vector<std::string> folders;
        return gf_scanAddonAirports(folders);
    }
};

TEST(ScanPathRulesTest, ExcludedPaths) {
    struct Case {
        std::string path;
        bool excluded;
    };
    // The limit lies between 249 and 250 characters. The last row has 249 letters in 498 bytes and
    // must still pass, which a count of bytes would not allow.
    for (const Case& c :
         {Case{"P/Community/pack/scenery/a.bgl", false}, Case{"P/Community/Aircraft/scenery/a.bgl", false},
          Case{"P/Community/my-aircraft-pack", true},
          Case{"P/Official/OneStore/fs-base-genericairports", true},
          Case{"P/Community/fsltl-traffic-base", true}, Case{"P/Community/aig-aitraffic-oci-beta", true},
          Case{"P/Community/gsx-pro-x", true}, Case{"P/Community/SimObjects", false},
          Case{"P/Community/x/simobjects/y", true}, Case{std::string(249, 'a'), false},
          Case{std::string(250, 'a'), true},
          // Characters, not bytes: 249 two-byte letters.
          Case{[] {
                   std::string s;
                   for (int i = 0; i < 249; ++i)
                       s += "\xc3\xa9";
                   return s;
               }(),
               false}})
        EXPECT_EQ(lf_isExcludedPath(c.path), c.excluded) << c.path;
}

TEST(ScanPathRulesTest, BglExtensions) {
    // Wholly upper or wholly lower case is accepted, including the dot; mixed case is not.
    EXPECT_TRUE(lf_isBglExtension(".BGL"));
    EXPECT_TRUE(lf_isBglExtension(".bgl"));
    EXPECT_FALSE(lf_isBglExtension(".Bgl"));
    EXPECT_FALSE(lf_isBglExtension(".bglx"));
    EXPECT_FALSE(lf_isBglExtension(""));
}

TEST_F(AirportScanTest, EachAirportsLinesStayTogether) {
    // Makes sure that both blocks are open at once. Without it one thread might finish before the
    // other starts, and the test would prove nothing.
    Meeting both(2);
    const auto airport = [&](const std::string& name) {
        // The lines are held until the block ends, so it has to live as long as the thread's work
        // on this airport.
        ScanLogBlock block;
        for (int i = 0; i < 50; ++i) {
            lf_scanLog(name + " line");
            if (i == 10)
                both.arriveAndWait();
        }
        // An inner block's lines join the outer one.
        ScanLogBlock inner;
        lf_scanLog(name + " inner");
    };
    {
        // Both threads are joined at the end of this scope, so their lines are in the log before
        // the next block begins.
        std::jthread a(airport, "A");
        std::jthread b(airport, "B");
    }
    // A block ended by an error still hands its lines on.
    try {
        // The error leaves this scope, so the lines must be handed on by the block's destructor.
        ScanLogBlock block;
        lf_scanLog("C line");
        throw std::runtime_error("fault");
    } catch (const std::runtime_error&) {
    }
    // With no block open in this thread, the line goes to the log at once.
    lf_scanLog("outside");
    std::vector<std::string> lines;
    {
        // Copied under the mutex that guards the log, so that the checks below can work on the
        // copy without it.
        std::lock_guard lock(g_scanLogMutex);
        lines = g_scanLog;
    }
    // Each thread gives 50 lines and one inner line, 51 in all; "C line" and "outside" make it
    // 104.
    ASSERT_EQ(lines.size(), 2u * 51u + 2u);
    // Both threads were inside their blocks at the same time, yet each
    // block's lines come in one piece.
    for (std::size_t start : {0u, 51u}) {
        // Which thread's block comes first is not fixed, so the expected name is taken from the
        // first line of the piece.
        const std::string name = lines[start].substr(0, 1);
        for (std::size_t i = start; i < start + 50; ++i)
            EXPECT_EQ(lines[i], name + " line");
        EXPECT_EQ(lines[start + 50], name + " inner");
    }
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()), ElementsAre("C line", "outside"));
}

TEST_F(AirportScanTest, WalkRules) {
    airportAt("Community/Aircraft/scenery/AAAA.bgl", "AAAA");
    airportAt("Community/my-aircraft-pack/scenery/BBBB.bgl", "BBBB");
    // From here on, files that must be read alternate with files that are left out for one reason
    // each: a folder name such as statics, or an extension in mixed case.
    airportAt("Community/pack/scenery/statics/CCCC.bgl", "CCCC");
    airportAt("Community/pack/scenery/world/DDDD.BGL", "DDDD");
    airportAt("Community/pack/scenery/EEEE.bgl", "EEEE");
    airportAt("Community/pack/scenery/FFFF.Bgl", "FFFF");
    airportAt("Community/pack/AFCAD Updates/GGGG.bgl", "GGGG");
    airportAt("Community/pack/x_heliports/HHHH.bgl", "HHHH");
    airportAt("Community/fsltl-base/scenery/IIII.bgl", "IIII");
    // A BGL file without an airport section costs no task.
    test::BglFileSpec other = test::bglAirportFile("JJJJ", 2);
    // The file stays a BGL file with another section in place of the airport's, so it is left out
    // for its content and not for its name.
    other.airportSection = false;
    other.sectionsBefore = {0x65};
    test::writeBgl(packages() / "Community/pack/scenery/JJJJ.bgl", other);

    EXPECT_TRUE(scan());

    for (const char* icao : {"AAAA", "DDDD", "EEEE"})
        EXPECT_TRUE(generated(icao)) << icao;
    for (const char* icao : {"BBBB", "CCCC", "FFFF", "GGGG", "HHHH", "IIII", "JJJJ"})
        EXPECT_FALSE(generated(icao)) << icao;
    EXPECT_EQ(g_runningTasks.load(), 0);
    // Counts the airports that were generated, here AAAA, DDDD and EEEE.
    EXPECT_EQ(g_statusWindow.thirdpartyCount.load(), 3u);
    EXPECT_TRUE(test::logHas("Airports scan successful"));
}

TEST_F(AirportScanTest, PathsOf250CharactersAreNotRead) {
    const std::string folder = (packages() / "Community/len-pack/scenery").string();
    const auto fileOfLength = [&](std::size_t length, const std::string& icao) {
        // Takes off the folder and one separator. With a folder of 100 characters and a length of
        // 249 this leaves 148, made of 144 letters and ".bgl". The folder must be short enough to
        // leave more than 4, since the numbers are unsigned.
        const std::size_t name = length - folder.size() - 1;
        return airportAt(fs::path("Community/len-pack/scenery") / (std::string(name - 4, 'n') + ".bgl"),
                         icao);
    };
    // Checks the built paths themselves, as the test is worthless if they miss the limit by one.
    ASSERT_EQ(fileOfLength(249, "LA49").string().size(), 249u);
    ASSERT_EQ(fileOfLength(250, "LA50").string().size(), 250u);
    scan();
    EXPECT_TRUE(generated("LA49"));
    EXPECT_FALSE(generated("LA50"));
}

TEST_F(AirportScanTest, FoldersOfEachSimulator) {
    airportAt("Official/OneStore/pack/scenery/OOOO.bgl", "OOOO");
    airportAt("Community/pack/scenery/CCCC.bgl", "CCCC");
    const std::string official = (packages() / "Official").string();
    const std::string community = (packages() / "Community").string();

    std::vector<std::string> folders;
    // Without the 2020 setting the Official folder is not scanned, although it holds an airport.
    gf_scanAddonAirports(folders);
    EXPECT_THAT(folders, ElementsAre(community));
    EXPECT_THAT(scanningLines(), ElementsAre(community));
    EXPECT_FALSE(fs::exists(gf_myThirdpartyFolder() / "OOOO.xml"));

    selectSimulator(true);
    // Emptied so that the next comparison sees the folders of the second scan alone, in the order
    // in which they were scanned.
    folders.clear();
    gf_scanAddonAirports(folders);
    EXPECT_THAT(folders, ElementsAre(official, community));
    EXPECT_THAT(scanningLines(), ElementsAre(official, community));
    EXPECT_TRUE(generated("OOOO"));
    EXPECT_TRUE(generated("CCCC"));
}

TEST_F(AirportScanTest, MissingFoldersAreSkippedWithAMessage) {
    // No airport was placed, so the Community folder does not exist yet.
    scan();
    const std::string community = (packages() / "Community").string();
    EXPECT_TRUE(test::logHas(community + " does not exist, skipped!"));

    // The name now exists but belongs to a plain file, which gets a message of its own.
    test::writeFile(packages() / "Community", "not a folder");
    scan();
    EXPECT_TRUE(test::logHas(community + " is not a folder name, skipped!"));
    EXPECT_THAT(scanningLines(), IsEmpty());
    // The log file is written even when every folder was skipped.
    EXPECT_TRUE(fs::exists(g_outputInfoFolder / "AirportsScanLog.txt"));

    // No install path: nothing to scan, no message.
    MSFS_2024_INSTALL_PATH.store("");
    std::vector<std::string> folders;
    EXPECT_FALSE(gf_scanAddonAirports(folders));
    EXPECT_THAT(folders, IsEmpty());
}

TEST_F(AirportScanTest, ExitRequestStartsNoFurtherTask) {
    airportAt("Community/pack/scenery/EHAM.bgl", "EHAM");
    // Set before the scan and taken back directly after it, so that neither the checks nor later
    // tests run with an exit pending.
    g_exitInProgress.store(1);
    const bool changed = scan();
    g_exitInProgress.store(0);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(generated("EHAM"));
    // The folder is still announced, so the request is noticed only after the walk of a folder has
    // begun.
    EXPECT_THAT(scanningLines(), ElementsAre((packages() / "Community").string()));
}

TEST_F(AirportScanTest, EachScanAnswersForItselfAndLeavesOnlyItsOwnLog) {
    airportAt("Community/pack/scenery/EHAM.bgl", "EHAM");
    EXPECT_TRUE(scan());
    fs::remove_all(packages() / "Community/pack");
    // The folder itself must remain, otherwise the second scan would log that it is missing
    // instead of scanning it.
    fs::create_directories(packages() / "Community");
    EXPECT_FALSE(scan());
    EXPECT_THAT(scanLogLines(),
                ElementsAre("Scanning for addon airports in " + (packages() / "Community").string()));
    {
        // The lines kept in memory must be gone after a scan, or the next log would repeat them.
        std::lock_guard lock(g_scanLogMutex);
        EXPECT_THAT(g_scanLog, IsEmpty());
    }
}

TEST_F(AirportScanTest, TaskErrorsReachTheScanLog) {
    // Truncated in their parking lists: each task ends with a range error.
    for (const char* icao : {"EHAM", "LOWW"}) {
        std::vector<std::uint8_t> bytes = test::buildBgl(test::bglAirportFile(icao, 10));
        // Ten gates make the parking list long enough for the cut of 100 bytes to fall within it.
        bytes.resize(bytes.size() - 100);
        fs::create_directories(packages() / "Community/broken");
        test::writeBytes(packages() / "Community/broken" / (std::string(icao) + ".bgl"), bytes);
    }
    // One task at a time: the first outcome is taken while the second task
    // starts, the second after the walk.
    gf_setTaskLimit(1);
    scan();
    const std::vector<std::string> lines = scanLogLines();
    const std::string community = (packages() / "Community").string();
    // The first message belongs to an outcome taken during the walk, the second to one taken after
    // it; only the second names the folder.
    EXPECT_THAT(lines, Contains(StartsWith("===>  airports search aborted, futs inner, ")));
    EXPECT_THAT(lines, Contains(StartsWith("===>  airports search in " + community +
                                           " aborted, futs outer error: BGL file ")));
    EXPECT_TRUE(test::logHas("===> Exception in lf_toParkingPositions: BGL file "));
    // A task that ends with an error must still give back its place in the count, or later scans
    // would find fewer free places.
    EXPECT_EQ(g_runningTasks.load(), 0);
}

} // namespace

/*
 * Checks where an airport's file is looked for and where its learned file belongs. The search goes
 * through the third-party folder, the simaddon folder and the stock archive on the server, and in
 * both local folders a link file comes before the airport's own XML file. The simulator setting
 * picks the folder names, so a test that changes it sees other files. Airport codes, link lines
 * and publisher names end up in paths, so many cases check that a text which would lead out of its
 * folder is refused.
 */
#include "airport_data/airport_locator.h"

#include "airport_data/airport_folders.h"
#include "core/settings.h"
#include "support/airport_test.h"
#include "support/download_server.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The full request path, as the server records it and its faults match it; server.put takes the
// part after /downloads/.
const std::string g_stockPath = "/downloads/MSFS/archive/stock/EHAM.xml";

using AirportLocatorTest = test::AirportServerTest;

TEST_F(AirportLocatorTest, LinkFileComesBeforeTheGeneratedFile) {
    test::writeFile("airports/my_thirdparty2024/EHAM.txt",
                    "archive/thirdparty/Some%20Publisher/EHAM.xml\r\n");
    test::writeFile("airports/my_thirdparty2024/EHAM.xml", "<x/>");
    // The result is the line of the link file without its line end, and %20 stays escaped because
    // the name is later used for a download.
    EXPECT_EQ(gf_findAirportFile("EHAM"), "archive/thirdparty/Some%20Publisher/EHAM.xml");

    test::writeFile("airports/my_thirdparty2024/EHAM.txt", ""); // no line: the generated file is used
    EXPECT_EQ(gf_findAirportFile("EHAM"), "airports/my_thirdparty2024/EHAM.xml");
    // The search ended at a local file, so the server was not asked for the stock file.
    EXPECT_EQ(server.requests().count(g_stockPath), 0u);
}

TEST_F(AirportLocatorTest, SearchOrderAcrossTheFolders) {
    // The files are added from the lowest rank to the highest, and each new one must take over
    // from the one before although that is still there.
    test::writeFile("airports/my_simaddon2024/EHAM.xml", "<x/>");
    EXPECT_EQ(gf_findAirportFile("EHAM"), "airports/my_simaddon2024/EHAM.xml");
    test::writeFile("airports/my_simaddon2024/EHAM.txt", "archive/simaddon/EHAM.xml\n");
    EXPECT_EQ(gf_findAirportFile("EHAM"), "archive/simaddon/EHAM.xml");
    test::writeFile("airports/my_thirdparty2024/EHAM.xml", "<x/>");
    EXPECT_EQ(gf_findAirportFile("EHAM"), "airports/my_thirdparty2024/EHAM.xml");
    // The other simulator's folders do not count.
    MSFS_2020.store(true);
    // With both local folders out of play only the stock archive is left, and the fault closes
    // that too.
    server.faults().add(emu::statusFault(g_stockPath, 404));
    EXPECT_EQ(gf_findAirportFile("EHAM"), "");
}

TEST_F(AirportLocatorTest, StockArchiveIsProbedAndTheProbeRemoved) {
    server.put("MSFS/archive/stock/EHAM.xml", "<x/>\n");
    // The probe downloads the file to learn whether it exists; the answer is the archive path, not
    // the name of a local copy.
    EXPECT_EQ(gf_findAirportFile("EHAM"), "archive/stock/EHAM.xml");
    EXPECT_EQ(test::requestCount(server, g_stockPath, 1), 1u);
    expectNoLeftovers();

    EXPECT_EQ(gf_findAirportFile("LFPG"), ""); // 404
    EXPECT_EQ(test::requestCount(server, "/downloads/MSFS/archive/stock/LFPG.xml", 1), 1u);
    expectNoLeftovers();
}

TEST_F(AirportLocatorTest, AFailedProbeLeavesAUserFileOfTheSameNameAlone) {
    // The probed file has this same name, so a probe that downloaded to it or cleaned up under it
    // would destroy the user's file.
    test::writeFile("EHAM.xml", "mine");
    emu::Fault cut = emu::truncateFault(g_stockPath, 3);
    // Limits the fault to one request: the first probe gets a cut reply and fails, the second gets
    // the whole file.
    cut.times = 1;
    server.faults().add(cut);
    server.put("MSFS/archive/stock/EHAM.xml", "<x>0123456789</x>\n");
    EXPECT_FALSE(lf_probeStockAirportFile("EHAM"));
    EXPECT_EQ(test::readFile("EHAM.xml"), "mine");
    EXPECT_TRUE(lf_probeStockAirportFile("EHAM"));
    EXPECT_EQ(test::readFile("EHAM.xml"), "mine");
}

// Holds the content of a link file, the expected return value and the expected name. "unchanged"
// is the value set before the call, so it stands for an output that was not touched.
struct LinkCase {
    const char* text;
    bool read;
    const char* name;
};

TEST_F(AirportLocatorTest, LinkFileLines) {
    // Only the first line counts, and blanks and line ends behind the name are dropped. A line
    // without a small letter l succeeds with an empty name, while an empty file fails. Absolute
    // paths, empty parts and parent folders are refused, also when written as %2E%2E or with a
    // backslash.
    const LinkCase cases[] = {
        {"archive/stock/EHAM.xml\r\n", true, "archive/stock/EHAM.xml"},
        {"archive/stock/EHAM.xml  \t \r\nsecond line\r\n", true, "archive/stock/EHAM.xml"},
        {"archive/stock/EHAM.xml", true, "archive/stock/EHAM.xml"},
        {"NO LETTER ELL HERE\r\n", true, ""},
        {"\r\n", true, ""},
        {"", false, "unchanged"},
        {"archive/thirdparty/../../../../etc/passwd.xml\n", false, "unchanged"},
        {"archive/thirdparty/a\\..\\..\\b.xml\n", false, "unchanged"},
        {"/etc/x.xml\n", false, "unchanged"},
        {"C:/Windows/x.xml\n", false, "unchanged"},
        {"archive/thirdparty/..%20/EHAM.xml\n", false, "unchanged"},
        {"archive/thirdparty/%2E%2E/EHAM.xml\n", false, "unchanged"},
        {"archive/thirdparty/Some%20Publisher/EHAM.xml\n", true,
         "archive/thirdparty/Some%20Publisher/EHAM.xml"},
        {"archive//EHAM.xml\n", false, "unchanged"},
    };
    for (const LinkCase& c : cases) {
        test::writeFile("link.txt", c.text);
        std::string name = "unchanged";
        EXPECT_EQ(lf_readLinkFile("link.txt", name), c.read) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
    }
    // The function needs a string it can write to; the one made here lives until the end of the
    // statement and is then dropped.
    EXPECT_FALSE(lf_readLinkFile("nothing_here.txt", *std::make_unique<std::string>()));
    EXPECT_TRUE(test::logHas("link file \"link.txt\" refused"));
}

TEST_F(AirportLocatorTest, AnEmptyLinkNameEndsTheSearch) {
    // This line has no small letter l, so it reads successfully as an empty name. That ends the
    // search, whereas an empty link file lets it go on.
    test::writeFile("airports/my_thirdparty2024/EHAM.txt", "nothing\r\n");
    test::writeFile("airports/my_simaddon2024/EHAM.xml", "<x/>");
    EXPECT_EQ(gf_findAirportFile("EHAM"), "");
    EXPECT_EQ(server.requests().count(g_stockPath), 0u);
}

TEST_F(AirportLocatorTest, ARefusedLinkCountsAsNotFound) {
    test::writeFile("airports/my_thirdparty2024/EHAM.txt", "archive/../../secret.xml\r\n");
    server.faults().add(emu::statusFault(g_stockPath, 404));
    EXPECT_EQ(gf_findAirportFile("EHAM"), "");
    EXPECT_TRUE(test::logHas("refused"));
    // These are two places where the link could lead if its parent parts were followed; neither
    // may be requested.
    EXPECT_EQ(server.requests().count("/downloads/MSFS2024/secret.xml"), 0u);
    EXPECT_EQ(server.requests().count("/downloads/secret.xml"), 0u);
}

TEST_F(AirportLocatorTest, AirportCodesThatAreNotFileNamesAreRefused) {
    // The code becomes part of a file name, so empty codes, separators, parent folders and drive
    // names must be turned down before any folder or server is asked.
    for (const char* code : {"", "..", "../EHAM", "EH/AM", "EH\\AM", "C:"}) {
        EXPECT_EQ(gf_findAirportFile(code), "") << code;
        EXPECT_FALSE(gf_airportFileAvailable(code)) << code;
    }
    EXPECT_EQ(server.requests().records().size(), 0u);
}

TEST_F(AirportLocatorTest, AvailabilityDoesNotOpenLinkFiles) {
    // The text is no path to a file, yet the airport counts as available, because the existence of
    // the link file is enough.
    test::writeFile("airports/my_simaddon2024/EHAM.txt", "garbage without the letter\r\n");
    EXPECT_TRUE(gf_airportFileAvailable("EHAM"));
    server.put("MSFS/archive/stock/LFPG.xml", "<x/>\n");
    EXPECT_TRUE(gf_airportFileAvailable("LFPG"));
    EXPECT_FALSE(gf_airportFileAvailable("KJFK"));
    expectNoLeftovers();
}

// An empty learned path means that the names were refused; source is the path that the airport's
// file was found under.
struct LearnedCase {
    bool msfs2020;
    const char* source;
    const char* publisher;
    const char* learned;
};

TEST_F(AirportLocatorTest, LearnedFilePaths) {
    // For an archived third-party file the folder comes from the source path, with %20 turned into
    // a space, and the publisher "x" is ignored. For a generated file it comes from the publisher.
    // Simaddon files need no publisher, and a source of unknown form is returned as it is.
    const LearnedCase cases[] = {
        {true, "archive/simaddon/EHAM.xml", "simaddon", "airports/learned/simaddon/EHAM.xml"},
        {false, "archive/stock/EHAM.xml", "stock", "airports/learned2024/stock/EHAM.xml"},
        {true, "archive/thirdparty/Some%20Publisher/EHAM.xml", "x",
         "airports/learned/thirdparty/Some Publisher/EHAM.xml"},
        {false, "airports/my_thirdparty2024/EHAM.xml", "P", "airports/learned2024/thirdparty/P/EHAM.xml"},
        {false, "airports\\my_thirdparty2024\\EHAM.xml", "P Q",
         "airports/learned2024/thirdparty/P Q/EHAM.xml"},
        {true, "airports/my_thirdparty/EHAM.xml", "P", "airports/learned/thirdparty/P/EHAM.xml"},
        {true, "airports/my_simaddon/EHAM.xml", "simaddon", "airports/learned/simaddon/EHAM.xml"},
        {false, "airports/my_simaddon2024/EHAM.xml", "", "airports/learned2024/simaddon/EHAM.xml"},
        {false, "somewhere/else.xml", "P", "somewhere/else.xml"},
        // Names that would leave the learned folder.
        {false, "airports/my_thirdparty2024/EHAM.xml", "../../..", ""},
        {false, "airports/my_thirdparty2024/EHAM.xml", "a/b", ""},
        {false, "airports/my_thirdparty2024/EHAM.xml", "a\\b", ""},
        {false, "airports/my_thirdparty2024/EHAM.xml", "C:", ""},
        {false, "airports/../../EHAM.xml", "P", ""},
        {false, "archive/thirdparty/../../../x.xml", "P", ""},
    };
    for (const LearnedCase& c : cases) {
        // Chooses between learned and learned2024, so it has to be set for each row before the
        // call.
        MSFS_2020.store(c.msfs2020);
        // The generic form has forward slashes on every platform, so one expected text serves for
        // all.
        EXPECT_EQ(lf_learnedFilePath(c.source, c.publisher).generic_string(), c.learned)
            << c.source << " / " << c.publisher;
    }
    EXPECT_TRUE(test::logHas("publisher \"../../..\""));
}

TEST_F(AirportLocatorTest, FolderNamesFollowTheSimulator) {
    // The 2020 names carry no suffix, the others end in 2024; switching the setting takes effect
    // at the next call.
    MSFS_2020.store(true);
    EXPECT_EQ(gf_tbloFolder(), "TBLO");
    EXPECT_EQ(gf_myThirdpartyFolder().generic_string(), "airports/my_thirdparty");
    MSFS_2020.store(false);
    EXPECT_EQ(gf_tbloFolder(), "TBLO2024");
    EXPECT_EQ(gf_mySimaddonFolder().generic_string(), "airports/my_simaddon2024");
    EXPECT_EQ(gf_learnedFolder().generic_string(), "airports/learned2024");
    EXPECT_EQ(gf_airportXmlName("EHAM"), "EHAM.xml");
    EXPECT_EQ(gf_airportTxtName("EHAM"), "EHAM.txt");
}

} // namespace

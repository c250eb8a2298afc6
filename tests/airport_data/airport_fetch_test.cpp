/*
 * Checks how airport files are fetched and what is then read from them: the closest stand, fitness
 * for offline learning, and maker and publisher. The tests put files on the fixture's download
 * server or write them to relative paths, call a function, and compare its result with the log,
 * the recorded requests and the files left on disk. Failure shows in the returned value, such as
 * an error text, 100.0, false or an empty string. The simulator setting decides which server
 * folder is asked, so it must be set before the call.
 */
#include "airport_data/airport_fetch.h"

#include "airport_data/airport_file_info.h"
#include "core/settings.h"
#include "support/airport_test.h"
#include "support/download_server.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using AirportFetchTest = test::AirportServerTest;

// Three stands in spite of the name: N2 and N3 share one position, so that a tie can be tested,
// and N1 lies 0.001 degree south of them.
const std::string g_twoStands = test::airportFile(
    test::parameter("altitude", "10"), "<parkpos id=\"N1\" latitude=\"52.0\" longitude=\"4.0\" />\n"
                                       "<parkpos id=\"N2\" latitude=\"52.001\" longitude=\"4.0\" />\n"
                                       "<parkpos id=\"N3\" latitude=\"52.001\" longitude=\"4.0\" />\n");

TEST_F(AirportFetchTest, PublisherFilesComeFromTheSimulatorsFolderStockFromThe2020One) {
    // Files are put under the plain name with a space, while the functions are given the escaped
    // form with %20.
    server.put("MSFS2024/archive/thirdparty/Some Publisher/EHAM.xml", "<a/>\n");
    server.put("MSFS/archive/stock/EHAM.xml", "<b/>\n");
    server.put("MSFS/archive/simaddon/EHAM.xml", "<c/>\n");
    // An empty return value means success; a failed download returns an error text instead.
    EXPECT_EQ(lf_readFileFromOnline("archive/thirdparty/Some%20Publisher/EHAM.xml", "a.xml"), "");
    EXPECT_EQ(lf_readFileFromOnline("archive/stock/EHAM.xml", "b.xml"), "");
    EXPECT_EQ(lf_readFileFromOnline("archive/simaddon/EHAM.xml", "c.xml"), "");
    EXPECT_EQ(test::readFile("a.xml"), "<a/>\r\n");
    EXPECT_EQ(test::readFile("b.xml"), "<b/>\r\n");
    EXPECT_EQ(test::readFile("c.xml"), "<c/>\r\n");

    // The same publisher path now leads below MSFS/, where nothing was put, so the download must
    // fail and create no target file.
    MSFS_2020.store(true);
    EXPECT_EQ(lf_readFileFromOnline("archive/thirdparty/Some%20Publisher/EHAM.xml", "d.xml"),
              "error downloading from on line");
    EXPECT_TRUE(test::logHas("lf_readFileFromOnline, downloading \"" + server.baseUrl() +
                             "MSFS/archive/thirdparty/Some%20Publisher/EHAM.xml\" failed"));
    EXPECT_FALSE(fs::exists("d.xml"));
}

TEST_F(AirportFetchTest, ClosestStandOfAnAirportWithoutAFileIs100Nm) {
    server.faults().add(emu::statusFault("*", 404));
    // A preset name shows that the output argument stays untouched when no stand is found.
    std::string name = "kept";
    EXPECT_EQ(gf_readDestApfForClosestStand("EHAM", 52.0, 4.0, name), 100.0);
    EXPECT_EQ(name, "kept");
}

TEST_F(AirportFetchTest, ClosestStandOfALocalFileIsReadInPlace) {
    test::writeFile("airports/my_simaddon2024/EHAM.xml", g_twoStands);
    std::string name;
    // 52.0009 is 0.0001 degree from N2 but 0.0009 from N1. One degree of latitude is 60 nautical
    // miles, so the result is 0.006.
    const double distance = gf_readDestApfForClosestStand("EHAM", 52.0009, 4.0, name);
    EXPECT_EQ(name, "N2"); // N3 is as near, but later
    EXPECT_NEAR(distance, 0.0001 * 60.0, 1e-9);
    EXPECT_TRUE(server.requests().records().empty());
}

TEST_F(AirportFetchTest, ClosestStandOfAnArchivedFileLeavesNoFileBehind) {
    server.put("MSFS/archive/stock/EHAM.xml", g_twoStands);
    std::string name;
    EXPECT_NEAR(gf_readDestApfForClosestStand("EHAM", 52.0, 4.0, name), 0.0, 1e-12);
    EXPECT_EQ(name, "N1");
    expectNoLeftovers();

    // A file that arrives but does not parse gives the same answer as a missing one, and its
    // download must still be removed.
    server.put("MSFS/archive/stock/LFPG.xml", "not xml <<<");
    name = "kept";
    EXPECT_EQ(gf_readDestApfForClosestStand("LFPG", 52.0, 4.0, name), 100.0);
    EXPECT_EQ(name, "kept");
    expectNoLeftovers();
}

// A null pointer leaves the parameter out of the file, which is not the same as giving it the
// value -1.
struct OfflineCase {
    const char* real;
    const char* soft;
    const char* week;
    bool fit;
};

TEST_F(AirportFetchTest, FitnessForOfflineLearning) {
    // The rows fit one rule: a factor of 0 or more, and a WEEK of at least 6. So 12 with week 6
    // passes and with week 5 fails, two factors of -1 fail even with week 9, and a missing WEEK
    // fails.
    const OfflineCase cases[] = {
        {"-1", "12", "6", true},   {"-1", "12", "5", false},    {"-1", "-1", "9", false},
        {"0", nullptr, "7", true}, {"30", "0", nullptr, false},
    };
    for (const OfflineCase& c : cases) {
        std::string parameters;
        if (c.real)
            parameters += test::parameter("Qf_real", c.real);
        if (c.soft)
            parameters += test::parameter("Qf_soft", c.soft);
        if (c.week)
            parameters += test::parameter("WEEK", c.week);
        server.put("MSFS/archive/stock/EHAM.xml", test::airportFile(parameters, ""));
        EXPECT_EQ(gf_fitForOfflineLearning("EHAM"), c.fit) << parameters;
    }
    // Files that were read but judged unfit leave no such message; it appears below for KJFK,
    // which has no file.
    EXPECT_FALSE(test::logHas("Not suitable"));
    expectNoLeftovers();

    EXPECT_FALSE(gf_fitForOfflineLearning("KJFK"));
    EXPECT_TRUE(test::logHas("===> KJFK Not suitable for offline learning"));
    expectNoLeftovers();
}

struct MakerCase {
    const char* parameters;
    const char* problem;
};

TEST_F(AirportFetchTest, MakerInfoAndPublisher) {
    const MakerCase cases[] = {
        {"<parameter name=\"publisher\" value=\"unknown\"/><parameter name=\"manufacturer\" value=\"abc\"/>",
         "manufacturer=abc, creator="},
        {"<parameter name=\"publisher\" value=\"unknown\"/><parameter name=\"manufacturer\" value=\"abc\"/>"
         "<parameter name=\"creator\" value=\"abcd\"/>",
         ""},
        {"<parameter name=\"publisher\" value=\"unknown\"/>", "manufacturer=, creator="},
        {"<parameter name=\"publisher\" value=\"Unknown\"/>", ""},
        {"", ""},
    };
    for (const MakerCase& c : cases) {
        test::writeFile("m.xml", test::airportFile(c.parameters, ""));
        EXPECT_EQ(gf_makerInfoProblem("m.xml"), c.problem) << c.parameters;
    }
    EXPECT_EQ(gf_makerInfoProblem("none.xml"), "\"none.xml\" not found");

    test::writeFile("p.xml", test::airportFile(test::parameter("publisher", "Some Publisher"), ""));
    EXPECT_EQ(gf_airportFilePublisher("p.xml"), "Some Publisher");
    // The loop above overwrote m.xml for each row, so it now holds the last one, which has no
    // parameters.
    EXPECT_EQ(gf_airportFilePublisher("m.xml"), "");
    EXPECT_EQ(gf_airportFilePublisher("none.xml"), "");
}

} // namespace

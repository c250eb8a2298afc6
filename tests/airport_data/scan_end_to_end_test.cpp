// The whole add-on airport scan over a generated packages folder: link
// files, generated files, offline-learning copies and AirportsScanLog.txt,
// and a second scan that gives the same files.
#include "airport_data/airport_folders.h"
#include "airport_data/airport_scan.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/tasks.h"
#include "support/scan_test.h"
#include "support/scenery_tree.h"
#include "support/process_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <ostream>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;

namespace {

test::SceneryFile lf_file(const char* relative, test::BglFileSpec recipe) {
    return test::SceneryFile{relative, std::move(recipe), std::nullopt};
}

test::BglFileSpec lf_twoAirports() {
    test::BglFileSpec recipe = test::bglAirportFile("EGLL", 3, 0, 51.47, -0.45);
    recipe.airports.push_back(test::bglAirportFile("EGKK", 2, 0, 51.15, -0.18).airports[0]);
    return recipe;
}

std::vector<std::uint8_t> lf_truncated() {
    std::vector<std::uint8_t> bytes = test::buildBgl(test::bglAirportFile("LFPG", 8));
    bytes.resize(bytes.size() - 100);
    return bytes;
}

// Every kind of package the scan meets. The comments name what becomes of
// each airport.
test::SceneryTree lf_standardTree() {
    using test::manifestJson;
    test::SceneryTree tree;
    tree.community = {
        // Archive holds 40 stands: linked only. Its statics are not read.
        {"flytampa-ekch",
         manifestJson("FlyTampa", "FlyTampa"),
         {lf_file("scenery/EKCH.bgl", test::bglAirportFile("EKCH", 3, 0, 55.62, 12.65)),
          lf_file("scenery/statics/ESSA.bgl", test::bglAirportFile("ESSA", 2))}},
        // Archive holds 3 stands, the scenery 5: linked and generated; fit
        // for offline learning, so the generated file moves to TBLO.
        {"flytampa-loww",
         std::nullopt,
         {lf_file("scenery/world/LOWW.BGL", test::bglAirportFile("LOWW", 5, 0, 48.11, 16.57))}},
        // Publisher by the manifest's creator; 3 stands against 2 archived.
        {"eham-package",
         manifestJson(std::nullopt, "somemaker-team"),
         {lf_file("scenery/EHAM.bgl", test::bglAirportFile("EHAM", 2, 1, 52.31, 4.76))}},
        // No known publisher: generated with the manifest's values; fit for
        // offline learning and copied.
        {"lszh-pack",
         manifestJson("Nobody Inc", "nb"),
         {lf_file("scenery/LSZH.bgl", test::bglAirportFile("LSZH", 4, 0, 47.46, 8.55))}},
        // Two airports in one file, no manifest: both generated; no maker
        // named, so not copied although the stock file is learned.
        {"london-pack", std::nullopt, {lf_file("scenery/two.bgl", lf_twoAirports())}},
        // A broken file: its task ends with an error.
        {"broken-pack", std::nullopt, {{"scenery/LFPG.bgl", {}, lf_truncated()}}},
        // Not entered, not read.
        {"fsltl-traffic-base", std::nullopt, {lf_file("scenery/KJFK.bgl", test::bglAirportFile("KJFK", 2))}},
        {"my-aircraft-pack", std::nullopt, {lf_file("scenery/KLAX.bgl", test::bglAirportFile("KLAX", 2))}},
        {"mixed-case-pack", std::nullopt, {lf_file("scenery/KSEA.Bgl", test::bglAirportFile("KSEA", 2))}},
    };
    tree.official = {
        // The simulator's own airports (scanned for the 2020 simulator).
        {"microsoft-airport-lowi",
         manifestJson("Microsoft", "Asobo"),
         {lf_file("scenery/LOWI.bgl", test::bglAirportFile("LOWI", 3, 0, 47.26, 11.34))}},
        {"asobo-airport-lfmn",
         manifestJson("Microsoft", "Asobo"),
         {lf_file("scenery/LFMN.bgl", test::bglAirportFile("LFMN", 2, 0, 43.66, 7.21))}},
        {"fs-base-genericairports",
         std::nullopt,
         {lf_file("scenery/KBOS.bgl", test::bglAirportFile("KBOS", 2))}},
    };
    return tree;
}

struct EndToEndCase {
    const char* name;
    bool msfs2020;
    int taskLimit;
    friend void PrintTo(const EndToEndCase& c, std::ostream* os) { *os << c.name; }
};

class ScanEndToEndTest : public test::ScanTest, public ::testing::WithParamInterface<EndToEndCase> {
protected:
    void SetUp() override {
        test::ScanTest::SetUp();
        selectSimulator(GetParam().msfs2020);
        gf_setTaskLimit(GetParam().taskLimit);
        test::writeSceneryTree(packages(), lf_standardTree());
        for (const char* icao : {"LOWW", "LSZH", "EGLL"})
            serveLearnedStockFile(icao);
    }

    // What the start-up does around a scan: the add-on folders emptied
    // before it, then the scan.
    bool runScan() {
        if (GetParam().msfs2020)
            gf_removeFilesInFolder(gf_mySimaddonFolder());
        gf_removeFilesInFolder(gf_myThirdpartyFolder());
        std::vector<std::string> folders;
        return gf_scanAddonAirports(folders);
    }

    // Every file the scan writes, by path, with its content.
    static std::map<std::string, std::string> resultFiles() {
        std::map<std::string, std::string> files;
        for (const fs::path& folder : {fs::path(g_airportsFolder), fs::path("TBLO"), fs::path("TBLO2024")}) {
            if (!fs::exists(folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files[entry.path().string()] = test::readFile(entry.path());
        }
        return files;
    }

    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> names;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string scenery(const char* relative) const { return (packages() / relative).string(); }

    // The scan log without the walk's report of the broken file's task:
    // where it lands among the other tasks' lines, and what the walk was
    // doing when it took it, depend on how the tasks overlapped.
    static std::vector<std::string> airportLines(const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].starts_with("===>  airports search aborted, futs inner, ")) {
                i += 3; // the error, the number of tasks, the entry
                continue;
            }
            if (!lines[i].starts_with("===>  airports search in "))
                kept.push_back(lines[i]);
        }
        return kept;
    }
};

TEST_P(ScanEndToEndTest, WritesTheExpectedFilesAndTheSameAgain) {
    ORVL_SKIP_ON_WINDOWS("the expected log lines join the folders with \"/\"");
    const bool msfs2020 = GetParam().msfs2020;
    ASSERT_TRUE(runScan());

    // Link files and generated files.
    EXPECT_THAT(names(gf_myThirdpartyFolder()), ElementsAre("EGKK.xml", "EGLL.xml", "EHAM.txt", "EHAM.xml",
                                                            "EKCH.txt", "LOWW.txt", "LSZH.xml"));
    const fs::path thirdparty = gf_myThirdpartyFolder();
    EXPECT_EQ(test::readFile(thirdparty / "EKCH.txt"), "archive/thirdparty/FlyTampa/EKCH.xml\r\n");
    EXPECT_EQ(test::readFile(thirdparty / "LOWW.txt"), "archive/thirdparty/FlyTampa/LOWW.xml\r\n");
    EXPECT_EQ(test::readFile(thirdparty / "EHAM.txt"), "archive/thirdparty/Some%20Maker/EHAM.xml\r\n");
    if (msfs2020) {
        EXPECT_THAT(names(gf_mySimaddonFolder()), ElementsAre("LFMN.xml", "LOWI.txt"));
        EXPECT_EQ(test::readFile(gf_mySimaddonFolder() / "LOWI.txt"), "archive/simaddon/LOWI.xml\r\n");
    } else {
        EXPECT_THAT(names(gf_mySimaddonFolder()), ElementsAre());
    }

    // A generated file as the park-airport load will read it.
    pugi::xml_document eham;
    ASSERT_TRUE(eham.load_file((thirdparty / "EHAM.xml").c_str()));
    const auto parameter = [&](const char* name) {
        return std::string(eham.child("parameters")
                               .find_child_by_attribute("parameter", "name", name)
                               .attribute("value")
                               .value());
    };
    EXPECT_EQ(parameter("airport_name"), "Amsterdam Schiphol");
    EXPECT_EQ(parameter("publisher"), "Some Maker");
    EXPECT_EQ(parameter("num_parkpos"), "3");
    EXPECT_EQ(parameter("BGLpath"), ""); // a known publisher needs no path
    std::vector<std::string> ids;
    for (pugi::xml_node parkpos : eham.child("parkpositions").children("parkpos"))
        ids.push_back(std::string(parkpos.attribute("id").value()) +
                      (parkpos.attribute("heli").as_bool() ? "*" : ""));
    EXPECT_THAT(ids, ElementsAre("g1", "g2", "helipad1*"));

    // Offline-learning copies; LOWW's generated file now lives only there.
    const fs::path tblo = msfs2020 ? "TBLO" : "TBLO2024";
    EXPECT_THAT(names(tblo), ElementsAre("LOWW.xml", "LSZH.xml"));
    EXPECT_FALSE(fs::exists(msfs2020 ? "TBLO2024" : "TBLO"));
    EXPECT_TRUE(test::logHas("LOWW copied to " + (tblo / "LOWW.xml").string()));
    EXPECT_TRUE(test::logHas((g_outputInfoFolder / "AirportsScanLog.txt").string() + " written"));
    EXPECT_TRUE(test::logHas("Airports scan successful"));
    EXPECT_TRUE(test::logHas("===> Exception in lf_toParkingPositions: BGL file " +
                             scenery("Community/broken-pack/scenery/LFPG.bgl")));

    // The scan log.
    const std::vector<std::string> lines = scanLogLines();
    const std::string community = (packages() / "Community").string();
    const std::vector<std::string> expected{
        "Scanning for addon airports in " + community,
        "thirdparty airport EKCH linked to archive/thirdparty/FlyTampa/EKCH.xml",
        "===> LOWW has 5 parkpos while archived one has 3",
        "Generated LOWW.xml: 5 positions",
        "from manifest.json creator \"somemaker-team\" => publisher \"Some Maker\"",
        "Generated EHAM.xml: 3 positions, of which 1 helipad",
        "no valid info found in manifest about publisher, manufacturer:\"Nobody Inc\", creator:\"nb\"\\n  " +
            scenery("Community/lszh-pack/scenery/LSZH.bgl"),
        "Generated EGLL.xml: 3 positions",
        "Generated EGKK.xml: 2 positions"};
    for (const std::string& line : expected)
        EXPECT_THAT(lines, Contains(line));
    // The broken file's outcome, taken while later tasks start or after the walk.
    EXPECT_THAT(lines, Contains(::testing::AnyOf(StartsWith("===>  airports search aborted, futs inner, "),
                                                 StartsWith("===>  airports search in " + community +
                                                            " aborted, futs outer error: "))));
    for (const char* unread : {"KJFK", "KLAX", "KSEA", "ESSA", "KBOS"})
        EXPECT_THAT(lines, Not(Contains(HasSubstr(unread))));
    if (msfs2020) {
        EXPECT_EQ(lines.front(), "Scanning for addon airports in " + (packages() / "Official").string());
        EXPECT_THAT(lines, Contains("simaddon airport LOWI linked to archive/simaddon/LOWI.xml"));
    }
    EXPECT_EQ(g_runningTasks.load(), 0);

    // A second scan of the same tree: the same files, and the same scan log
    // but for the order of the airports read at the same time.
    const std::map<std::string, std::string> first = resultFiles();
    const std::vector<std::string> firstLines = airportLines(lines);
    ASSERT_TRUE(runScan());
    EXPECT_EQ(resultFiles(), first);
    if (GetParam().taskLimit == 1)
        EXPECT_EQ(airportLines(scanLogLines()), firstLines);
    else
        EXPECT_THAT(airportLines(scanLogLines()), UnorderedElementsAreArray(firstLines));
}

INSTANTIATE_TEST_SUITE_P(Simulators, ScanEndToEndTest,
                         ::testing::Values(EndToEndCase{"Msfs2024", false, 4},
                                           EndToEndCase{"Msfs2020", true, 1},
                                           EndToEndCase{"Msfs2024OneTask", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

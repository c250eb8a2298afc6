// Link files and generated airport files, made by one scan task over one
// scenery file.
#include "airport_data/airport_folders.h"
#include "airport_data/airport_scan.h"
#include "airport_data/scan_results.h"
#include "core/data_base.h"
#include "core/folders.h"
#include "core/publishers.h"
#include "core/settings.h"
#include "core/tasks.h"
#include "support/message_text.h"
#include "support/scan_test.h"
#include "support/scenery_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <ostream>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Fixture whose scan() calls the task directly, so that tests can then read the files, g_scanLog
// and g_scanChanged it left behind.
class ScanResultsTest : public test::ScanTest {
protected:
    // Writes the file below the packages folder and runs one task on it.
    fs::path scan(const std::string& relative, const test::BglFileSpec& recipe) {
        const fs::path path = packages() / relative;
        fs::create_directories(path.parent_path());
        test::writeBgl(path, recipe);
        // The task counts itself off when it ends, so the counter has to stand at 1 before the
        // call; 0 afterwards shows that it was lowered once.
        g_runningTasks.store(1);
        lf_toParkingPositions(path);
        EXPECT_EQ(g_runningTasks.load(), 0);
        return path;
    }
    // Returns a copy taken under the lock, so that matchers can walk through the lines without
    // holding g_scanLogMutex.
    static std::vector<std::string> scanLog() {
        std::lock_guard lock(g_scanLogMutex);
        return g_scanLog;
    }
    // Returns the ids in file order, which the sorting test relies on. EXPECT_TRUE reports an
    // unreadable file because ASSERT_TRUE needs a void function.
    static std::vector<std::string> standIds(const fs::path& file) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(file.c_str())) << file;
        std::vector<std::string> ids;
        for (pugi::xml_node parkpos : document.child("parkpositions").children("parkpos"))
            ids.push_back(parkpos.attribute("id").value());
        return ids;
    }
    // Does without a load check: pugixml answers a missing file, element or attribute with an
    // empty value, so the comparison with the expected text fails.
    static std::string parameterOf(const fs::path& file, const char* name) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        return document.child("parameters")
            .find_child_by_attribute("parameter", "name", name)
            .attribute("value")
            .value();
    }
};

// Index 1 of g_thirdpartyAirports is read while MSFS_2020 is false, index 0 once it is true. An
// entry is an airport code that may have a stand count behind it: EHAM2 gives 2, and the EHAM1 of
// Other is passed over.
TEST_F(ScanResultsTest, ArchiveNames) {
    g_thirdpartyAirports[0] = {{"Some Maker", {"EHAM7"}}};
    g_thirdpartyAirports[1] = {{"Other", {"EHAM1"}}, {"Some Maker", {"EDDF", "EHAM2"}}};
    std::int32_t archived = -1;
    EXPECT_EQ(lf_thirdpartyArchiveName("Some Maker", "EHAM", archived),
              "archive/thirdparty/Some%20Maker/EHAM.xml");
    EXPECT_EQ(archived, 2);
    // An entry without its number still names the airport; the number stays.
    EXPECT_EQ(lf_thirdpartyArchiveName("Some Maker", "EDDF", archived),
              "archive/thirdparty/Some%20Maker/EDDF.xml");
    EXPECT_EQ(archived, 2);
    EXPECT_EQ(lf_thirdpartyArchiveName("Some Maker", "LFPG", archived), std::nullopt);
    MSFS_2020.store(true);
    EXPECT_EQ(lf_thirdpartyArchiveName("Some Maker", "EHAM", archived),
              "archive/thirdparty/Some%20Maker/EHAM.xml");
    EXPECT_EQ(archived, 7);
    EXPECT_EQ(lf_simaddonArchiveName("LOWI"), "archive/simaddon/LOWI.xml");
    EXPECT_EQ(lf_simaddonArchiveName("EHAM"), std::nullopt);
    EXPECT_THAT(scanLog(),
                ElementsAre("thirdparty Some MakerLFPG does not exist", "EHAM does not exist as simaddon"));
}

// The entry EHAM9 exists and covers the 2 stands of the scenery, so only the publisher name can
// keep the link away: its "../" would lead out of the archive folder. The airport is generated
// instead.
TEST_F(ScanResultsTest, PublisherThatCannotNameAnArchiveIsNotLinked) {
    g_publishers = {{"../evil", "evil-pack"}};
    g_thirdpartyAirports[1] = {{"../evil", {"EHAM9"}}};
    // The patterns are built from g_publishers, so this call has to follow the assignment above.
    gf_compilePublisherPatterns();
    scan("Community/evil-pack/scenery/EHAM.bgl", test::bglAirportFile("EHAM", 2));
    EXPECT_FALSE(fs::exists(gf_myThirdpartyFolder() / "EHAM.txt"));
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "EHAM.xml"));
}

// One scenery file and the files expected from it. Folder names go without their 2024 ending, and
// line must equal a whole scan-log line.
struct DecisionCase {
    const char* name;
    const char* scenery; // below the packages folder
    const char* icao;
    int stands;
    const char* linkFolder; // my_simaddon or my_thirdparty; "" for none
    const char* linkText;
    const char* generatedFolder; // "" for none
    const char* publisher;       // of the generated file
    const char* line;            // a scan-log line
    // GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }
};

class DecisionTest : public ScanResultsTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTest, LinksOrGenerates) {
    const DecisionCase& c = GetParam();
    scan(c.scenery, test::bglAirportFile(c.icao, c.stands));
    const fs::path airports = g_airportsFolder;
    const std::string link = std::string(c.icao) + ".txt";
    const std::string generated = std::string(c.icao) + ".xml";
    for (const char* folder : {"my_simaddon2024", "my_thirdparty2024"}) {
        // An empty linkFolder becomes "2024", which equals neither folder name, so both rounds
        // then expect no link file. The generated folder below works the same way.
        const bool linkHere = std::string(c.linkFolder) + "2024" == folder;
        EXPECT_EQ(fs::exists(airports / folder / link), linkHere) << folder;
        if (linkHere) {
            EXPECT_EQ(test::readFile(airports / folder / link), std::string(c.linkText) + "\r\n");
        }
        const bool generatedHere = std::string(c.generatedFolder) + "2024" == folder;
        EXPECT_EQ(fs::exists(airports / folder / generated), generatedHere) << folder;
        if (generatedHere) {
            EXPECT_EQ(parameterOf(airports / folder / generated, "publisher"), c.publisher);
        }
    }
    EXPECT_THAT(scanLog(), Contains(c.line));
    // Holds for the whole table, as every case writes at least a link or a generated file.
    EXPECT_TRUE(g_scanChanged.load());
}

// More stands than the archive has lead to different results: LOWW with 5 against 3 is linked and
// also generated, the simaddon LOWI with 3 against 0 only linked. The lambda makes test names of
// the case names, so these must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecisionTest,
    ::testing::Values(
        DecisionCase{"SimaddonWithStandsKeepsItsArchiveFile",
                     "Community/microsoft-airport-lowi/scenery/LOWI.bgl", "LOWI", 3, "my_simaddon",
                     "archive/simaddon/LOWI.xml", "", "", "===> LOWI has 3 parkpos while archived one has 0"},
        DecisionCase{"SimaddonWithoutArchiveFileIsGenerated", "Community/asobo-airport-lfmn/scenery/LFMN.bgl",
                     "LFMN", 2, "", "", "my_simaddon", "simaddon", "Generated LFMN.xml: 2 positions"},
        DecisionCase{"ThirdpartyWithFewerStandsIsLinked", "Community/flytampa-ekch/scenery/EKCH.bgl", "EKCH",
                     40, "my_thirdparty", "archive/thirdparty/FlyTampa/EKCH.xml", "", "",
                     "thirdparty airport EKCH linked to archive/thirdparty/FlyTampa/EKCH.xml"},
        DecisionCase{"ThirdpartyWithMoreStandsIsLinkedAndGenerated",
                     "Community/flytampa-loww/scenery/LOWW.bgl", "LOWW", 5, "my_thirdparty",
                     "archive/thirdparty/FlyTampa/LOWW.xml", "my_thirdparty", "FlyTampa",
                     "===> LOWW has 5 parkpos while archived one has 3"},
        DecisionCase{"ThirdpartyNotInTheArchive", "Community/somemaker-eddf/scenery/EDDF.bgl", "EDDF", 1, "",
                     "", "my_thirdparty", "Some Maker", "thirdparty Some MakerEDDF does not exist"},
        DecisionCase{"UnknownPublisher", "Community/nobody-lszh/scenery/LSZH.bgl", "LSZH", 1, "", "",
                     "my_thirdparty", "unknown", "===> No publisher found"}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers go in as 10, 2, 1 and come out as A1, A10, A2: ids are sorted as text, where "10"
// comes before "2".
TEST_F(ScanResultsTest, GeneratedFileHoldsTheSceneryStandsSortedByName) {
    test::BglFileSpec recipe = test::bglAirportFile("EHAM", 0);
    auto& list = std::get<test::BglParkingListSpec>(recipe.airports[0].subrecords[0]);
    for (unsigned number : {10u, 2u, 1u}) {
        test::BglParkingSpec parking;
        parking.nameCode = 12; // "A"
        parking.number = number;
        parking.type = 5; // cargo ramp
        // Gives each stand its own latitude, so that a mix-up in sorting shows: A10 gets 52.3 + 10
        // * 0.001 = 52.31.
        parking.latitude = 52.3 + number * 0.001;
        list.entries.push_back(parking);
    }
    const fs::path scenery = scan("Community/nobody/scenery/EHAM.bgl", recipe);

    const fs::path file = gf_myThirdpartyFolder() / "EHAM.xml";
    EXPECT_THAT(standIds(file), ElementsAre("A1", "A10", "A2"));
    EXPECT_EQ(parameterOf(file, "airport_name"), "Amsterdam Schiphol");
    EXPECT_EQ(parameterOf(file, "publisher"), "unknown");
    // 120 / 0.3048 is 393.7, so the value is rounded; cutting it off would give 393.
    EXPECT_EQ(parameterOf(file, "altitude"), "394"); // 120 m
    EXPECT_EQ(parameterOf(file, "num_parkpos"), "3");
    EXPECT_EQ(parameterOf(file, "BGLpath"), scenery.string());
    pugi::xml_document document;
    document.load_file(file.c_str());
    const pugi::xml_node a10 =
        document.child("parkpositions").find_child_by_attribute("parkpos", "id", "A10");
    EXPECT_STREQ(a10.attribute("latitude").value(), "52.310000");
    EXPECT_STREQ(a10.attribute("radius").value(), "20.0");
    EXPECT_STREQ(a10.attribute("heading").value(), "90.0");
    EXPECT_STREQ(a10.attribute("cargo").value(), "true");
    EXPECT_STREQ(a10.attribute("ramp").value(), "true");
}

// Helipads count as positions too: 10 gates and 2 helipads make 12. One of a kind takes the
// singular, and with no helipad the second half of the line is left out.
TEST_F(ScanResultsTest, HelipadCountInTheGeneratedLine) {
    struct Case {
        int gates, helipads;
        const char* line;
    };
    for (const Case& c : {Case{0, 1, "Generated EHAM.xml: 1 position, of which 1 helipad"},
                          Case{10, 2, "Generated EHAM.xml: 12 positions, of which 2 helipads"},
                          Case{2, 0, "Generated EHAM.xml: 2 positions"}}) {
        scan("Community/nobody/scenery/EHAM.bgl", test::bglAirportFile("EHAM", c.gates, c.helipads));
        EXPECT_EQ(scanLog().back(), c.line);
    }
}

// The folder is not empty, so it can be neither opened as a file nor replaced like an empty one.
// The scenery has 0 stands, which leaves nothing to generate in place of the link.
TEST_F(ScanResultsTest, UnwritableLinkFileIsAFailureNotAChange) {
    // A folder where the link file belongs.
    fs::create_directories(gf_mySimaddonFolder() / "LOWI.txt" / "x");
    scan("Community/microsoft-airport-lowi/scenery/LOWI.bgl", test::bglAirportFile("LOWI", 0));
    EXPECT_THAT(scanLog(), Contains(HasSubstr("===> Linking ")));
    EXPECT_THAT(scanLog(), Not(Contains(HasSubstr(" linked to "))));
    EXPECT_FALSE(g_scanChanged.load());
}

// With 3 stands the failed link has a replacement: the airport falls back to a generated file, and
// that one counts as the change.
TEST_F(ScanResultsTest, UnlinkedAirportIsGeneratedInstead) {
    fs::create_directories(gf_myThirdpartyFolder() / "EKCH.txt" / "x");
    scan("Community/flytampa-ekch/scenery/EKCH.bgl", test::bglAirportFile("EKCH", 3));
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "EKCH.xml"));
    EXPECT_TRUE(g_scanChanged.load());
}

TEST_F(ScanResultsTest, UnwritableGeneratedFileIsAFailureNotAChange) {
    fs::create_directories(gf_myThirdpartyFolder() / "EHAM.xml" / "x");
    scan("Community/nobody/scenery/EHAM.bgl", test::bglAirportFile("EHAM", 2));
    const std::string path = (gf_myThirdpartyFolder() / "EHAM.xml").string();
    // The path appears twice, once from the task's sentence and once from the error in brackets.
    // Only the scan log puts "===> " in front.
    const std::string told = "Generating " + path + " did not succeed (" + path + ": Is a directory)";
    EXPECT_EQ(scanLog().back(), "===> " + told);
    EXPECT_EQ(test::errorText(), told);
    EXPECT_FALSE(g_scanChanged.load());
}

// EHAM is written before the reader reaches LOWW, and LOWW, cut off halfway, leaves no file at
// all. The task logs the exception, lowers the counter and passes the exception on.
TEST_F(ScanResultsTest, FaultLaterInTheFileKeepsTheEarlierAirports) {
    test::BglFileSpec recipe = test::bglAirportFile("EHAM", 2);
    recipe.airports.push_back(test::bglAirportFile("LOWW", 20).airports[0]);
    std::vector<std::uint8_t> bytes = test::buildBgl(recipe);
    bytes.resize(bytes.size() - 200); // into LOWW's parking entries
    const fs::path path = packages() / "Community/nobody/scenery/two.bgl";
    fs::create_directories(path.parent_path());
    test::writeBytes(path, bytes);
    g_runningTasks.store(1);

    EXPECT_THROW(lf_toParkingPositions(path), std::out_of_range);

    EXPECT_EQ(g_runningTasks.load(), 0);
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "EHAM.xml"));
    EXPECT_FALSE(fs::exists(gf_myThirdpartyFolder() / "LOWW.xml"));
    EXPECT_TRUE(test::logHas("===> Exception in lf_toParkingPositions: BGL file " + path.string()));
}

// Unlike a damaged file, a missing one neither throws nor logs an exception, but it still has to
// lower the counter.
TEST_F(ScanResultsTest, FileThatCannotBeOpenedEndsTheTaskQuietly) {
    g_runningTasks.store(1);
    lf_toParkingPositions(packages() / "missing.bgl");
    EXPECT_EQ(g_runningTasks.load(), 0);
    EXPECT_FALSE(test::logHas("Exception"));
}

} // namespace

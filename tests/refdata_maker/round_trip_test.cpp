// The maker's files read back into the program's containers, the data base
// and the registration codes through their downloads from a loopback server.
#include "core/airports.h"
#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/publishers.h"
#include "core/regcode_lookup.h"
#include "core/scrambling.h"
#include "core/text_utils.h"
#include "core/updates.h"
#include "reference_data.h"
#include "support/download_server.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Each test gets its own sources and its own download server. The base class is built before the
// members, so folders.root() can already be used when server is initialised. The tests compare
// what the maker was given in data with what the program's global containers hold after reading.
class RoundTripTest : public test::FolderTest {
protected:
    // Read afresh for each test and not const, so that a test may add rows to it before writing.
    refdata::ReferenceData data = refdata::readSources(ORVL_DATA_DIR);
    // The download server serves what the maker writes into its folder.
    test::DownloadServer server{folders.root() / "server"};

    // The log is opened before anything is read, since a test searches its text later. The input
    // folder has to exist because copy_file makes no parent folders.
    void SetUp() override {
        gf_openLog();
        fs::create_directories("input");
    }
    // The containers are globals that outlive the fixture. Without this, airports and data base
    // rows of one test would still be there for the next. The base class tears down last.
    void TearDown() override {
        gf_clearDataBase();
        g_airports.clear();
        g_airportsLoaded = false;
        g_airportNames.clear();
        test::FolderTest::TearDown();
    }
    // Writes everything, lays the program folder's files into input/ and
    // reads as the start-up does: the data base through its download.
    void writeAndRead() {
        // Has to come first: the files copied below and those the server hands out are both made
        // here.
        refdata::writeAll(data, server.folder());
        // Just these three are copied by hand from the server's input folder.
        for (const char* name : {"airports_msfs.xml", "airports_msfs_names.xml", "fixes.xml"})
            fs::copy_file(server.folder() / "input" / name, fs::path("input") / name);
        gf_readDataBase();
        gf_readAirports();
        gf_readAirportNames();
    }
};

// Equal sizes show that no row was lost or merged with another, and the loops then compare the
// rows one by one. Both are needed: sizes alone would miss a wrong value, and the loops alone
// would miss surplus rows.
TEST_F(RoundTripTest, DataBaseAnswersWhatTheSourcesSay) {
    writeAndRead();
    EXPECT_EQ(g_aircraftTypes.size(), data.types.size());
    // A floor for the number of rows; with empty sources the comparison above would hold as 0 ==
    // 0.
    EXPECT_GE(data.types.size(), 200u);
    EXPECT_EQ(g_icaoAirlines.size(), data.airlines.size());
    EXPECT_GE(data.airlines.size(), 150u);
    EXPECT_TRUE(gf_isIcaoAirline("PVT"));
    EXPECT_TRUE(gf_isIcaoAirline("ZZZ"));
    EXPECT_EQ(g_registrations.size(), data.registrations.size());
    EXPECT_EQ(g_similarTypeGroups.size(), data.similarGroups.size());
    EXPECT_EQ(g_publishers.size(), data.publishers.size());
    // Third-party entries are spread over two lists, so only their sum can match the number of
    // source rows.
    EXPECT_EQ(g_thirdpartyAirports[0].size() + g_thirdpartyAirports[1].size(), data.thirdparties.size());
    EXPECT_EQ(g_simaddonAirports.size(), data.simaddonAirports.size());

    for (const refdata::TypeFact& type : data.types) {
        EXPECT_EQ(gf_typeCategory(type.designator), type.category) << type.designator;
        // The program keeps half the wingspan, in nautical miles, while the source gives the whole
        // in metres. A span of 88.4 m becomes 44.2 m and then 44.2 / 1852, about 0.0239.
        EXPECT_DOUBLE_EQ(gf_wingspanOf(type.designator), type.wingspanMetres / 2 / 1852) << type.designator;
        EXPECT_EQ(g_cargoTypes.contains(type.designator), type.cargo) << type.designator;
    }
    for (const refdata::AirlineFact& airline : data.airlines)
        EXPECT_EQ(g_cargoOperators.contains(airline.code), airline.cargo) << airline.code;
    for (const refdata::RegistrationFact& r : data.registrations) {
        // at() throws for a registration that was not read, which fails the test instead of adding
        // an empty record.
        const RegcodeRecord& record = g_registrations.at(r.registration);
        EXPECT_EQ(record.airl, r.airline);
        EXPECT_EQ(record.type, r.type);
        EXPECT_EQ(record.opr, r.operatorCode);
        EXPECT_EQ(record.cargo, r.cargo);
    }
    EXPECT_DOUBLE_EQ(g_maxHalfSpan, 88.4 / 2 / 1852); // the An-225

    // Registrations in their written forms, operator over airline.
    EXPECT_EQ(gf_airlineOfRegistration("DAIPX"), "DLH");
    EXPECT_EQ(gf_typeOfRegistration("PHBXA"), "B738");
    // One aircraft with two answers: the airline KLM and the operator KLC are separate fields of
    // its record. It is asked for with and without the hyphen, and both forms must find it.
    EXPECT_EQ(gf_airlineOfRegistration("PH-EXA"), "KLM");
    EXPECT_EQ(gf_operatorOfRegistration("PHEXA"), "KLC");
    EXPECT_EQ(gf_typeOfRegistration("N899DN"), "B739");
    std::optional<RegcodeRecord> record;
    EXPECT_TRUE(gf_findRegcodeRecord(record, "N850FD"));
    EXPECT_TRUE(record->cargo);

    EXPECT_EQ(gf_publisherOf("aerosoft-airport-eddf"), "Aerosoft");
    EXPECT_EQ(gf_publisherOf("FTX-EGLC"), "Orbx");
    EXPECT_EQ(gf_publisherOf("nobody-scenery"), "unknown");
    bool found = false;
    for (const ThirdpartyEntry& entry : g_thirdpartyAirports[0]) {
        // Starts at 0 for each entry and is changed by the match call, which must have brought it
        // to 1 when EHAM is found. The publisher is compared first, so entries of other publishers
        // never reach that call.
        std::int32_t number = 0;
        for (const std::string& airport : entry.airports) {
            if (entry.publisher == "FlyTampa" &&
                gf_thirdpartyEntryMatches(entry.publisher, "EHAM", number, airport)) {
                EXPECT_EQ(number, 1);
                found = true;
            }
        }
    }
    // Without this the test would pass even if no entry matched, as the check on number would
    // never run.
    EXPECT_TRUE(found);
    // Reading the data base must leave no temporary file behind.
    EXPECT_FALSE(fs::exists("input/temp2.xml"));
}

TEST_F(RoundTripTest, AirportsList) {
    writeAndRead();
    EXPECT_EQ(g_airports.size(), data.airports.size());
    EXPECT_GT(g_airports.size(), 4000u);
    // The comparison is by code alone, and two equal codes next to each other would still count as
    // sorted.
    EXPECT_TRUE(std::is_sorted(g_airports.begin(), g_airports.end(),
                               [](const Airport& a, const Airport& b) { return a.code < b.code; }));
    const auto eham = gf_findAirport("EHAM");
    const auto lszh = gf_findAirport("LSZH");
    const auto kjfk = gf_findAirport("KJFK");
    // An assertion that ends the test, because the lines below dereference all three results.
    ASSERT_TRUE(eham && lszh && kjfk);
    EXPECT_EQ(gf_airportLabel(*eham), "EHAM (AMS)");
    EXPECT_EQ(gf_airportLabel(*lszh), "LSZH (ZRH)");
    EXPECT_NEAR(lszh->alt, 1417.0, 0.5);
    EXPECT_NEAR(gf_distanceNm({eham->lat, eham->lon}, {lszh->lat, lszh->lon}), 325.6, 0.5);
    EXPECT_NEAR(gf_distanceNm({eham->lat, eham->lon}, {kjfk->lat, kjfk->lon}), 3155.3, 0.5);
    EXPECT_EQ(g_airportNames.size(), data.airports.size());
    // The two escapes are the UTF-8 bytes of the u with two dots. The second one ends before the
    // r, which is no hexadecimal digit.
    EXPECT_EQ(g_airportNames.at("LSZH"), "Z\xC3\xBCrich Airport");
}

TEST_F(RoundTripTest, RegistrationCodesAndFixes) {
    writeAndRead();
    ASSERT_TRUE(gf_downloadRegcodesZip("input/temp.xml"));
    pugi::xml_document codes;
    ASSERT_TRUE(codes.load_file("input/temp.xml"));
    std::map<std::string, std::vector<std::string>> byTitle;
    // Registrations are collected under the title, so several livery elements with one title would
    // add to the same list. Each code is unscrambled on its own after the split at the commas.
    for (const pugi::xml_node livery : codes.child("AIG-regcodes").children("livery")) {
        auto& registrations = byTitle[livery.attribute("title").value()];
        for (const std::string& code : gf_splitComma(livery.attribute("reg").value()))
            registrations.push_back(gf_unscrambleRegcode(code));
    }
    // With equal counts and each source title found by at(), no title can be surplus. The lists
    // are compared in order, so a changed sequence fails too.
    ASSERT_EQ(byTitle.size(), data.liveryCodes.size());
    for (const refdata::LiveryCodesFact& livery : data.liveryCodes)
        EXPECT_EQ(byTitle.at(livery.title), livery.registrations) << livery.title;

    // Fixes correct to known types; PVT and GOV codes are no airline codes.
    pugi::xml_document fixes;
    ASSERT_TRUE(fixes.load_file("input/fixes.xml"));
    // Runs on over all three sections, so that a fix written under a different element would show
    // as a missing one at the end.
    std::size_t count = 0;
    for (const pugi::xml_node fix : fixes.child("fixes").children("fix")) {
        EXPECT_TRUE(gf_isKnownType(fix.attribute("correct").value())) << fix.attribute("wrong").value();
        ++count;
    }
    for (const char* section : {"PVT_fixes", "GOV_fixes"}) {
        for (const pugi::xml_node fix : fixes.child(section).children("fix")) {
            EXPECT_FALSE(gf_isIcaoAirline(fix.attribute("wrong").value())) << fix.attribute("wrong").value();
            ++count;
        }
    }
    EXPECT_EQ(count, data.fixes.size());
}

TEST_F(RoundTripTest, SyntheticRegistrations) {
    // Taken before the call, which appends to data in place.
    const std::size_t before = data.registrations.size();
    refdata::addSyntheticRegistrations(data, 30000, 7);
    ASSERT_EQ(data.registrations.size(), before + 30000);
    writeAndRead();
    // The count only comes out right if the new registrations differ from each other and from
    // those of the sources, since equal keys would share one record.
    EXPECT_EQ(g_registrations.size(), before + 30000);
    EXPECT_EQ(test::logText().find("already exists"), std::string::npos);
    // The last row stands for the end of a long file: had reading stopped early, its type would
    // not be found.
    const refdata::RegistrationFact& last = data.registrations.back();
    EXPECT_EQ(gf_typeOfRegistration(last.registration), last.type);
}

TEST_F(RoundTripTest, MalformedSourceLineNamesFileAndLine) {
    // Works on a copy, so the bad row never gets into the real sources.
    fs::copy(ORVL_DATA_DIR, "data", fs::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the row is on disk before
    // readSources opens the file. Its category 9 lies outside 0..5.
    std::ofstream("data/aircraft_types.csv", std::ios::app) << "B7X7,9,10,n,Wrong category\n";
    try {
        refdata::readSources("data");
        // Reached only when the bad row was accepted.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("aircraft_types.csv:"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("category 0..5 expected"), std::string::npos) << e.what();
    }
}

} // namespace

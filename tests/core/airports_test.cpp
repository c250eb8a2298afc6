/*
 * Runs the airport list and airport name readers on small XML files written into the input folder,
 * then inspects the global containers they fill and the log. The list reader is strict: a bad file
 * or number raises user error 88 and leaves no partial list. The name reader is lenient, and a
 * missing file only makes it return false. Because results live in globals, the fixture resets
 * them after each test.
 */
#include "core/airports.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

class AirportsTest : public test::FolderTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories("input");
        gf_openLog();
    }
    void TearDown() override {
        // The loaded flag has to be reset together with the list, or the next test's
        // gf_readAirports could take the list as already read and leave it empty.
        g_airports.clear();
        g_airportsLoaded = false;
        g_airportNames.clear();
        test::FolderTest::TearDown();
    }
    static void writeAirports(const std::string& body) {
        test::writeFile("input/airports_msfs.xml", "<?xml version=\"1.0\"?>\n" + body);
    }
    // Returns the message of a user error, or "no error" when the read succeeds. Other exception
    // types are not caught here and fail the calling test.
    static std::string userError() {
        try {
            gf_readAirports();
        } catch (const orv::UserErrorException& e) {
            return e.what();
        }
        return "no error";
    }
};

// Deliberately uneven input: unsorted codes, a note element that must not count as an airport, a
// number with a leading blank and trailing letters, and an airport without a code.
const char* const lf_list = R"(<airports>
 <airport code="LSZH" iata="ZRH" lat="47.458056" lon="8.548056" alt="1417"/>
 <airport code="EHAM" iata="AMS" lat="52.308601" lon="4.76389" alt="-11"/>
 <note code="XXXX"/>
 <airport code="EHAMX" lat=" 1.5abc" lon="-2" alt="3.14159265"/>
 <airport iata="XYZ" lat="0" lon="0" alt="0"/>
</airports>)";

TEST_F(AirportsTest, ReadsSortsAndFinds) {
    writeAirports(lf_list);
    gf_readAirports();
    // Five child elements minus the note leave 4. The entry without a code is kept under an empty
    // code, which sorts first.
    ASSERT_EQ(g_airports.size(), 4u);
    EXPECT_EQ(g_airports[0].code, "");
    EXPECT_EQ(g_airports[1].code, "EHAM");
    EXPECT_EQ(g_airports[2].code, "EHAMX");
    EXPECT_EQ(g_airports[3].code, "LSZH");
    EXPECT_TRUE(g_airportsLoaded);
    // The list must hold no spare capacity once it has been read.
    EXPECT_EQ(g_airports.capacity(), g_airports.size());

    const auto eham = gf_findAirport("EHAM");
    ASSERT_TRUE(eham.has_value());
    EXPECT_DOUBLE_EQ(eham->lat, 52.308601);
    EXPECT_DOUBLE_EQ(eham->alt, -11.0);
    EXPECT_EQ(gf_airportLabel(*eham), "EHAM (AMS)");
    // Trailing text after a number is ignored; the elevation has float accuracy.
    const auto odd = gf_findAirport("EHAMX");
    ASSERT_TRUE(odd.has_value());
    EXPECT_DOUBLE_EQ(odd->lat, 1.5);
    EXPECT_EQ(odd->alt, static_cast<double>(3.14159265f));
    EXPECT_EQ(gf_airportLabel(*odd), "EHAMX");
    // The lookup is case-sensitive.
    EXPECT_FALSE(gf_findAirport("eham").has_value());
    EXPECT_FALSE(gf_findAirport("KJFK").has_value());
    const auto blank = gf_findAirport("");
    ASSERT_TRUE(blank.has_value());
    // A question mark stands in for the empty code, and the IATA part is still added.
    EXPECT_EQ(gf_airportLabel(*blank), "? (XYZ)");
    EXPECT_NE(test::logText().find("4 airports read from \"input/airports_msfs.xml\""), std::string::npos);
}

TEST_F(AirportsTest, SecondReadChangesNothing) {
    writeAirports(lf_list);
    gf_readAirports();
    // A second read that rebuilt the list from this empty file would leave 0 entries instead of 4.
    writeAirports("<airports/>");
    gf_readAirports();
    EXPECT_EQ(g_airports.size(), 4u);
}

struct FailureCase {
    const char* label;
    const char* body; // nullptr: no file
    // Expected text without the leading "88: ", which the test adds.
    const char* message;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }
};

class AirportsFailureTest : public AirportsTest, public ::testing::WithParamInterface<FailureCase> {};

// After a failure the list must be empty and the flag still false, since otherwise the later good
// read would be skipped or would add to old entries.
TEST_P(AirportsFailureTest, UserError88AndAnEmptyList) {
    if (GetParam().body != nullptr)
        writeAirports(GetParam().body);
    EXPECT_EQ(userError(), std::string("88: ") + GetParam().message);
    EXPECT_TRUE(g_airports.empty());
    EXPECT_FALSE(g_airportsLoaded);
    // A later good read does not append to what the failed one had read.
    writeAirports(lf_list);
    gf_readAirports();
    EXPECT_EQ(g_airports.size(), 4u);
}

// In latMissing, airport A is valid and B fails, so it shows that entries already read are
// dropped. The two range cases differ by type: 1e999 exceeds a double, whereas 1e99 fits a double
// but exceeds a float, which is how the elevation is parsed.
INSTANTIATE_TEST_SUITE_P(
    Failures, AirportsFailureTest,
    ::testing::Values(
        FailureCase{"missingFile", nullptr, "input/airports_msfs.xml not loaded File was not found"},
        FailureCase{"notWellFormed", "<airports><airport",
                    "input/airports_msfs.xml not loaded Error parsing start element tag"},
        FailureCase{"noAirportsElement", "<list/>", "input/airports_msfs.xml not found"},
        FailureCase{
            "latMissing",
            R"(<airports><airport code="A" lat="1" lon="2" alt="3"/><airport code="B" lon="1" alt="1"/></airports>)",
            "invalid stod argument"},
        FailureCase{"lonTooLarge", R"(<airports><airport code="A" lat="1" lon="1e999" alt="3"/></airports>)",
                    "stod argument out of range"},
        FailureCase{"altNotANumber", R"(<airports><airport code="A" lat="1" lon="2" alt="x"/></airports>)",
                    "invalid stof argument"},
        FailureCase{"altTooLarge", R"(<airports><airport code="A" lat="1" lon="2" alt="1e99"/></airports>)",
                    "stof argument out of range"}));

TEST_F(AirportsTest, NamesKeepTheFirstNameOfACode) {
    test::writeFile("input/airports_msfs_names.xml", R"(<AirportNames>
 <airport ICAO="EHAM" name="Schiphol"/>
 <airport ICAO="EHAM" name="Amsterdam"/>
 <airport ICAO="LSZH" name="Z&#252;rich"/>
</AirportNames>)");
    EXPECT_TRUE(gf_readAirportNames());
    // Checked before the lookups below, because operator[] would insert a missing code and change
    // the count.
    EXPECT_EQ(g_airportNames.size(), 2u);
    EXPECT_EQ(g_airportNames["EHAM"], "Schiphol");
    // The character reference 252 must arrive as UTF-8, the two bytes C3 BC.
    EXPECT_EQ(g_airportNames["LSZH"], "Z\xC3\xBCrich");
    EXPECT_NE(test::logText().find("2 airport names read from \"input/airports_msfs_names.xml\""),
              std::string::npos);
}

TEST_F(AirportsTest, MissingNamesFileIsNoError) {
    EXPECT_FALSE(gf_readAirportNames());
    EXPECT_NE(test::logText().find("0 airport names read from"), std::string::npos);
}

} // namespace

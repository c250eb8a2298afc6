/*
 * Feeds generated XML text to the data base reader and checks the global tables it fills, the
 * lines it logs and the errors it raises. A test composes its text from a complete set of required
 * sections, optionally leaving some out and adding others, and the fixture writes it to a file and
 * reads it. A successful read deletes that file, while a failed one leaves it in place. Missing
 * required sections stop the read; malformed single entries are only skipped and logged. The
 * attribute helpers are tested on their own near the end.
 */
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/scrambling.h"
#include "core/xml_attributes.h"
#include "platform/win32/environment.h"
#include "support/data_base_text.h"
#include "support/test_folders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double lf_nmPerMetre = g_nmPerMetre;

class DataBaseTest : public test::FolderTest {
protected:
    const fs::path path = "input/temp2.xml";

    void SetUp() override {
        fs::create_directories("input");
        gf_openLog();
    }
    void TearDown() override {
        // The reader fills global tables, so entries left here would show up in the next test.
        gf_clearDataBase();
        test::FolderTest::TearDown();
    }
    void read(const std::string& text) {
        test::writeFile(path, text);
        gf_readDataBaseFile(path);
    }
    // Catches any std::exception and returns only its text, so tests using it check the message
    // and not the exception type.
    std::string readError(const std::string& text) {
        try {
            read(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
};

// The TYPE: markers are replaced by lf_codeTypes before use, because the reader expects coded
// types. C172 appears twice to test repeats; ZZZZ and the entry without a type must both be
// rejected as unknown models.
const std::string lf_wingspans = R"(<wingspans>
 <wingspan type="TYPE:B738" meters="34.32"/>
 <wingspan type="TYPE:A320" meters="35.8"/>
 <wingspan type="TYPE:B77W" meters="64.8"/>
 <wingspan type="TYPE:C172" meters="11"/>
 <wingspan type="TYPE:C172" meters="99"/>
 <wingspan type="TYPE:ZZZZ" meters="10"/>
 <wingspan meters="10"/>
</wingspans>
)";

// Replaces every TYPE:xxxx marker with the type's coded form.
std::string lf_codeTypes(std::string text) {
    // Searching from the start again is enough, because each pass removes the marker it found.
    for (auto pos = text.find("TYPE:"); pos != std::string::npos; pos = text.find("TYPE:")) {
        const auto end = text.find('"', pos);
        // The 5 is the length of "TYPE:". For TYPE:B738 the closing quote lies 9 characters after
        // pos, so 9 - 5 = 4 characters are coded.
        std::string coded = gf_scrambleType(text.substr(pos + 5, end - pos - 5));
        // Coding can produce a '<', which XML does not allow inside an attribute value. The
        // replacement contains no '<' itself, so searching on from the same position cannot find
        // it again.
        for (auto lt = coded.find('<'); lt != std::string::npos; lt = coded.find('<', lt))
            coded.replace(lt, 1, "&lt;");
        text.replace(pos, end - pos, coded);
    }
    return text;
}

TEST_F(DataBaseTest, ReadsEverySection) {
    // Adds the optional sections to the required ones. The input is out of order and contains
    // repeats on purpose, so that sorting and dropping of duplicates become visible below.
    const std::string extra =
        test::xmlSection("similar_types", "similar", "types", test::codedTypes({"B77W", "B738", "A320"})) +
        "<publishers><pub names=\"Orbx, orbx, ^ftx\"/><pub names=\"Aerosoft,aerosoft\"/><pub names=\"Orbx, "
        "orbx, "
        "^ftx\"/></publishers>\n" +
        lf_codeTypes(lf_wingspans) +
        "<thirdparties20><thirdpartie20 pub=\"Aerosoft\" arpts=\"EDDF1, EDDM2\"/></thirdparties20>\n"
        "<thirdparties24><thirdpartie24 pub=\"iniBuilds\" arpts=\"KJFK1\"/></thirdparties24>\n"
        "<dbase>" +
        test::dbEntry("PH-BXA", "KLM", "B738", "", "No") + test::dbEntry("N850FD", "FDX", "B744", "", "Yes") +
        test::dbEntry("D-AECA", "DLH", "E190", "KLM", "") + "<db reg=\"\"/></dbase>\n";
    read(test::dataBaseText(extra));

    // Counts the types of the generated aircrafts section; the types named only in other sections,
    // such as ZZZZ, must not add to it.
    EXPECT_EQ(g_aircraftTypes.size(), 9u);
    EXPECT_TRUE(gf_isKnownType("B738"));
    // An empty text is never a known type, and the same holds for airlines below.
    EXPECT_FALSE(gf_isKnownType(""));
    EXPECT_FALSE(gf_isKnownType("B739"));
    EXPECT_TRUE(gf_isIcaoAirline("KLM"));
    EXPECT_FALSE(gf_isIcaoAirline(""));
    EXPECT_FALSE(gf_isIcaoAirline("BAW"));
    EXPECT_TRUE(g_cargoTypes.contains("B744"));
    EXPECT_TRUE(g_cargoOperators.contains("FDX"));
    EXPECT_TRUE(g_simaddonAirports.contains("LSZH"));

    // Category order: large before heavy, so A320 (in both) is Large.
    EXPECT_EQ(gf_typeCategory("A320"), 2);
    EXPECT_EQ(gf_typeCategory("B77W"), 3);
    EXPECT_EQ(gf_typeCategory("GLF6"), 1);
    EXPECT_EQ(gf_typeCategory("EC35"), 5);
    EXPECT_EQ(gf_typeCategory("F16"), 4);
    EXPECT_EQ(gf_typeCategory("C172"), 0);
    // Empty and unknown types fall back to category 0, so a result of 0 does not prove that a type
    // is known.
    EXPECT_EQ(gf_typeCategory(""), 0);
    EXPECT_EQ(gf_typeCategory("XXXX"), 0);

    ASSERT_EQ(g_similarTypeGroups.size(), 1u);
    EXPECT_EQ(g_similarTypeGroups[0], (std::vector<std::string>{"A320", "B738", "B77W"}));

    // Sorted by their names text, repeats dropped, pieces trimmed.
    ASSERT_EQ(g_publishers.size(), 2u);
    EXPECT_EQ(g_publishers[0], (std::vector<std::string>{"Aerosoft", "aerosoft"}));
    EXPECT_EQ(g_publishers[1], (std::vector<std::string>{"Orbx", "orbx", "^ftx"}));

    // Half spans in nm; a repeated type keeps its first value but may still
    // raise the maximum.
    EXPECT_EQ(g_wingspans.size(), 4u);
    // Stored values are half spans in nautical miles: 34.32 m gives 17.16 m, or about 0.00927 nm.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("B738"), 34.32 * 0.5 * 0.0005399568034557236);
    EXPECT_NEAR(gf_wingspanOf("C172"), 5.5 * lf_nmPerMetre, 1e-12);
    // The 49.5 comes from the second C172 entry of 99 m, which beats the 32.4 m of B77W although
    // its value is not stored for C172.
    EXPECT_NEAR(g_maxHalfSpan, 49.5 * lf_nmPerMetre, 1e-12);
    // Large: B738 and A320; E190 has no entry and gets that average.
    EXPECT_NEAR(g_categoryWingspans[2], (34.32 + 35.8) / 4 * lf_nmPerMetre, 1e-12);
    // The average of the two half spans is (17.16 + 17.9) / 2 = 17.53 m, the same as the sum of
    // both full spans divided by 4.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("E190"), g_categoryWingspans[2]);
    // Rotorcraft has no wingspan entry: the largest half span, never NaN.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("EC35"), g_maxHalfSpan);
    // An unknown type belongs to category 0 and so gets that category's value.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("ABCD"), g_categoryWingspans[0]);

    // Index 0 holds the thirdparties20 section and index 1 the thirdparties24 section.
    ASSERT_EQ(g_thirdpartyAirports[0].size(), 1u);
    EXPECT_EQ(g_thirdpartyAirports[0][0].publisher, "Aerosoft");
    EXPECT_EQ(g_thirdpartyAirports[0][0].airports, (std::vector<std::string>{"EDDF1", "EDDM2"}));
    ASSERT_EQ(g_thirdpartyAirports[1].size(), 1u);
    EXPECT_EQ(g_thirdpartyAirports[1][0].airports, (std::vector<std::string>{"KJFK1"}));

    // Three complete entries plus the one with an empty registration, which is stored under an
    // empty key and also counts in the log line below.
    ASSERT_EQ(g_registrations.size(), 4u);
    const RegcodeRecord& fdx = g_registrations.at("N850FD");
    EXPECT_EQ(fdx.airl, "FDX");
    EXPECT_EQ(fdx.type, "B744");
    EXPECT_TRUE(fdx.cargo);
    // Only the Yes entry is cargo; both No and an empty value give false.
    EXPECT_FALSE(g_registrations.at("PH-BXA").cargo);
    EXPECT_FALSE(g_registrations.at("D-AECA").cargo);
    EXPECT_EQ(g_registrations.at("D-AECA").opr, "KLM");
    const RegcodeRecord& blank = g_registrations.at("");
    EXPECT_TRUE(blank.airl.empty() && blank.type.empty() && blank.opr.empty());

    const std::string log = test::logText();
    EXPECT_NE(log.find("===> wingspan model ZZZZ is no valid model, skipped"), std::string::npos);
    // The two blanks in a row are right: the entry had no type, so nothing stands between them.
    EXPECT_NE(log.find("===> wingspan model  is no valid model, skipped"), std::string::npos);
    EXPECT_NE(log.find("4 dbase records read"), std::string::npos);
    // A read that succeeds removes its input file.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(DataBaseTest, OptionalSectionsMayBeMissing) {
    read(test::dataBaseText(""));
    EXPECT_TRUE(g_registrations.empty());
    EXPECT_TRUE(g_similarTypeGroups.empty());
    EXPECT_TRUE(g_publishers.empty());
    EXPECT_TRUE(g_wingspans.empty());
    EXPECT_TRUE(g_thirdpartyAirports[0].empty() && g_thirdpartyAirports[1].empty());
    // With no wingspans at all there is neither an average nor a maximum to fall back on, and the
    // result must be exactly 0.
    EXPECT_EQ(gf_wingspanOf("B738"), 0.0);
    EXPECT_NE(test::logText().find("0 dbase records read"), std::string::npos);
}

TEST_F(DataBaseTest, NotWellFormedIsUserError60AndTheFileStays) {
    EXPECT_EQ(readError("<aircrafts><aircraft"),
              "60: \"input/temp2.xml\" not read because of Error parsing start element tag");
    EXPECT_TRUE(fs::exists(path));
    fs::remove(path);
    try {
        // Called directly, since the fixture's read would write the file again first. Only a user
        // error is caught here, so this also fixes the exception type.
        gf_readDataBaseFile(path);
        ADD_FAILURE();
    } catch (const orv::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "60: \"input/temp2.xml\" not read because of File was not found");
    }
}

struct RequiredCase {
    // Names the section to leave out of the text and also labels the case in test output.
    const char* section;
    const char* message;
    friend void PrintTo(const RequiredCase& c, std::ostream* os) { *os << c.section; }
};

class RequiredSectionTest : public DataBaseTest, public ::testing::WithParamInterface<RequiredCase> {};

// Each case drops one required section from otherwise complete text. The file must survive, unlike
// after a successful read.
TEST_P(RequiredSectionTest, MissingSectionIsUserError61) {
    EXPECT_EQ(readError(test::dataBaseText("", {GetParam().section})), GetParam().message);
    EXPECT_TRUE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, RequiredSectionTest,
    ::testing::Values(
        RequiredCase{"aircrafts", "61: In an xml file section aircrafts aircraft types is empty "},
        RequiredCase{"high_performance", "61: In an xml file section high_performance hpf types is empty "},
        RequiredCase{"heavy", "61: In an xml file section heavy hvy types is empty "},
        RequiredCase{"large", "61: In an xml file section large lar types is empty "},
        RequiredCase{"buzjet", "61: In an xml file section buzjet bzj types is empty "},
        RequiredCase{"rotorcraft", "61: In an xml file section rotorcraft rot types is empty "},
        RequiredCase{"cargo_types", "61: In an xml file section cargo_types cargo_type types is empty "},
        RequiredCase{"ICAO_airlines", "61: In an xml file section ICAO_airlines ICAO codes is empty "},
        RequiredCase{"cargo_operators", "61: In an xml file section cargo_operators ICAO codes is empty "},
        RequiredCase{"simaddons20", "61: In an xml file section simaddons20 simaddon20 arpts is empty "}));

// Leaves out the generated section and puts back one whose single entry has no airports. What
// counts is whether anything usable was read, so the error is the same as for a missing section.
TEST_F(DataBaseTest, SectionWhoseOnlyEntryIsEmptyIsUserError61) {
    const std::string text =
        test::dataBaseText("", {"simaddons20"}) + "<simaddons20><simaddon20 arpts=\"\"/></simaddons20>";
    EXPECT_EQ(readError(text), "61: In an xml file section simaddons20 simaddon20 arpts is empty ");
}

// Malformed entries of a downloaded file are skipped with their own line; the
// read goes on.
struct MalformedCase {
    const char* label;
    // Inserted before the good db entry, which is why the expected lines speak of entry 0.
    std::string extra;
    std::string logLine;
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.label; }
};

class MalformedEntryTest : public DataBaseTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedEntryTest, IsSkippedWithALogLine) {
    const std::string good = test::dbEntry("PH-BXA", "KLM", "B738", "", "No");
    std::vector<std::string> airlines = test::codedAirlines({"KLM", "DLH"});
    // Placed between two good codes, so the test shows that reading goes on after the bad item.
    // This item is bad in every case, which lets the airlineListItem case leave its extra text
    // empty.
    airlines.insert(airlines.begin() + 1, "ABCDE");
    // The generated ICAO_airlines section is left out so that the one with the bad item takes its
    // place.
    read(test::dataBaseText("<dbase>" + GetParam().extra + good + "</dbase>" +
                                test::xmlSection("ICAO_airlines", "ICAO", "codes", airlines),
                            {"ICAO_airlines"}));
    EXPECT_EQ(g_icaoAirlines, (TypeSet{"DLH", "KLM"}));
    EXPECT_TRUE(g_registrations.contains("PH-BXA"));
    // Exactly one record means the malformed entry was not stored, not even in part.
    EXPECT_EQ(g_registrations.size(), 1u);
    const std::string log = test::logText();
    EXPECT_NE(log.find(GetParam().logLine), std::string::npos) << log;
    EXPECT_NE(log.find("1 dbase records read"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
}

// The expected line for operator4 says airl although the bad attribute is opr. For registration25
// only the start of the line is compared, up to the word skipped.
INSTANTIATE_TEST_SUITE_P(
    Entries, MalformedEntryTest,
    ::testing::Values(
        MalformedCase{"operator4", "<db reg=\"X\" airl=\"\" type=\"\" opr=\"ABCD\"/>",
                      "===> db entry 0 (reg \"X\") skipped: decrypt airl \"ABCD\" error"},
        MalformedCase{"airline5", "<db reg=\"X\" airl=\"ABCDE\"/>",
                      "===> db entry 0 (reg \"X\") skipped: decrypt airl \"ABCDE\" error"},
        MalformedCase{"registration25", "<db reg=\"" + std::string(25, 'A') + "\"/>",
                      "===> db entry 0 (reg \"" + std::string(25, 'A') + "\") skipped: "},
        MalformedCase{"type1", "<db reg=\"X\" type=\"B\"/>",
                      "===> db entry 0 (reg \"X\") skipped: decrypt type \"B\" error"},
        // The later section's bad list item.
        MalformedCase{
            "airlineListItem", "",
            "===> ICAO_airlines ICAO codes: item \"ABCDE\" skipped: decrypt airl \"ABCDE\" error"}));

// The second entry differs in airline and type, so the lookup shows which one was kept. The repeat
// is logged and does not add to the record count.
TEST_F(DataBaseTest, RepeatedRegistrationKeepsTheFirstRecord) {
    read(test::dataBaseText("<dbase>" + test::dbEntry("PH-BXA", "KLM", "B738", "", "No") +
                            test::dbEntry("PH-BXA", "DLH", "A320", "", "No") + "</dbase>"));
    EXPECT_EQ(g_registrations.at("PH-BXA").airl, "KLM");
    const std::string log = test::logText();
    EXPECT_NE(log.find("===> regcode PH-BXA already exists"), std::string::npos);
    EXPECT_NE(log.find("1 dbase records read"), std::string::npos);
}

// Unlike a code of a wrong length, a plain three-letter airline does not cause the entry to be
// skipped; it is stored as it stands and only logged.
TEST_F(DataBaseTest, UncodedThreeLetterAirlineIsTakenWithAnErrorLine) {
    read(
        test::dataBaseText("<dbase><db reg=\"" + lf_scrambleRegcode("G-EUPA") + "\" airl=\"BAW\"/></dbase>"));
    EXPECT_EQ(g_registrations.at("G-EUPA").airl, "BAW");
    EXPECT_NE(test::logText().find("===> Unencrypted airline BAW in decrypt airl?"), std::string::npos);
}

struct AttributeCase {
    const char* label;
    const char* xml;
    double number;
    bool flag;
    friend void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.label; }
};

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTest, DoubleAndBool) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(GetParam().xml));
    // The node is only a handle into the document, so the document has to outlive it.
    const pugi::xml_node node = document.first_child();
    EXPECT_DOUBLE_EQ(gf_attributeDouble(node, "v"), GetParam().number);
    EXPECT_EQ(gf_attributeBool(node, "v"), GetParam().flag);
}

// The number follows the leading numeric part of the text and is 0 when there is none. The flag
// follows the first character alone, as in pugixml's as_bool: 1.5 is true because it starts with
// 1, while 12.5 after blanks is false because the text starts with a blank.
INSTANTIATE_TEST_SUITE_P(Values, AttributeTest,
                         ::testing::Values(AttributeCase{"blanksAndTrailingText", "<e v=\"  12.5m\"/>", 12.5,
                                                         false},
                                           AttributeCase{"one", "<e v=\"1.5\"/>", 1.5, true},
                                           AttributeCase{"negative", "<e v=\"-3\"/>", -3.0, false},
                                           AttributeCase{"text", "<e v=\"abc\"/>", 0.0, false},
                                           AttributeCase{"true", "<e v=\"true\"/>", 0.0, true},
                                           AttributeCase{"yes", "<e v=\"Yes\"/>", 0.0, true},
                                           AttributeCase{"no", "<e v=\"no\"/>", 0.0, false},
                                           AttributeCase{"empty", "<e v=\"\"/>", 0.0, false},
                                           AttributeCase{"absent", "<e/>", 0.0, false}));

// A null node must give the same results as a node without the attribute.
TEST(Attributes, NullNode) {
    EXPECT_EQ(gf_attributeDouble(pugi::xml_node(), "v"), 0.0);
    EXPECT_FALSE(gf_attributeBool(pugi::xml_node(), "v"));
}

} // namespace

namespace {

TEST_F(DataBaseTest, FailedDownloadIsSystemError23) {
    // Without this variable there is no address to download from, so the failure comes about
    // without any server.
    win32::unsetEnvironment("ORVL_DOWNLOAD_URL");
    try {
        gf_readDataBase();
        ADD_FAILURE();
    } catch (const orv::SysErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "sys error 23: data base could not be read from on-line?");
    }
}

} // namespace

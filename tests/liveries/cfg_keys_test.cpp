/*
 * Holds the hand-written matchers for cfg lines against regular expressions, then pins down the
 * readers built for single keys. Each key is tried on each line of one shared table, with the
 * pattern supplying the expected value, so a line added there is checked for all keys at once. The
 * later tests write their expected values out, since they cover what the patterns don't: output
 * arguments left alone, values cut or upper-cased, and exceptions.
 */
#include "liveries/cfg_keys.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The patterns the hand-written matchers stand in for, applied here to our
// own short test lines only.
std::string lf_regexReference(const std::string& line, const std::string& key) {
    // The value must hold a non-blank character, so "title =    " gives the same empty string as a
    // line without the key. Only the first equals sign separates: "title == y" gives "= y". The
    // dot doesn't match a carriage return, so "a\rb" fails while the trailing one of "ab\r" is
    // trimmed as white space.
    const std::regex pattern("\\s*(" + key + ")\\s*=\\s*(.*\\S)\\s*",
                             std::regex::icase | std::regex::ECMAScript);
    std::smatch match;
    return std::regex_match(line, match, pattern) ? match[2].str() : std::string();
}

std::string lf_headerReference(const std::string& line) {
    // The digits stay text, so "007" keeps its zeros and a number too large for an int still
    // compares. Text after the bracket, as in "[fltsim.2] // old", makes the line no header.
    static const std::regex pattern("\\s*(\\[fltsim\\.)(\\d+)\\]\\s*",
                                    std::regex::icase | std::regex::ECMAScript);
    std::smatch match;
    return std::regex_match(line, match, pattern) ? match[2].str() : std::string();
}

// Keys go into the pattern unescaped, so one with regex characters would change its meaning.
const std::vector<std::string> g_keys = {"title",  "texture",      "base_container",   "icao_type_designator",
                                         "atc_id", "icao_airline", "atc_parking_types"};

const std::vector<std::string> g_lines = {
    "title=A",
    "title = \"Airbus A320 Lufthansa\" ; Variation name",
    "   Title   =   Lufthansa   ",
    "\tTITLE\t=\tx\t",
    "title =",
    "title =    ",
    "title = \"\"",
    "titles = x",
    "title x = y",
    "; title = commented",
    "// title = commented",
    "xtitle = y",
    "title == y",
    "title = a = b",
    "title = a\rb",
    "title = ab\r",
    "\r\ntitle = ab",
    "title = a\x0b",
    "title\f= a",
    "title = \xc3\xa4\xc3\xb6",
    "TeXtUrE = \"DLH\"",
    "texture.1 = x",
    "base_container = \"..\\Asobo_A320_NEO\"",
    "icao_type_designator = a20n",
    "icao_type_designator=\"B738\"",
    "atc_id = \"PH-BXA\"",
    "atc_id=D-ABCD, D-ABCE",
    "atc_id = \"\xe2\x80\x8e D-ABC\xe2\x80\x8e\"",
    "icao_airline = klm , mph",
    "icao_airline=",
    "atc_parking_types = GATE,RAMP // note",
    "atc_parking_types",
    "",
    "[fltsim.0]",
    " [FltSim.12] ",
    "[fltsim.x]",
    "[fltsim.]",
    "[fltsim.2] // old",
    "[fltsim.3",
    "//[fltsim.1]",
    "[fltsim.007]",
    "[fltsim.99999999999]",
};

TEST(CfgKeys, KeyMatchersAgreeWithThePatterns) {
    for (const auto& key : g_keys)
        for (const auto& line : g_lines)
            EXPECT_EQ(lf_regexValue(line, key), lf_regexReference(line, key))
                << "key " << key << " line [" << line << "]";
}

TEST(CfgKeys, HeaderMatcherAgreesWithThePattern) {
    for (const auto& line : g_lines)
        EXPECT_EQ(lf_fltsimHeaderNumber(line), lf_headerReference(line)) << "line [" << line << "]";
}

// The expected values are built by hand here, because a std::regex matcher may recurse for each
// character and exhaust the stack on 1,048,576 of them.
TEST(CfgKeys, AMegabyteLineIsReadWithoutHarm) {
    const std::string value(1 << 20, 'x');
    EXPECT_EQ(lf_regexValue("title = " + value + "   ", "title"), value);
    std::string title;
    EXPECT_TRUE(lf_readTitle("title=\"" + value + "\"", title));
    EXPECT_EQ(title.size(), value.size());
    EXPECT_EQ(lf_fltsimNumber("[fltsim." + std::string(1 << 20, '1') + "]"), std::string(1 << 20, '1'));
    EXPECT_EQ(lf_fltsimNumber(std::string(1 << 20, ' ')), "");
}

// One string passes through all the title calls, so the last check on it also shows that the
// refused lines left "Lufthansa" in place.
TEST(CfgKeys, TitleReader) {
    std::string title = "before";
    EXPECT_TRUE(lf_readTitle("  Title = \"Lufthansa\" ; comment", title));
    EXPECT_EQ(title, "Lufthansa");
    EXPECT_FALSE(lf_readTitle(";title = x", title));
    EXPECT_FALSE(lf_readTitle("//title = x", title));
    EXPECT_FALSE(lf_readTitle("title =    ", title));
    // An empty pair of quotes is a title line that leaves the title alone.
    EXPECT_TRUE(lf_readTitle("title = \"\"", title));
    EXPECT_EQ(title, "Lufthansa");
    std::string texture = "kept";
    // Unlike the title reader, this one returns false for an empty pair of quotes.
    EXPECT_FALSE(lf_readTexture("texture = \"\"", texture));
    EXPECT_EQ(texture, "kept");
}

TEST(CfgKeys, ValueReaders) {
    std::string airline;
    EXPECT_TRUE(lf_readAirline("icao_airline = klm", airline));
    EXPECT_EQ(airline, "KLM");
    EXPECT_TRUE(lf_readAirline("icao_airline = ZZZZ", airline));
    EXPECT_EQ(airline, "ZZZ");
    // Cleared first, so that the ZZZ below must come from the empty quotes and not from the call
    // before.
    airline.clear();
    EXPECT_TRUE(lf_readAirline("icao_airline = \"\"", airline));
    EXPECT_EQ(airline, "ZZZ");

    std::string atcId = "none";
    EXPECT_FALSE(lf_readAtcId("atc_id = ABCD", atcId));
    EXPECT_EQ(atcId, "none");
    EXPECT_TRUE(lf_readAtcId("atc_id = \"PH-BXA\"", atcId));
    EXPECT_EQ(atcId, "PH-BXA");

    std::string types;
    EXPECT_TRUE(lf_readParkingTypes("atc_parking_types = \"gate,cargo\"", types));
    EXPECT_EQ(types, "gate,cargo");

    EXPECT_EQ(lf_typeDesignatorOf("icao_type_designator = a20n"), "A20N");
    // The designator is cut to four characters: B737800 becomes B737.
    EXPECT_EQ(lf_typeDesignatorOf("icao_type_designator = \"B737800\""), "B737");
    EXPECT_EQ(lf_typeDesignatorOf("icao_type_designator = \"\""), "");
    EXPECT_EQ(lf_typeDesignatorOf("atc_type = B738"), "");

    // A blank before the equals sign hides the key here, while the comment marks in the last check
    // don't.
    EXPECT_FALSE(lf_hasAtcIdKey("atc_id = D-ABCD"));
    EXPECT_TRUE(lf_hasAtcIdKey("atc_id=D-ABCD"));
    EXPECT_TRUE(lf_hasParkingTypesKey("//atc_parking_types=GATE"));
}

// The folder name is matched with its case, so asobo_a320_neo gives no type. A value that is empty
// or just two dots throws instead of returning an empty string, and callers have to reckon with
// that.
TEST(CfgKeys, StockContainers) {
    EXPECT_EQ(lf_stockTypeOf("base_container = \"..\\Asobo_C172sp_classic\""), "C172");
    EXPECT_EQ(lf_stockTypeOf("base_container=../FlyByWire_A320_NEO"), "A20N");
    EXPECT_EQ(lf_stockTypeOf("base_container = \"..\\Salty_B747_8i\""), "");
    EXPECT_EQ(lf_stockTypeOf("base_container = \"..\\asobo_a320_neo\""), "");
    EXPECT_EQ(lf_stockTypeOf("title = ..\\Asobo_A320_NEO"), "");
    EXPECT_THROW(lf_stockTypeOf("base_container = \"\""), std::out_of_range);
    EXPECT_THROW(lf_stockTypeOf("base_container = .."), std::out_of_range);
}

// Three results are told apart: the digits, 10000 for a header whose number can't be read, and an
// empty string for a line not taken as a header.
TEST(CfgKeys, SectionNumbers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[FltSim.3]", "3"},     {"  [fltsim.12]  ", "12"},
        {"[fltsim.x]", "10000"}, {"[fltsim.2] // old", "10000"},
        {"//[fltsim.1]", ""},    {"  //[fltsim.1]", "10000"},
        {"[FLTSIM.]", "10000"},  {"[Fltsim.x]", ""},
        {"[GENERAL]", ""},       {"", ""},
    };
    for (const auto& [line, number] : cases)
        EXPECT_EQ(lf_fltsimNumber(line), number) << line;
}

} // namespace

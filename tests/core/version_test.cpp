/*
 * Checks how version texts are parsed, ordered and formatted. A table pairs plain and JSON texts
 * with the Version expected, and a parameterised test runs once for each row. Separate tests cover
 * order and formatting, and compare the parser with a regular expression on generated texts. A
 * default Version is the expected result for a text that does not match.
 */
#include "core/version.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

struct ParseCase {
    const char* text;
    Version expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ParseVersionTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseVersionTest, Parses) {
    const auto& c = GetParam();
    EXPECT_EQ(gf_parseVersion(c.text), c.expected) << '"' << c.text << '"';
}

// A separator may even be a digit: 10701 splits into 1, 0, 7, 0, 1 and gives 1.7.1. The minor
// 4294967297 is 2^32 + 1, so wrapping to 32 bits would show up as 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseVersionTest,
    ::testing::Values(
        ParseCase{"10.7.1", {10, 7, 1}}, ParseCase{"10-7-1", {10, 7, 1}}, ParseCase{"10 7x1", {10, 7, 1}},
        ParseCase{"10.7.1\r", {10, 7, 1}}, ParseCase{"10701", {1, 7, 1}}, ParseCase{"", {}},
        ParseCase{"a10.7.1", {}}, ParseCase{"10.7.1 ", {}}, ParseCase{"10.7", {}}, ParseCase{"1.2.3.4", {}},
        ParseCase{"10\n7.1", {}}, ParseCase{R"({"major": 10, "minor": 8, "patch": 0})", {10, 8, 0}},
        ParseCase{R"({"patch": 3, "minor": 2, "major": 1})", {1, 2, 3}},
        ParseCase{R"({"major": 2.0, "minor": 1, "patch": 0})", {2, 1, 0}},
        // Parts read before an error keep their values.
        ParseCase{R"({"major": 10, "minor": "8", "patch": 0})", {10, 0, 0}},
        ParseCase{R"({"major": 10, "patch": 1})", {10, 0, 0}},
        ParseCase{R"({"major": 10, "minor": 4294967297, "patch": 1})", {10, 0, 0}},
        ParseCase{R"({"major": true, "minor": 1, "patch": 1})", {}},
        ParseCase{"10.99999999999.1", {10, 0, 0}}, ParseCase{"[10, 7, 1]", {}}, ParseCase{"{", {}}));

TEST(VersionTest, OrderIsLexicographic) {
    EXPECT_LT((Version{10, 7, 1}), (Version{10, 8, 0}));
    EXPECT_LT((Version{9, 99, 99}), (Version{10, 0, 0}));
    EXPECT_LT((Version{10, 7, 1}), (Version{10, 7, 2}));
    EXPECT_EQ((Version{10, 7, 1}), gf_parseVersion("10.7.1"));
    EXPECT_EQ(gf_formatVersion({10, 8, 0}), "10.8.0");
    // This literal has to change together with g_programVersion.
    EXPECT_EQ(gf_formatVersion(g_programVersion), "10.7.1");
}

// The hand-written matcher against the pattern it stands for, on every text
// of up to seven characters over an alphabet that exercises each branch
// (digits, the separators, a line end). std::regex is fine here: the texts
// are the test's own and short.
TEST(VersionTest, MatcherAgreesWithThePattern) {
    const std::regex pattern(R"((\d+).(\d+).(\d+))");
    const std::string alphabet = "19.-\n";
    std::string text;
    for (std::size_t length = 0; length <= 7; ++length) {
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < length; ++i)
            combinations *= alphabet.size();
        // Reads n as a base-5 number, lowest digit first, so each text comes up once: length 2 and
        // n = 7 give digits 2 and 1, the text ".9".
        for (std::size_t n = 0; n < combinations; ++n) {
            text.clear();
            for (std::size_t i = 0, rest = n; i < length; ++i, rest /= alphabet.size())
                text += alphabet[rest % alphabet.size()];
            std::smatch match;
            // Stays at its default without a match. std::stoi cannot overflow here, as seven
            // characters leave a part three digits at most.
            Version expected;
            if (std::regex_match(text, match, pattern))
                expected = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
            ASSERT_EQ(gf_parseVersion(text), expected) << '"' << text << '"';
        }
    }
}

} // namespace

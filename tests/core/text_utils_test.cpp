/*
 * Pins down the edge cases of the small text helpers: empty input, missing delimiters, rounding
 * and number limits. Each test calls its helper directly with literal text and needs no files or
 * log.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string>;

TEST(TextUtils, Trim) {
    EXPECT_EQ(gf_trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(gf_trim(" \t\r\n"), "");
    EXPECT_EQ(gf_trim(""), "");
}

TEST(TextUtils, SplitKeepsInnerEmptyPiecesButNoTrailingOne) {
    // Each piece is trimmed. The empty piece between two commas stays, while nothing is added
    // after a final comma, so "," alone gives one empty piece and not two.
    EXPECT_EQ(gf_splitComma(" a, b ,, d ,"), (Pieces{"a", "b", "", "d"}));
    EXPECT_EQ(gf_splitComma(""), Pieces{});
    EXPECT_EQ(gf_splitComma(","), Pieces{""});
    EXPECT_EQ(gf_splitSemicolon("x;;y"), (Pieces{"x", "", "y"}));
}

TEST(TextUtils, NormalizeCommaList) {
    std::string spaced = "1, 2,\t3 ";
    gf_normalizeCommaList(spaced);
    EXPECT_EQ(spaced, "1,2,3");
    std::string tight = "1,2,3";
    gf_normalizeCommaList(tight);
    EXPECT_EQ(tight, "1,2,3");
    std::string empty;
    gf_normalizeCommaList(empty);
    EXPECT_EQ(empty, "");
}

TEST(TextUtils, QuotedText) {
    // Without any quote the whole text comes back, but with an opening quote and no closing one
    // the result is empty.
    EXPECT_EQ(gf_quotedText("title=\"abc\" rest"), "abc");
    EXPECT_EQ(gf_quotedText("no quote"), "no quote");
    EXPECT_EQ(gf_quotedText("open \"abc"), "");
    EXPECT_EQ(gf_quotedText("\"\""), "");
    EXPECT_EQ(gf_quotedText("end\""), "");
}

TEST(TextUtils, SplitAtColon) {
    std::string second = "old";
    EXPECT_EQ(gf_splitAtColon("a:b", second), "a");
    EXPECT_EQ(second, "b");
    second = "old";
    EXPECT_EQ(gf_splitAtColon("abc", second), "abc");
    EXPECT_EQ(second, "");
    // second is reset before each call because the outcomes differ: one colon fills it, none
    // clears it, and two leave it untouched.
    second = "old";
    EXPECT_EQ(gf_splitAtColon("a:b:c", second), "a");
    EXPECT_EQ(second, "old");
}

TEST(TextUtils, SmallPredicates) {
    EXPECT_TRUE(gf_equalsUpperCased("KLM", "klm"));
    EXPECT_FALSE(gf_equalsUpperCased("KLM", "klm "));
    EXPECT_TRUE(gf_isStarredForm("B738", "B738*"));
    // Exactly one added star counts; the bare type and a double star do not.
    EXPECT_FALSE(gf_isStarredForm("B738", "B738**"));
    EXPECT_FALSE(gf_isStarredForm("B738", "B738"));
    EXPECT_STREQ(gf_pluralS(0), "s");
    EXPECT_STREQ(gf_pluralS(2), "s");
    EXPECT_STREQ(gf_pluralS(1), "");
    EXPECT_STREQ(gf_pluralS(-1), "");
}

TEST(TextUtils, BannerLine) {
    // 34 stars, a blank, ten letters, a blank and 34 stars make 80 characters. The first flag puts
    // a line break in front, the second one behind.
    EXPECT_EQ(gf_bannerLine(70, 0, true, false, "parameters"),
              "\n" + std::string(34, '*') + " parameters " + std::string(34, '*'));
    EXPECT_EQ(gf_bannerLine(70, 10, false, true, ""), std::string(80, '*') + "\n");
    // The title is too long for the width, so it stands alone without stars or blanks.
    EXPECT_EQ(gf_bannerLine(3, 0, true, true, "a long title"), "\na long title\n");
    // An odd width is raised to the next even one.
    EXPECT_EQ(gf_bannerLine(5, 0, false, false, ""), "******");
}

TEST(TextUtils, FormatOneDecimal) {
    // 2.96 rounds to "3.0" and keeps its decimal, while a value that is whole to begin with prints
    // without one.
    EXPECT_EQ(gf_formatOneDecimal(2.96f), "3.0");
    EXPECT_EQ(gf_formatOneDecimal(2.5f), "2.5");
    EXPECT_EQ(gf_formatOneDecimal(3.0f), "3");
    EXPECT_EQ(gf_formatOneDecimal(-1.0f), "-1");
}

// Publisher lists and half-hour sets both read their numbers this way; a
// failure keeps the value and answers the text the log shows.
TEST(TextUtils, LeadingIntReadsAsStoi) {
    std::int32_t value = 7;
    // nullptr means success. Leading white space and one sign are accepted, and reading stops at
    // the first character that is no digit.
    EXPECT_EQ(gf_leadingInt(" \t\v+42abc", value), nullptr);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(gf_leadingInt("-2147483648", value), nullptr);
    // 2147483648 does not fit a 32-bit int, so the literal is made long long before the minus
    // applies.
    EXPECT_EQ(value, -2147483648LL);
    value = 7;
    EXPECT_STREQ(gf_leadingInt("", value), "invalid stoi argument");
    EXPECT_STREQ(gf_leadingInt("--3", value), "invalid stoi argument");
    EXPECT_STREQ(gf_leadingInt("+-3", value), "invalid stoi argument");
    EXPECT_STREQ(gf_leadingInt("2147483648", value), "stoi argument out of range");
    EXPECT_STREQ(gf_leadingInt("-2147483649", value), "stoi argument out of range");
    EXPECT_STREQ(gf_leadingInt("99999999999", value), "stoi argument out of range");
    // Still the 7 set before the six failing calls.
    EXPECT_EQ(value, 7);
}

} // namespace

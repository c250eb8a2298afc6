/*
 * Checks how a name is assigned to a publisher and how a third-party entry is split into airport
 * code and number. Each list in g_publishers starts with the publisher name to report, followed by
 * the pieces to look for. A piece counts as a plain substring or as a case-insensitive pattern,
 * and the first list with a hit gives the answer. The patterns are compiled separately, so
 * gf_compilePublisherPatterns has to run after each change of the lists and before gf_publisherOf.
 */
#include "core/data_base.h"
#include "core/log.h"
#include "core/publishers.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

class PublishersTest : public test::FolderTest {
protected:
    // The lists are global, so they are cleared here to keep one test's publishers out of the
    // next.
    void TearDown() override {
        gf_clearDataBase();
        test::FolderTest::TearDown();
    }
    // Replaces all lists and compiles them in one step, so that a test cannot search with patterns
    // belonging to the lists before.
    static void setPublishers(std::vector<std::vector<std::string>> lists) {
        g_publishers = std::move(lists);
        gf_compilePublisherPatterns();
    }
};

struct PatternCase {
    const char* label;
    const char* text;
    const char* pattern;
    bool contains;
    // Makes a failing case print its label instead of the raw contents of the struct.
    friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.label; }
};

class ContainsPatternTest : public ::testing::TestWithParam<PatternCase> {};

// Tests the pattern search alone, without the substring search that gf_publisherOf adds to it.
TEST_P(ContainsPatternTest, CaseInsensitiveSearch) {
    EXPECT_EQ(gf_containsPattern(GetParam().text, GetParam().pattern), GetParam().contains);
}

// A pattern that does not compile, or that uses a backreference, gives false instead of an
// exception. That is why "(" is not found in "(" here, although the text is plainly there.
INSTANTIATE_TEST_SUITE_P(Patterns, ContainsPatternTest,
                         ::testing::Values(PatternCase{"substringAnyCase", "xABCy", "abc", true},
                                           PatternCase{"absent", "xABy", "abc", false},
                                           PatternCase{"unbalanced", "(", "(", false},
                                           PatternCase{"anchor", "ftx-eglc", "^ftx", true},
                                           PatternCase{"anchorMiss", "my-ftx", "^ftx", false},
                                           PatternCase{"alternation", "flytampa-eham", "orbx|flytampa", true},
                                           PatternCase{"backreference", "aa", "(a)\\1", false},
                                           // Linear time: no catastrophic backtracking on outside patterns.
                                           PatternCase{"nestedRepeats",
                                                       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!",
                                                       "(a+)+b", false}));

// With no list to try, the fallback name is returned instead of an empty text.
TEST_F(PublishersTest, NoListsGiveUnknown) {
    setPublishers({});
    EXPECT_EQ(gf_publisherOf("anything"), "unknown");
}

TEST_F(PublishersTest, FirstMatchingListWins) {
    // The pieces of the last list are no valid patterns; they must neither stop the compilation
    // nor spoil the lists before it.
    setPublishers({{"Aerosoft", "aerosoft", "^aero-"}, {"Orbx", "orbx", "^ftx"}, {"Broken", "(", "[z"}});
    EXPECT_EQ(gf_publisherOf("aerosoft-airport-eddf"), "Aerosoft");
    EXPECT_EQ(gf_publisherOf("AERO-LOWI"), "Aerosoft");  // pattern, any case
    EXPECT_EQ(gf_publisherOf("orbx-eglc"), "Orbx");      // substring
    EXPECT_EQ(gf_publisherOf("FTX-EGLC"), "Orbx");       // pattern
    EXPECT_EQ(gf_publisherOf("Orbx"), "Orbx");           // the publisher's own name
    EXPECT_EQ(gf_publisherOf("scenery-(v2)"), "Broken"); // invalid pattern still matches as a substring
    EXPECT_EQ(gf_publisherOf("scenery-v2"), "unknown");
    // "^aero-" fails because the name starts with "x"; the plain piece "aerosoft" is found further
    // on.
    EXPECT_EQ(gf_publisherOf("x-aerosoft"), "Aerosoft");
}

TEST_F(PublishersTest, EarlierListWinsWhicheverWayItMatches) {
    // "zzb" fits the pattern of the first list and is a substring hit in the second. A search
    // through all substrings before any pattern would wrongly answer Second, so both kinds must be
    // tried list by list.
    setPublishers({{"First", "^zz"}, {"Second", "zzb"}});
    EXPECT_EQ(gf_publisherOf("zzb"), "First"); // pattern before a later substring
    setPublishers({{"First", "qq"}, {"Second", "^q"}});
    EXPECT_EQ(gf_publisherOf("qq"), "First"); // substring before a later pattern
    // The invalid "(" and the absent "x" rule out the first list. "y|z" then matches as a pattern
    // before the plain "z" of the third list is reached.
    setPublishers({{"First", "(", "x"}, {"Second", "y|z"}, {"Third", "z"}});
    EXPECT_EQ(gf_publisherOf("z"), "Second");
}

// Two commas in a row in a list's names give an empty piece, which matches
// every name; lists before it still win.
TEST_F(PublishersTest, EmptyPieceMatchesEveryName) {
    setPublishers({{"Orbx", "orbx"}, {"Everyone", "", "everyone"}, {"Later", "later"}});
    EXPECT_EQ(gf_publisherOf("orbx-eglc"), "Orbx");
    // The list Later would match by its own piece, but no list after an empty piece can win.
    EXPECT_EQ(gf_publisherOf("later-x"), "Everyone");
    EXPECT_EQ(gf_publisherOf("anything"), "Everyone");
    EXPECT_EQ(gf_publisherOf(""), "Everyone");
}

// One entry text with the airport it is tested against. The match and the number are separate
// results: an entry can belong to the airport while its number stays unread.
struct EntryCase {
    const char* label;
    const char* icao;
    const char* entry;
    bool matches;
    int number;       // after the call; starts at -1
    const char* line; // expected error line, or nullptr for none
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }
};

class ThirdpartyEntryTest : public test::FolderTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ThirdpartyEntryTest, Matches) {
    gf_openLog();
    const EntryCase& c = GetParam();
    // Starting at -1 shows whether the call wrote a number; on a mismatch or an unreadable number
    // it must still be -1.
    std::int32_t number = -1;
    EXPECT_EQ(gf_thirdpartyEntryMatches("Aerosoft", c.icao, number, c.entry), c.matches);
    EXPECT_EQ(number, c.number);
    const std::string log = test::logText();
    // A case without an expected line must leave no "===>" mark in the log at all, so a plain
    // mismatch is not reported as an error.
    if (c.line != nullptr)
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    else
        EXPECT_EQ(log.find("===>"), std::string::npos) << log;
}

// The text after the code is read as an integer: leading blanks and one sign are accepted, and
// reading stops at the first other character, so "12x" gives 12. The largest 32-bit value is
// 2147483647, so one more is out of range even where a wider type could hold it. In the blankOnly
// line the first of the two blanks belongs to the entry. A plain starts-with test would not do,
// since EDD must not claim EDDF12.
INSTANTIATE_TEST_SUITE_P(
    Entries, ThirdpartyEntryTest,
    ::testing::Values(
        EntryCase{"match", "EDDF", "EDDF12", true, 12, nullptr},
        EntryCase{"otherAirport", "EDDF", "EDDM3", false, -1, nullptr},
        EntryCase{"shorterEntry", "EDDF", "EDD", false, -1, nullptr},
        // The entry is this airport's even when its number cannot be read.
        EntryCase{"noNumber", "EDDF", "EDDF", true, -1, "===> Aerosoft EDDF EDDF invalid stoi argument"},
        EntryCase{"blankOnly", "EDDF", "EDDF ", true, -1, "===> Aerosoft EDDF EDDF  invalid stoi argument"},
        EntryCase{"notANumber", "EDDF", "EDDF-x", true, -1,
                  "===> Aerosoft EDDF EDDF-x invalid stoi argument"},
        EntryCase{"twoSigns", "EDDF", "EDDF--3", true, -1,
                  "===> Aerosoft EDDF EDDF--3 invalid stoi argument"},
        EntryCase{"overflow", "EDDF", "EDDF99999999999", true, -1,
                  "===> Aerosoft EDDF EDDF99999999999 stoi argument out of range"},
        EntryCase{"justAboveInt32", "EDDF", "EDDF2147483648", true, -1,
                  "===> Aerosoft EDDF EDDF2147483648 stoi argument out of range"},
        // Read as the standard conversion reads it.
        EntryCase{"blankBeforeNumber", "EDDF", "EDDF 12", true, 12, nullptr},
        EntryCase{"trailingText", "EDDF", "EDDF12x", true, 12, nullptr},
        EntryCase{"sign", "EDDF", "EDDF+7", true, 7, nullptr},
        EntryCase{"negative", "EDDF", "EDDF-12", true, -12, nullptr},
        EntryCase{"threeLetterCodeIsNoPrefix", "EDD", "EDDF12", false, -1, nullptr},
        EntryCase{"threeLetterCode", "K1G", "K1G7", true, 7, nullptr},
        EntryCase{"emptyCode", "", "EDDF1", false, -1, nullptr}));

} // namespace

/*
 * Checks the coding of registrations, airline codes and aircraft types as data sets store them.
 * Round trips show that each coder and its decoder agree, and fixed samples show that the stored
 * format itself has not moved. The remaining tests pin the edge rules: the copied "+", the 24
 * keyed positions and what each form does with an unexpected length. Registrations and types keep
 * their length when coded, while an airline code grows from three characters to six. Tests that
 * read the log open it first.
 */
#include "core/log.h"
#include "core/scrambling.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

class ScramblingTest : public test::FolderTest {};

// Every character the coded forms allow.
std::string lf_codedRange() {
    std::string all;
    // Both ends belong to the range, so the last character is tested too.
    for (int c = g_codedFirst; c <= g_codedLast; ++c)
        all += static_cast<char>(c);
    return all;
}

TEST_F(ScramblingTest, RegistrationRoundTripOverEveryCharacterAtEveryPosition) {
    const std::string all = lf_codedRange();
    for (std::size_t position = 0; position < 24; ++position) {
        for (const char c : all) {
            // Only one character differs from a row of "A" at a time, so a failure points to one
            // position and one character. 24 is the longest text that has a key for each position.
            std::string registration(24, 'A');
            registration[position] = c;
            const std::string coded = lf_scrambleRegcode(registration);
            // The coded text has to stay inside the allowed range as well. ASSERT stops at the
            // first failure instead of repeating it for each remaining combination.
            ASSERT_TRUE(gf_inCodedRange(coded)) << registration;
            ASSERT_EQ(gf_unscrambleRegcode(coded), registration) << "position " << position << " char " << c;
        }
    }
}

TEST_F(ScramblingTest, AirlineRoundTripOverEveryCharacterAtEveryPosition) {
    for (std::size_t position = 0; position < 3; ++position) {
        for (const char c : lf_codedRange()) {
            std::string code = "KLM";
            code[position] = c;
            const std::string coded = gf_scrambleAirline(code);
            // Three of the six positions carry the code and the other three are filler.
            ASSERT_EQ(coded.size(), 6u);
            ASSERT_TRUE(gf_inCodedRange(coded));
            ASSERT_EQ(lf_unscrambleAirline(coded), code);
        }
    }
}

TEST_F(ScramblingTest, TypeRoundTripOverEveryCharacterAtEveryPositionOfEveryLength) {
    // One base for each accepted length of two, three and four characters; a fault in one of them
    // would not show in the others.
    for (const std::string base : {"A3", "B73", "B738"}) {
        for (std::size_t position = 0; position < base.size(); ++position) {
            for (const char c : lf_codedRange()) {
                std::string type = base;
                type[position] = c;
                const std::string coded = gf_scrambleType(type);
                ASSERT_TRUE(gf_inCodedRange(coded));
                ASSERT_EQ(lf_unscrambleType(coded), type);
            }
        }
    }
}

enum class CodedForm { registration, airline, type };

struct CodedSample {
    CodedForm form;
    const char* plain;
    const char* coded; // as published data sets store it
};

// The coded forms are part of the data format: a data set made once must
// restore to the same texts for ever. These bytes were made with the
// program's constants; a change of any constant fails here, which no round
// trip through the same constants can show.
TEST_F(ScramblingTest, APublishedSampleRestoresToItsTexts) {
    // The registration of 24 letters passes through each keyed position once, which the usual
    // short ones cannot do.
    const CodedSample samples[] = {
        {CodedForm::registration, "PH-BXA", "3KJ=2W"},
        {CodedForm::registration, "D-AIPX", "U00DX@"},
        {CodedForm::registration, "N850FD", "1;RYNZ"},
        {CodedForm::registration, "9V-SKA", "JYJNSW"},
        {CodedForm::registration, "JA8089", "-DUY@O"},
        {CodedForm::registration, "ABCDEFGHIJKLMNOPQRSTUVWX", "RE2?M.<TGO81EO@0<-O:-I9F"},
        {CodedForm::airline, "KLM", "SUS>Q8"},
        {CodedForm::airline, "DLH", "S1Q7C3"},
        {CodedForm::airline, "FDX", "KOK9GC"},
        {CodedForm::type, "B738", "M/1:"},
        {CodedForm::type, "A20N", "J.G5"},
        {CodedForm::type, "B77W", "Q/P:"},
        {CodedForm::type, "E19", "H.J"},
        {CodedForm::type, "C5", "F:"},
    };
    for (const CodedSample& sample : samples) {
        SCOPED_TRACE(sample.plain);
        // Both directions are compared with fixed texts. If a coder and its decoder changed
        // together, round trips would still pass but these checks would not.
        switch (sample.form) {
        case CodedForm::registration:
            EXPECT_EQ(gf_unscrambleRegcode(sample.coded), sample.plain);
            EXPECT_EQ(lf_scrambleRegcode(sample.plain), sample.coded);
            break;
        case CodedForm::airline:
            EXPECT_EQ(lf_unscrambleAirline(sample.coded), sample.plain);
            // Compared in full, filler included, so coding the same airline must give the same six
            // characters each time.
            EXPECT_EQ(gf_scrambleAirline(sample.plain), sample.coded);
            break;
        case CodedForm::type:
            EXPECT_EQ(lf_unscrambleType(sample.coded), sample.plain);
            EXPECT_EQ(gf_scrambleType(sample.plain), sample.coded);
            break;
        }
    }
}

TEST_F(ScramblingTest, CodedFormsDifferFromThePlainText) {
    EXPECT_NE(lf_scrambleRegcode("PH-BXA"), "PH-BXA");
    // Six coded characters can never equal three plain ones, so only the first three are compared;
    // otherwise the check would prove nothing.
    EXPECT_NE(gf_scrambleAirline("KLM").substr(0, 3), "KLM");
    EXPECT_NE(gf_scrambleType("B738"), "B738");
}

// An empty field is normal data: it comes back empty with no exception and no "===>" line, unlike
// other texts that are too short.
TEST_F(ScramblingTest, EmptyTextRestoresToEmptyWithoutALogLine) {
    gf_openLog();
    EXPECT_EQ(gf_unscrambleRegcode(""), "");
    EXPECT_EQ(lf_unscrambleAirline(""), "");
    EXPECT_EQ(lf_unscrambleType(""), "");
    EXPECT_EQ(lf_scrambleRegcode(""), "");
    EXPECT_EQ(test::logText().find("===>"), std::string::npos);
}

// The "+" and length rules of the registration form.
struct RegcodeCase {
    std::string stored;
    // Set when a character other than "+" lies beyond the keyed positions, which must end in
    // std::out_of_range.
    bool outOfRange;
    friend void PrintTo(const RegcodeCase& c, std::ostream* os) { *os << c.stored; }
};

class RegcodeRestoreTest : public test::FolderTest, public ::testing::WithParamInterface<RegcodeCase> {};

TEST_P(RegcodeRestoreTest, PlusIsCopiedAndOnly24PositionsAreKeyed) {
    const RegcodeCase& c = GetParam();
    if (c.outOfRange) {
        EXPECT_THROW(gf_unscrambleRegcode(c.stored), std::out_of_range);
        return;
    }
    const std::string restored = gf_unscrambleRegcode(c.stored);
    ASSERT_EQ(restored.size(), c.stored.size());
    // Each "+" must stay where it was, and no other character may turn into one; the check works
    // in both directions.
    for (std::size_t i = 0; i < c.stored.size(); ++i)
        EXPECT_EQ(restored[i] == '+', c.stored[i] == '+') << i;
}

// "+" needs no key, so 40 of them pass, and so does one after 24 letters. A 25th letter has no key
// and throws, also when a "+" stands before it.
INSTANTIATE_TEST_SUITE_P(Table, RegcodeRestoreTest,
                         ::testing::Values(RegcodeCase{"+", false}, RegcodeCase{std::string(40, '+'), false},
                                           RegcodeCase{"AB+CD", false},
                                           RegcodeCase{std::string(24, 'A'), false},
                                           RegcodeCase{std::string(25, 'A'), true},
                                           RegcodeCase{std::string(24, 'A') + "+", false},
                                           RegcodeCase{std::string(24, 'A') + "+B", true}));

// Lower case is refused with an exception. An odd length alone is only logged, so "X" is still
// coded, while 25 characters are logged first and then fail for want of a key.
TEST_F(ScramblingTest, CodingRejectsLowerCaseAndLogsOddLengths) {
    gf_openLog();
    EXPECT_THROW(lf_scrambleRegcode("PH-bxa"), std::runtime_error);
    EXPECT_NO_THROW(lf_scrambleRegcode("X"));
    EXPECT_THROW(lf_scrambleRegcode(std::string(25, 'A')), std::out_of_range);
    const std::string log = test::logText();
    EXPECT_NE(log.find("lower case in regcode encryp PH-bxa"), std::string::npos);
    // The line end belongs to the search text, so a longer registration starting with X would not
    // satisfy it.
    EXPECT_NE(log.find("===> X\r\n"), std::string::npos);
    EXPECT_NE(log.find("===> " + std::string(25, 'A')), std::string::npos);
}

TEST_F(ScramblingTest, AirlineLengthRules) {
    gf_openLog();
    // Three characters are taken for a code that was never coded: it is returned as it is, with a
    // log line.
    EXPECT_EQ(lf_unscrambleAirline("ABC"), "ABC");
    EXPECT_NE(test::logText().find("===> Unencrypted airline ABC in decrypt airl?"), std::string::npos);
    // Apart from the empty text, only lengths 3 and 6 are accepted; these samples lie around and
    // between them.
    for (const std::string stored : {"A", "AB", "ABCD", "ABCDE", "ABCDEFG"}) {
        try {
            lf_unscrambleAirline(stored);
            // Records the failure without leaving the test, so the remaining lengths are still
            // tried.
            ADD_FAILURE() << stored;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "decrypt airl \"" + stored + "\" error");
        }
    }
    // Filler positions do not matter.
    std::string coded = gf_scrambleAirline("DLH");
    // Indexes 1, 2 and 4 are overwritten, so the code must be read from indexes 0, 3 and 5 alone.
    coded[1] = 'Z';
    coded[2] = '-';
    coded[4] = '5';
    EXPECT_EQ(lf_unscrambleAirline(coded), "DLH");
}

TEST_F(ScramblingTest, TypeLengthRules) {
    // A longer text is read as the 2-character form of its first two characters.
    const std::string two = gf_scrambleType("A3");
    // Two coded characters and three more make five, one above the longest type form, so only the
    // first two are read.
    EXPECT_EQ(lf_unscrambleType(two + "XYZ"), "A3");
    // One character has no second position to read.
    EXPECT_THROW(lf_unscrambleType("A"), std::runtime_error);
    // Coding is stricter than restoring: five characters are refused here, while a restored text
    // of that length is cut down to its first two.
    EXPECT_THROW(gf_scrambleType("A"), std::invalid_argument);
    EXPECT_THROW(gf_scrambleType("B7378"), std::invalid_argument);
}

} // namespace

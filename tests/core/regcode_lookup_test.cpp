/*
 * Checks how a registration typed without its dash is still found in g_registrations.
 * gf_regcodeCandidates lists the spellings to try, gf_findRegcodeRecord looks up one exact
 * spelling, and the airline, type and operator queries combine the two. The table is global, so
 * the fixture fills it before each lookup test and clears it afterwards.
 */
#include "core/data_base.h"
#include "core/regcode_lookup.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

class RegcodeLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DA-IPZ can be reached from DAIPZ only through the dash after two letters, and G-EMPT is
        // a known registration without any data.
        g_registrations = {{"D-AIPX", {"DLH", "A320", "", false}},
                           {"PH-EXA", {"KLM", "E190", "KLC", false}},
                           {"N850FD", {"FDX", "B77L", "", true}},
                           {"G-EMPT", {"", "", "", false}},
                           {"DA-IPZ", {"XXX", "B738", "", false}}};
    }
    void TearDown() override { gf_clearDataBase(); }
};

struct CandidatesCase {
    const char* registration;
    std::vector<std::string> candidates;
    friend void PrintTo(const CandidatesCase& c, std::ostream* os) { *os << c.registration; }
};

class CandidatesTest : public ::testing::TestWithParam<CandidatesCase> {};

TEST_P(CandidatesTest, InOrder) {
    EXPECT_EQ(gf_regcodeCandidates(GetParam().registration), GetParam().candidates);
}

// The text as given comes first, then a dash after two characters, then after one: DAIPX, DA-IPX,
// D-AIPX. N12345, G123 and texts that already have a dash stay alone. An empty text gives one
// empty candidate, not an empty list.
INSTANTIATE_TEST_SUITE_P(Registrations, CandidatesTest,
                         ::testing::Values(CandidatesCase{"DAIPX", {"DAIPX", "DA-IPX", "D-AIPX"}},
                                           CandidatesCase{"N12345", {"N12345"}},
                                           CandidatesCase{"D-AIPX", {"D-AIPX"}},
                                           CandidatesCase{"G123", {"G123"}}, CandidatesCase{"", {""}},
                                           CandidatesCase{"PHEXA", {"PHEXA", "PH-EXA", "P-HEXA"}}));

TEST_F(RegcodeLookupTest, FindFillsAndReplacesTheCallersRecord) {
    std::optional<RegcodeRecord> record;
    // The lookup is exact: the form without the dash is not found here, as the other spellings are
    // the queries' business.
    EXPECT_FALSE(gf_findRegcodeRecord(record, "DAIPX"));
    EXPECT_FALSE(record.has_value());
    EXPECT_TRUE(gf_findRegcodeRecord(record, "D-AIPX"));
    EXPECT_EQ(record->airl, "DLH");
    EXPECT_TRUE(gf_findRegcodeRecord(record, "N850FD"));
    EXPECT_EQ(record->airl, "FDX");
    EXPECT_TRUE(record->cargo);
    // A miss leaves the earlier record in place, so callers must go by the return value and not by
    // has_value().
    EXPECT_FALSE(gf_findRegcodeRecord(record, "XX-XXX"));
    EXPECT_EQ(record->airl, "FDX");
}

TEST_F(RegcodeLookupTest, QueriesTryTheWrittenForms) {
    EXPECT_EQ(gf_airlineOfRegistration("D-AIPX"), "DLH");
    EXPECT_EQ(gf_typeOfRegistration("DAIPX"), "A320");
    EXPECT_EQ(gf_operatorOfRegistration("PHEXA"), "KLC");
    EXPECT_EQ(gf_airlineOfRegistration("PHEXA"), "KLM");
    // The two-letter form comes before the one-letter form.
    EXPECT_EQ(gf_airlineOfRegistration("DAIPZ"), "XXX");
}

TEST_F(RegcodeLookupTest, EmptyAnswers) {
    // GEMPT does find a record, but its fields are empty; an empty answer therefore does not tell
    // an unknown registration from one without data.
    for (const char* registration : {"", "ZZ-ZZZ", "GEMPT"}) {
        EXPECT_EQ(gf_airlineOfRegistration(registration), "") << registration;
        EXPECT_EQ(gf_typeOfRegistration(registration), "") << registration;
        EXPECT_EQ(gf_operatorOfRegistration(registration), "") << registration;
    }
    EXPECT_EQ(gf_operatorOfRegistration("D-AIPX"), "");
}

} // namespace

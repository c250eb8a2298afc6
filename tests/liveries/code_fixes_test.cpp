/*
 * Runs gf_readFixes on small fixes files and checks the three global tables it fills, together
 * with the log lines for entries it skips. The path is relative, so each test writes its file in
 * the test folder first, or leaves it out to provoke the error.
 */
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "liveries/code_fixes.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

namespace {

// The data base has to be in place before the fixes are read, since models and airline codes are
// judged by it, and the log has to be open for the tests that read it.
class CodeFixesTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
        gf_openLog();
    }
};

TEST_F(CodeFixesTest, ReadsTheThreeTables) {
    // The first entry for a wrong code wins, so A32S stays A320 and the later A321 is skipped.
    // Codes of real airlines, such as DLH and BAW, are kept out of the private and government
    // tables.
    test::writeFile(
        "input/fixes.xml",
        "<root/>"
        "<fixes>"
        "<fix wrong='A32S' correct='A320'/>"
        "<fix wrong='A32S' correct='A321'/>"
        "<fix wrong='B73X' correct='QQQQ'/>"
        "<fix wrong='B73Y' correct=''/>"
        "<other wrong='X' correct='A320'/>"
        "</fixes>"
        "<PVT_fixes><fix wrong='PRV'/><fix wrong='PRV'/><fix wrong='DLH'/><fix wrong=''/></PVT_fixes>"
        "<GOV_fixes><fix wrong='GVT'/><fix wrong='BAW'/></GOV_fixes>");
    gf_readFixes();
    EXPECT_EQ(g_modelFixes, (std::unordered_map<std::string, std::string>{{"A32S", "A320"}}));
    EXPECT_EQ(g_pvtAirlineCodes, (std::set<std::string>{"PRV"}));
    EXPECT_EQ(g_govAirlineCodes, (std::set<std::string>{"GVT"}));
    const std::string log = test::logText();
    for (const char* line :
         {"===> wrong part of fix: A32S, already exists, skipped",
          "===> wrong fix B73X->QQQQ, the latter is not a valid model",
          "===> wrong fix B73Y->, the latter is not a valid model",
          "===> wrong: PRV, already exists, skipped", "===> PVT fix DLH is an ICAO airline code? ",
          "===> GOV fix BAW is an ICAO airline code? ", "\"input/fixes.xml\" read"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(CodeFixesTest, AMissingFileIsUserError3) {
    // Caught by hand because the text matters as well as the type; FAIL is reached only if nothing
    // is thrown.
    try {
        gf_readFixes();
        FAIL();
    } catch (const orv::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "3: input/fixes.xml (or sections of it) not found?");
    }
}

// One section is enough: the two that are missing raise no error.
TEST_F(CodeFixesTest, MissingSectionsLeaveTablesEmpty) {
    test::writeFile("input/fixes.xml", "<fixes><fix wrong='A32S' correct='A320'/></fixes>");
    gf_readFixes();
    EXPECT_EQ(g_modelFixes.size(), 1u);
    EXPECT_TRUE(g_pvtAirlineCodes.empty());
    EXPECT_TRUE(g_govAirlineCodes.empty());
}

} // namespace

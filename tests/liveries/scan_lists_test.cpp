/*
 * Checks how the livery scan corrects a livery from its registration record and how the scan's
 * lists end up in the log and in text files. The first test fills g_registrations, passes one
 * livery at a time to lf_updateLiveryFromDbase and then reads the collected g_dbaseUpdates. The
 * other two call lf_writeScanLists, once with nothing collected and once after filling the lists.
 * These lists are global, so the fixture resets them before each test.
 */
#include "core/data_base.h"
#include "core/log.h"
#include "liveries/scan_lists.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"
#include "support/process_limits.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ScanListsTest : public test::FolderTest {
protected:
    // Only output/info is created; output/errors stays absent so that NoErrors can tell whether
    // lf_writeScanLists made it.
    void SetUp() override {
        test::resetLiveryState();
        fs::create_directories("output/info");
        gf_openLog();
    }
};

TEST_F(ScanListsTest, CorrectionsFromTheDataBase) {
    g_registrations["D-AIPA"] = RegcodeRecord{"DLH", "A321", "CLH", true};
    g_registrations["D-AIPB"] = RegcodeRecord{"DLH", "A320", "", false};
    g_registrations["D-AIPC"] = RegcodeRecord{"", "", "", false};
    g_registrations["DA-IPD"] = RegcodeRecord{"EWG", "A320", "", false};
    struct Case {
        const char* atcId;
        const char* airline;
        const char* type;
        bool cargo;
    };
    const Case cases[] = {
        {"D-AIPA", "CLH", "A321", true},  // the operator wins over the airline
        {"D-AIPB", "DLH", "A320", false}, // nothing to correct
        {"D-AIPC", "DLH", "A320", false}, // an empty record changes nothing
        {"DAIPD", "EWG", "A320", false},  // found under a dashed form
        {"D-XXXX", "DLH", "A320", false}, // unknown
        {"", "DLH", "A320", false},
    };
    for (const auto& c : cases) {
        // Each case starts from the same DLH A320 without cargo, so a different expected value can
        // only come from the record.
        LiveryData livery(1, "DLH", "A320", false, "T", c.atcId, false);
        lf_updateLiveryFromDbase(livery);
        EXPECT_EQ(livery.airline, c.airline) << c.atcId;
        EXPECT_EQ(livery.type, c.type) << c.atcId;
        EXPECT_EQ(livery.cargo, c.cargo) << c.atcId;
    }
    // The report pads the title to 80 characters, here 1 + 79. D-AIPA gives three lines in the
    // order cargo, airline, model, one for each changed value; D-AIPB already matches its record
    // and gives none. DAIPD is reported as the livery spells it, not as the DA-IPD key it was
    // found under.
    const std::string title = "T" + std::string(79, ' ');
    EXPECT_EQ(g_dbaseUpdates, (std::vector<std::string>{
                                  title + " D-AIPA cargo false => true", title + " D-AIPA airl DLH => CLH",
                                  title + " D-AIPA model A320 => A321", title + " DAIPD airl DLH => EWG"}));
}

TEST_F(ScanListsTest, NoErrors) {
    lf_writeScanLists();
    const std::string log = test::logText();
    EXPECT_NE(log.find("\r\nNo errors\r\n\r\nInformation:\r\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists("output/errors"));
}

TEST_F(ScanListsTest, SummaryLinesAndFiles) {
    ORVL_SKIP_ON_WINDOWS("the expected log lines join the folders with \"/\"");
    // QQQ goes in before AAA and z.cfg before a.cfg, so that a sorted list and one kept in order
    // give different files.
    lf_addInvalidAirlineCode("QQQ", "b.cfg", "[fltsim.1]");
    lf_addInvalidAirlineCode("AAA", "a.cfg", "[fltsim.0]");
    lf_addInvalidModelCode("XB70", "c.cfg");
    lf_addCodeFix("Fix: B38M found in z.cfg changed into B38M");
    lf_addCodeFix("Fix: A20N found in a.cfg changed into A20N");
    g_skippedOnPriority = {"DLH A320 \"B\"", "DLH A320 \"A\""};
    lf_writeScanLists();
    EXPECT_EQ(
        test::fileLines("output/errors/InvalidAirlineCodes.txt"),
        (std::vector<std::string>{"AAA          in a.cfg [fltsim.0]", "QQQ          in b.cfg [fltsim.1]"}));
    // Fixes keep the order they were made in; the other lists are sorted.
    EXPECT_EQ(test::fileLines("output/errors/Fixes.txt"),
              (std::vector<std::string>{"Fix: B38M found in z.cfg changed into B38M",
                                        "Fix: A20N found in a.cfg changed into A20N"}));
    EXPECT_EQ(test::fileLines("output/info/LiveriesSkippedOnPriority.txt"),
              (std::vector<std::string>{"DLH A320 \"A\"", "DLH A320 \"B\""}));
    const std::string log = test::logText();
    const std::string errors = fs::absolute("output/errors").string();
    // One entry gives the singular "code", two give the plural. The last text stops after "see ",
    // so the path of the skipped list is not checked here.
    for (const std::string& line : std::vector<std::string>{
             "\nErrors:", "2 invalid airline codes, see " + errors + "/InvalidAirlineCodes.txt",
             "1 invalid model code, see " + errors + "/InvalidAircraftCodes.txt",
             "2 code fixes, see " + errors + "/Fixes.txt", "2 liveries skipped on priority, see "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

} // namespace

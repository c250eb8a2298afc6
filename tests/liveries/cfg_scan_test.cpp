/*
 * Scans short cfg texts and checks both outcomes of a scan: the livery records it returns and the
 * global lists in which it reports fixes, refusals and invalid codes. Those lists, and the titles
 * already seen, carry over from one scan to the next. The fixture therefore resets them before
 * each test, and loops clear what would spill into the next case or use titles that differ. Most
 * tests go through scanCfgText; the numbering check, the type lookup and the line scanner are also
 * called directly.
 */
#include "core/settings.h"
#include "liveries/cfg_scan.h"
#include "liveries/code_fixes.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test::scanCfgText;

namespace {

// Refused sections are reported with the folder, codes with the whole path. The folder must stay
// the path without its file name, or the expected texts no longer match.
const std::string g_path = "C:\\Community\\pkg\\SimObjects\\Airplanes\\A320\\aircraft.cfg";
const std::string g_folder = "C:\\Community\\pkg\\SimObjects\\Airplanes\\A320";

class CfgScanTest : public test::FolderTest {
protected:
    // The data base is set up after the reset, and tests that need further codes or fixes add them
    // to the global tables themselves.
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
    }
};

// Puts a [GENERAL] section with the type ahead of the given sections, so that a test about
// sections has a known aircraft type. Tests whose outcome depends on the aircraft pass their own.
std::string lf_cfg(const std::string& sections, const std::string& type = "A320") {
    return "[GENERAL]\nicao_type_designator = \"" + type + "\"\n\n" + sections;
}

// Copies a report list into a vector for comparison with a written-out one. The order is kept, so
// the comparisons check the order of the reports too.
std::vector<std::string> lf_list(const std::list<std::string>& list) {
    return {list.begin(), list.end()};
}

// The two sections differ in spelling on purpose: lower-case dlh comes out as DLH, lower-case
// cargo still sets the cargo flag, and the text after the semicolon is not part of the title. A
// section without atc_id gives an empty registration.
TEST_F(CfgScanTest, ASectionPerLiveryWithItsKeys) {
    const auto liveries = scanCfgText(g_path, lf_cfg("[fltsim.0]\n"
                                                     "title = \"Airbus A320 Lufthansa\" ; name\n"
                                                     "icao_airline = dlh\n"
                                                     "atc_parking_types = GATE\n"
                                                     "atc_id = \"D-AIPA\"\n"
                                                     "[fltsim.1]\n"
                                                     "Title=Airbus A320 KLM Cargo\n"
                                                     "icao_airline=KLM\n"
                                                     "atc_parking_types = cargo\n"));
    ASSERT_EQ(liveries.size(), 2u);
    const LiveryData& dlh = liveries.front();
    EXPECT_EQ(dlh, LiveryData(1, "DLH", "A320", false, "Airbus A320 Lufthansa", "D-AIPA", false));
    EXPECT_EQ(dlh.folderIndex, 1);
    EXPECT_EQ(liveries.back(), LiveryData(1, "KLM", "A320", true, "Airbus A320 KLM Cargo", "", false));
}

TEST_F(CfgScanTest, NumberingCheck) {
    struct Case {
        const char* headers;
        bool ok;
        const char* listed;
    };
    // Headers may come in any order, as 1 before 0 shows, but a gap or a repeated number is
    // refused and named. A null text means that the list must stay empty, which holds for the
    // accepted case and also for 99999999999, a number beyond 32 bits that is refused without a
    // report.
    const Case cases[] = {
        {"[fltsim.1]\n[fltsim.0]\n", true, nullptr},
        {"[fltsim.0]\n[fltsim.2]\n", false, " contains non-consecutive [fltsim.x] numbers at .x=2"},
        {"[fltsim.0]\n[fltsim.0]\n", false, " contains non-consecutive [fltsim.x] numbers at .x=0"},
        {"[fltsim.0]\n[fltsim.x]\n", false, " contains a [fltsim.] section without a number"},
        {"[fltsim.99999999999]\n", false, nullptr},
    };
    for (const auto& c : cases) {
        // Reports pile up, so without this a case would also find the line of the one before.
        g_invalidCfgFiles.clear();
        EXPECT_EQ(lf_checkFltsimNumbering(test::linesOf(c.headers), "x.cfg"), c.ok) << c.headers;
        if (c.listed)
            EXPECT_EQ(lf_list(g_invalidCfgFiles), std::vector<std::string>{std::string("x.cfg") + c.listed});
        else
            EXPECT_TRUE(g_invalidCfgFiles.empty());
    }
    // A file without any fltsim section passes the check but is entered in a list of its own.
    EXPECT_TRUE(lf_checkFltsimNumbering(test::linesOf("[GENERAL]\n"), "empty.cfg"));
    EXPECT_EQ(lf_list(g_emptyCfgFiles), std::vector<std::string>{"empty.cfg"});
}

// Each refusal: the section text, and the line listed in
// IncompleFltsimSections.txt (empty: refused silently).
TEST_F(CfgScanTest, RefusedSections) {
    struct Case {
        std::string section;
        std::string listed;
    };
    const std::string where = g_folder + " [fltsim.0]";
    // A key that is commented out still counts: //icao_airline=BAW makes the second case a
    // duplicate. The atc_id report sets the section between commas, so it can't use the shared
    // prefix.
    const std::vector<Case> cases = {
        {"title=A\ntitle=B\nicao_airline=DLH\n", where + " has more than one title key"},
        {"title=A\nicao_airline=DLH\n//icao_airline=BAW\natc_parking_types=GATE\n",
         where + " has more than one icao_airline key"},
        {"title=A\nicao_airline=DLH\natc_parking_types=GATE\natc_parking_types=RAMP\n",
         where + " has more than one atc_parking_types key"},
        {"title=A\nicao_airline=DLH\natc_id=D-AIPA\natc_id=D-AIPB\n",
         g_folder + ", [fltsim.0], has more than one atc_id key"},
        {"icao_airline=DLH\n", where + " misses title"},
        {"title=A\n", where + " empty icao_airline="},
        {"title=Some PMDG 737 livery\nicao_airline=DLH\n", ""},
        {"title=A FenixA320 livery\nicao_airline=DLH\n", ""},
    };
    for (const auto& c : cases) {
        g_incompleteSections.clear();
        EXPECT_TRUE(scanCfgText(g_path, lf_cfg("[fltsim.0]\n" + c.section)).empty()) << c.section;
        if (c.listed.empty())
            EXPECT_TRUE(g_incompleteSections.empty()) << c.section;
        else
            EXPECT_EQ(lf_list(g_incompleteSections), std::vector<std::string>{c.listed}) << c.section;
    }
}

TEST_F(CfgScanTest, StubTitlesFollowTheSetting) {
    const std::string section = lf_cfg("[fltsim.0]\ntitle=Lufthansa-STUB\nicao_airline=DLH\n");
    // The setting is read at each scan. The suppressed scan must not claim the title either, or
    // the second scan of the same text would be refused as a duplicate.
    SUPPRESS_STUB.store(true);
    EXPECT_TRUE(scanCfgText(g_path, section).empty());
    SUPPRESS_STUB.store(false);
    EXPECT_EQ(scanCfgText(g_path, section).size(), 1u);
}

TEST_F(CfgScanTest, PrivateAircraftWithoutAirline) {
    // Light, high-performance and rotorcraft types without icao_airline are
    // private; an airliner is refused.
    for (const char* type : {"C172", "F16", "R44"}) {
        // The type is made part of the title because a title seen in an earlier round would be
        // refused. For the same reason the airliner below has a title not used before, so that
        // only its missing airline can explain the empty result.
        const auto liveries =
            scanCfgText(g_path, lf_cfg("[fltsim.0]\ntitle=T " + std::string(type) + "\n", type));
        ASSERT_EQ(liveries.size(), 1u) << type;
        EXPECT_EQ(liveries.front().airline, "PVT");
    }
    EXPECT_TRUE(scanCfgText(g_path, lf_cfg("[fltsim.0]\ntitle=T\n", "A320")).empty());
}

TEST_F(CfgScanTest, AirlineCodes) {
    g_pvtAirlineCodes.insert("XPV");
    g_govAirlineCodes.insert("GOV");
    // Six sections give six records, though not one each: the first names KLM twice and MPH once
    // and gives two, while the unknown QQQ gives none and is only reported. DLHC is cut to DLH,
    // and the ZZZZ livery ends up without its registration.
    const auto liveries =
        scanCfgText(g_path, lf_cfg("[fltsim.0]\ntitle=Multi\nicao_airline = KLM, MPH,KLM\n"
                                   "atc_id=PH-BXA\n"
                                   "[fltsim.1]\ntitle=Private\nicao_airline=XPV\n"
                                   "[fltsim.2]\ntitle=Gov\nicao_airline=GOV\n"
                                   "[fltsim.3]\ntitle=Freighter code\nicao_airline=DLHC\n"
                                   "[fltsim.4]\ntitle=Unknown\nicao_airline=QQQ\n"
                                   "[fltsim.5]\ntitle=Generic\nicao_airline=ZZZZ\natc_id=D-ABCD\n"));
    std::vector<std::string> got;
    for (const auto& l : liveries)
        got.push_back(l.airline + "/" + l.title + "/" + l.atcId);
    EXPECT_EQ(got, (std::vector<std::string>{"KLM/Multi/PH-BXA", "MPH/Multi/PH-BXA", "PVT/Private/",
                                             "PVT/Gov/", "DLH/Freighter code/", "ZZZ/Generic/"}));
    EXPECT_EQ(g_codeFixes, (std::vector<std::string>{"Fix: XPV found in " + g_path + " changed into PVT",
                                                     "Fix: GOV found in " + g_path + " changed into PVT"}));
    // The blanks that pad the code are part of the expected line.
    EXPECT_EQ(lf_list(g_invalidAirlineCodes),
              std::vector<std::string>{"QQQ          in " + g_path + " [fltsim.4]"});
}

// The cargo flag needs CARGO as the whole value: GATE,CARGO and a missing key both leave it false.
TEST_F(CfgScanTest, CargoFromParkingTypes) {
    const auto liveries =
        scanCfgText(g_path, lf_cfg("[fltsim.0]\ntitle=A\nicao_airline=DLH\natc_parking_types=CARGO\n"
                                   "[fltsim.1]\ntitle=B\nicao_airline=DLH\natc_parking_types=GATE,CARGO\n"
                                   "[fltsim.2]\ntitle=C\nicao_airline=DLH\n"));
    std::vector<bool> cargo;
    for (const auto& l : liveries)
        cargo.push_back(l.cargo);
    EXPECT_EQ(cargo, (std::vector<bool>{true, false, false}));
}

TEST_F(CfgScanTest, RegistrationsOfAtcId) {
    struct Case {
        const char* value;
        const char* atcId;
    };
    // A value that can't be used costs the livery its registration but not its record, which stays
    // with an empty atcId. Text after a semicolon is dropped, so "PH-BXA;rest ignored" still
    // counts, while a comma list is refused even when one of its parts is empty.
    const Case cases[] = {
        {"PH-BXA", "PH-BXA"},  {"\"PH-BXA\"", "PH-BXA"},
        {"PH-BXA,PH-BXB", ""}, {"PH-BXA;rest ignored", "PH-BXA"},
        {"PH-BX*", ""},        {"PH-BXA,,PH-BXB", ""},
        {"ABCDEFGHIJKLM", ""}, {";PH-BXA", ""},
        {"\"D-AI \"P;rest", ""}, {"\" D-AI\"", ""},
    };
    for (const auto& c : cases) {
        // Each case uses title A again, and without this the second would be refused as a
        // duplicate and give no record.
        g_scannedTitles.clear();
        const auto liveries = scanCfgText(
            g_path, lf_cfg("[fltsim.0]\ntitle=A\nicao_airline=DLH\natc_id=" + std::string(c.value) + "\n"));
        ASSERT_EQ(liveries.size(), 1u) << c.value;
        EXPECT_EQ(liveries.front().atcId, c.atcId) << c.value;
    }
}

TEST_F(CfgScanTest, SectionsEndAtOtherSections) {
    // The first section gets its record although the type is only named further down, and the
    // title inside [GENERAL] gives none. An indented header opens a section, whereas brackets
    // within a title don't end one.
    const auto liveries = scanCfgText(g_path, "[fltsim.0]\ntitle=First\nicao_airline=DLH\n"
                                              "[GENERAL]\nicao_type_designator=A320\ntitle=Not a livery\n"
                                              "  [fltsim.1]\nicao_airline=BAW\ntitle=Second [old]\n"
                                              "     [x] still in the section? no\n"
                                              "[fltsim.2]\ntitle=Third\nicao_airline=KLM\n");
    std::vector<std::string> titles;
    for (const auto& l : liveries)
        titles.push_back(l.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second [old]", "Third"}));
}

TEST_F(CfgScanTest, DuplicateTitlesKeepTheFirstClaim) {
    // Both records carry the same title, so the codes of one section don't count as duplicates of
    // each other. Only a later section with that title is refused.
    const auto first = scanCfgText(g_path, lf_cfg("[fltsim.0]\ntitle=Same\nicao_airline=DLH,KLM\n"));
    EXPECT_EQ(first.size(), 2u);
    const auto second =
        scanCfgText("other\\aircraft.cfg", lf_cfg("[fltsim.0]\ntitle=Same\nicao_airline=DLH,KLM\n"));
    EXPECT_TRUE(second.empty());
    // One line per airline code that lost its record.
    EXPECT_EQ(lf_list(g_incompleteSections),
              (std::vector<std::string>{"other [fltsim.0] title \"Same\" already exists",
                                        "other [fltsim.0] title \"Same\" already exists"}));
}

// Such a title is dropped without a report, unlike a duplicate one.
TEST_F(CfgScanTest, DontUseTitlesGiveNoRecord) {
    lf_addDontUseTitle("Unwanted Livery");
    EXPECT_TRUE(scanCfgText(g_path, lf_cfg("[fltsim.0]\ntitle=Unwanted Livery\nicao_airline=DLH\n")).empty());
    EXPECT_TRUE(g_incompleteSections.empty());
}

TEST_F(CfgScanTest, TypeOfFile) {
    g_modelFixes.emplace("A32S", "A320");
    struct Case {
        std::string path;
        std::string text;
        std::string type;
    };
    // An unknown designator is final: XXXX gives no type although the base_container line below it
    // names a known one. That line counts only where no designator exists, and a designator inside
    // a fltsim section is accepted too.
    const std::vector<Case> cases = {
        {"a.cfg", "icao_type_designator = B738\n", "B738"},
        {"a.cfg", "icao_type_designator = \"A32S\"\n", "A320"},
        {"a.cfg", "icao_type_designator = XXXX\nbase_container=..\\Asobo_A320_NEO\n", ""},
        {"a.cfg", "[fltsim.0]\nbase_container = \"..\\Asobo_A320_NEO\"\n", "A20N"},
        {"a.cfg", "[GENERAL]\n[fltsim.0]\nicao_type_designator=B748\n", "B748"},
        {"a.cfg", "[GENERAL]\n", ""},
        {"x\\pmdg-aircraft-737\\aircraft.cfg", "[GENERAL]\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lf_aircraftTypeOfFile(c.path, test::linesOf(c.text)), c.type) << c.text;
    // The lists are not cleared between cases, so each must hold exactly one line after all seven.
    // This also shows that the pmdg path is not reported for its missing designator.
    EXPECT_EQ(g_codeFixes, std::vector<std::string>{"Fix: A32S found in a.cfg changed into A320"});
    EXPECT_EQ(lf_list(g_invalidModelCodes), std::vector<std::string>{"XXXX             in a.cfg"});
    EXPECT_EQ(
        lf_list(g_invalidCfgFiles),
        std::vector<std::string>{"Line icao_type_designator= is missing in [General] section of a.cfg"});
}

TEST_F(CfgScanTest, AShortBaseContainerEndsTheFile) {
    // The exception leaves the scanner, so the complete-looking section after the short value
    // gives no record.
    EXPECT_THROW(lf_scanCfgLines(1, "a.cfg", test::linesOf("base_container = \"\"\n[fltsim.0]\ntitle=A\n")),
                 std::out_of_range);
}

TEST_F(CfgScanTest, CommaListSplit) {
    // Parts are trimmed and an empty one between commas is kept, but the comma at the end adds no
    // fifth part.
    EXPECT_EQ(gf_splitCommaList(" a , b,,c,"), (std::list<std::string>{"a", "b", "", "c"}));
    EXPECT_TRUE(gf_splitCommaList("").empty());
}

} // namespace

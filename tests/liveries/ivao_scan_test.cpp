/*
 * Checks how the text of an IVAO aircraft.cfg becomes livery records. The fixture lays out a model
 * folder below the test's current directory, lf_section writes the section text, and the scan is
 * expected either to return a LiveryData for a section or to refuse it. Refusals are not returned:
 * they show up in global lists such as g_incompleteSections and g_invalidAirlineCodes, which the
 * tests compare word for word. Those lists and g_scannedTitles keep their contents from one scan
 * to the next, so tests that scan repeatedly clear them in between.
 */
#include "core/log.h"
#include "core/tasks.h"
#include "liveries/code_fixes.h"
#include "liveries/ivao_scan.h"
#include "liveries/scan_lists.h"
#include "liveries/support/livery_test_support.h"
#include "platform/win32/path_text.h"
#include "support/process_limits.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class IvaoScanTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
        gf_openLog();
    }
    // An IVAO model folder with the given texture folders; answers the
    // aircraft.cfg path.
    std::string modelFolder(const std::string& model, std::initializer_list<const char*> textures,
                            const char* set = "IVAO_MTL") {
        const fs::path folder = fs::current_path() / "Community" / set / "SimObjects" / "Airplanes" / model;
        for (const char* texture : textures)
            fs::create_directories(folder / (std::string("texture.") + texture));
        // Needed when the texture list is empty, as the loop then creates nothing. With textures
        // the folder already exists and the call does nothing.
        fs::create_directories(folder);
        return (folder / "aircraft.cfg").string();
    }
};

// The text in more goes after title and texture, so a title passed there is the second one of the
// section. It must bring its own line end, or the header of a section appended after it would land
// on the same line.
std::string lf_section(int n, const std::string& title, const char* texture, const std::string& more = "") {
    return "[fltsim." + std::to_string(n) + "]\ntitle=" + title + "\ntexture=" + texture + "\n" + more;
}

TEST_F(IvaoScanTest, ModelCodeFromThePath) {
    struct Case {
        std::string path;
        std::string code;
    };
    // The first four paths show what is accepted: either separator, even mixed, folder names in
    // any case, and letters after the code, so IVAO_B738WLfa gives B738. The others must give an
    // empty code: a folder too many below Airplanes, an IVAO_MTL with no named folder above it, a
    // dash inside the code, and QQQQ, which has the shape of a code but is refused all the same.
    const std::vector<Case> cases = {
        {"C:\\MSFS\\Community\\IVAO_MTL\\SimObjects\\Airplanes\\IVAO_A320\\aircraft.cfg", "A320"},
        {"/home/u/Community/ivao_x-csl/SimObjects/Airplanes/IVAO_B738WLfa/aircraft.cfg", "B738"},
        {"/c/IVAO_mtl/simobjects/AIRPLANES/ivao_A320/AIRCRAFT.CFG", "A320"},
        {"/c/Community\\IVAO_MTL/SimObjects\\Airplanes/IVAO_A320\\aircraft.cfg", "A320"},
        {"/c/IVAO_MTL/SimObjects/Airplanes/extra/IVAO_A320/aircraft.cfg", ""},
        {"/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg", ""},
        {"/c/IVAO_MTL/SimObjects/Airplanes/IVAO_A3-20/aircraft.cfg", ""},
        {"/c/IVAO_MTL/SimObjects/Airplanes/IVAO_QQQQ/aircraft.cfg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lf_ivaoModelCode(c.path), c.code) << c.path;
    // Each of the four refused paths leaves one entry. The first refused case is found at index 0
    // with blanks in place of a code, the last one at index 3 with the code that was read.
    const std::vector<std::string> invalid(g_invalidModelCodes.begin(), g_invalidModelCodes.end());
    ASSERT_EQ(invalid.size(), 4u);
    EXPECT_EQ(invalid[0],
              "                 in /c/IVAO_MTL/SimObjects/Airplanes/extra/IVAO_A320/aircraft.cfg");
    EXPECT_EQ(invalid[3], "QQQQ             in /c/IVAO_MTL/SimObjects/Airplanes/IVAO_QQQQ/aircraft.cfg");
}

TEST_F(IvaoScanTest, AirlineFromTheTitle) {
    const std::string path = modelFolder("IVAO_A320", {"DLH", "BAW", "afr"});
    // The airline is read from behind the model code, with or without a space: "A320 DLH
    // Lufthansa" gives DLH and "A320BAW" gives BAW. The model code may be in lower case but the
    // airline may not, so section 2 yields no record although its texture folder exists.
    const auto liveries =
        test::scanIvaoText(path, lf_section(0, "A320 DLH Lufthansa", "DLH", "atc_id=D-AIPA\n") +
                                     lf_section(1, "A320BAW", "BAW", "atc_id=G-EUPA,G-EUPB\n") +
                                     lf_section(2, "a320 afr lower case", "afr"));
    ASSERT_EQ(liveries.size(), 2u);
    EXPECT_EQ(liveries.front(), LiveryData(1, "DLH", "A320", false, "A320 DLH Lufthansa", "D-AIPA", false));
    // Two ids in one atc_id line leave the record with no atc id instead of the first of them.
    EXPECT_EQ(liveries.back(), LiveryData(1, "BAW", "A320", false, "A320BAW", "", false));
    EXPECT_EQ(std::vector<std::string>(g_invalidAirlineCodes.begin(), g_invalidAirlineCodes.end()),
              std::vector<std::string>{"afr          in " + path + " [fltsim.2]"});
}

TEST_F(IvaoScanTest, WingletModelsNeedTheW) {
    const std::string path = modelFolder("IVAO_B738WLfa", {"a", "b"});
    // The folder IVAO_B738WLfa gives the type B738, yet its titles have to start with B738W.
    // "B738W KLM" therefore passes and is stored under plain B738, while "B738 KLM" is reported as
    // having no airline code.
    const auto liveries =
        test::scanIvaoText(path, lf_section(0, "B738W KLM", "a") + lf_section(1, "B738 KLM", "b"));
    ASSERT_EQ(liveries.size(), 1u);
    EXPECT_EQ(liveries.front().type, "B738");
    // The messages name the folder and not the file. Cutting by length works with either
    // separator, since both are one character long.
    const std::string folder = path.substr(0, path.size() - std::string("/aircraft.cfg").size());
    EXPECT_EQ(std::vector<std::string>(g_incompleteSections.begin(), g_incompleteSections.end()),
              std::vector<std::string>{folder + " [fltsim.1] misses airlinecode in title"});
}

TEST_F(IvaoScanTest, RefusedSections) {
    const std::string path = modelFolder("IVAO_A320", {"ok"});
    const std::string folder = path.substr(0, path.size() - std::string("/aircraft.cfg").size());
    struct Case {
        std::string section;
        std::string listed;
    };
    // Each section departs from an acceptable one in a single point, so the one entry it leaves
    // can be tied to that point. The wording is compared in full, including the commas that only
    // the atc_id message has.
    const std::vector<Case> cases = {
        // The texture folder is joined with the platform's separator.
        {lf_section(0, "A320 DLH", "missing"),
         win32::textFromPath(win32::pathFromText(folder) / "texture.missing") + " [fltsim.0] does not exist"},
        {"[fltsim.0]\ntexture=ok\n", folder + " [fltsim.0] misses title"},
        {lf_section(0, "A320 DLH", "ok", "title=again\n"),
         folder + " [fltsim.0] has more than one title key"},
        {lf_section(0, "A320 DLH", "ok", "atc_id=D-AIPA\natc_id=D-AIPB\n"),
         folder + ", [fltsim.0], has more than one atc_id key"},
        {lf_section(0, "A320 DLH", "ok", "atc_parking_types=GATE\natc_parking_types=RAMP\n"),
         folder + " [fltsim.0] has more than one atc_parking_types key"},
    };
    for (const auto& c : cases) {
        // Entries pile up across scans; without this the second case would also find the entry of
        // the first.
        g_incompleteSections.clear();
        EXPECT_TRUE(test::scanIvaoText(path, c.section).empty()) << c.section;
        EXPECT_EQ(std::vector<std::string>(g_incompleteSections.begin(), g_incompleteSections.end()),
                  std::vector<std::string>{c.listed});
    }
}

TEST_F(IvaoScanTest, AtcIds) {
    const std::string path = modelFolder("IVAO_A320", {"ok"});
    // A rejected atc id does not cost the livery: every case still gives one record, only with an
    // empty atcId. D-ABCD alone is kept; a list, a star, a value of 13 letters and a quoted value
    // with a trailing blank are dropped, and so is G-BAFM.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"D-ABCD", "D-ABCD"}, {"D-ABCD,D-ABCE", ""}, {"D-ABC*", ""},
        {"G-BAFM", ""},       {"ABCDEFGHIJKLM", ""}, {"\"D-AI \"", ""}};
    for (const auto& [value, atcId] : cases) {
        // Every round uses the title "A320 DLH", so the titles remembered from the round before
        // must go first for it to count as new.
        g_scannedTitles.clear();
        const auto liveries =
            test::scanIvaoText(path, lf_section(0, "A320 DLH", "ok", "atc_id=" + value + "\n"));
        ASSERT_EQ(liveries.size(), 1u) << value;
        EXPECT_EQ(liveries.front().atcId, atcId) << value;
    }
    // A title after the atc_id line is still taken; ZZZ drops the atc id.
    g_scannedTitles.clear();
    const auto generic =
        test::scanIvaoText(path, "[fltsim.0]\natc_id=D-ABCD\ntexture=ok\ntitle=\"  A320 ZZZ  \"\n");
    ASSERT_EQ(generic.size(), 1u);
    // Both the quotes and the two blanks at each end are gone from the stored title.
    EXPECT_EQ(generic.front().title, "A320 ZZZ");
    EXPECT_EQ(generic.front().atcId, "");
    EXPECT_NE(test::logText().find("removed spaces around title \"  A320 ZZZ  \" --> \"A320 ZZZ\""),
              std::string::npos);
}

// An empty title line reads as no title at all, whatever key came before it:
// the atc id read earlier never becomes the title.
TEST_F(IvaoScanTest, AnEmptyTitleAfterTheAtcIdStaysEmpty) {
    const std::string path = modelFolder("IVAO_A320", {"ok"});
    const std::string folder = path.substr(0, path.size() - std::string("/aircraft.cfg").size());
    g_incompleteSections.clear();
    // The empty title line does not count as a title key. The second title line is thus the first
    // real one, and the section is not refused for having more than one.
    const auto liveries =
        test::scanIvaoText(path, "[fltsim.0]\natc_id=D-ABCD\ntitle=\"\"\ntitle=\"A320 DLH\"\ntexture=ok\n");
    ASSERT_EQ(liveries.size(), 1u);
    EXPECT_EQ(liveries.front(), LiveryData(1, "DLH", "A320", false, "A320 DLH", "D-ABCD", false));
    EXPECT_TRUE(g_incompleteSections.empty());

    // With nothing but the empty title line the result is the same as with no title line: no
    // record and one "misses title" entry.
    const auto untitled = test::scanIvaoText(path, "[fltsim.0]\natc_id=D-ABCE\ntitle=\"\"\ntexture=ok\n");
    EXPECT_TRUE(untitled.empty());
    EXPECT_EQ(std::vector<std::string>(g_incompleteSections.begin(), g_incompleteSections.end()),
              std::vector<std::string>{folder + " [fltsim.0] misses title"});
    g_scannedTitles.clear();
}

TEST_F(IvaoScanTest, ASectionEndsAtAnyBracket) {
    const std::string path = modelFolder("IVAO_A320", {"ok"});
    // The header [General] closes section 0, and the bracket in the middle of "x = [not a key]"
    // closes section 1. If either section stayed open, the title that follows would be its second
    // one, and that is a reason to refuse the section.
    const auto liveries =
        test::scanIvaoText(path, lf_section(0, "A320 DLH", "ok") + "[General]\ntitle=A320 BAW\n" +
                                     lf_section(1, "A320 KLM", "ok") + "x = [not a key]\ntitle=A320 AFR\n");
    std::vector<std::string> titles;
    for (const auto& l : liveries)
        titles.push_back(l.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"A320 DLH", "A320 KLM"}));
}

TEST_F(IvaoScanTest, ReadsTheFileAsATask) {
    const std::string path = modelFolder("IVAO_A320", {"ok"}, "ivao_x-csl");
    // The function under test opens the path itself, so here the text has to be on disk.
    test::writeText(path, lf_section(0, "A320 DLH", "ok"));
    // The counter is set to 1 for the task about to run; the function lowers it itself, which is
    // why 0 is expected afterwards.
    g_runningTasks.store(1);
    CfgScanResult result = lf_searchIvaoLiveriesInFile(3, path);
    EXPECT_EQ(g_runningTasks.load(), 0);
    ASSERT_EQ(result.size(), 1u);
    // The folder number passed in, 3, has to arrive in the record.
    EXPECT_EQ(result.front().liveries.front().folderIndex, 3);
}

} // namespace

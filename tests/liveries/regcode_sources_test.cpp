/*
 * Runs the regcode readers on small XML, text and zip files and checks the global lists, the
 * report and the log afterwards. SetUp lists four titles first, because a registration is taken
 * only for a title that is installed. The AIG data and the user's text files feed the same
 * g_regcodeLiveries, where a later entry replaces an earlier one. Titles without a registration go
 * another way, into g_dontUseTitles. The lf_loadRegcodes tests cover the whole path, from download
 * to written report.
 */
#include "core/folders.h"
#include "core/log.h"
#include "core/scrambling.h"
#include "core/updates.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"
#include "liveries/support/livery_test_support.h"
#include "support/download_server.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using test::writeText;

namespace {

class RegcodeSourcesTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        test::useLiveryDataBase();
        fs::create_directories("output/info");
        fs::create_directories("input/my_regcodes");
        gf_openLog();
        // The four liveries share airline DLH and type A320 whatever their title says, so a match
        // on "KLM B738" comes from the title alone.
        for (const char* title : {"Lufthansa A320", "Lufthansa A321", "KLM B738", "Special One"})
            g_liveries.push_back(LiveryData(1, "DLH", "A320", false, title, "", false));
        lf_buildAirlineLiveries();
        lf_buildAirlineModelTitles();
        // The index build's title lookup, without the rest of the build.
        for (const auto& [airline, types] : g_airlineLiveries)
            for (const auto& [type, entries] : types)
                for (const auto& entry : entries)
                    g_indexedTitles.emplace(entry.title, entry.title);
    }
    std::vector<std::string> report() const { return g_regcodeReport; }
    std::size_t specialCount(std::string_view title) const {
        return static_cast<std::size_t>(
            std::count(g_specialLiveries.begin(), g_specialLiveries.end(), title));
    }
};

// The registration in the coded form of the AIG data.
std::string lf_coded(const char* registration) {
    return lf_scrambleRegcode(registration);
}

// D-AIPA, D-AIPB and D-ABCD are the three new codes. The empty item between two commas, the
// 13-letter item, the title that is not installed and the empty reg add nothing, and none of them
// gets a report line.
TEST_F(RegcodeSourcesTest, AigRegcodes) {
    writeText("aig.xml", "<AIG-regcodes>"
                         "<livery title='Lufthansa A320' reg='" +
                             lf_coded("D-AIPA") + ", " + lf_coded("D-AIPB") +
                             ",,ABCDEFGHIJKLM'/>"
                             "<livery title='Special One' reg='" +
                             lf_coded("D-ABCD") +
                             "' special='yes'/>"
                             "<livery title='KLM B738' reg='" +
                             lf_coded("PH-BXA") +
                             "' special='no'/>"
                             "<livery title='Not installed' reg='" +
                             lf_coded("G-EUPA") +
                             "'/>"
                             "<livery title='Lufthansa A321' reg=''/>"
                             "</AIG-regcodes>");
    // PH-BXA starts out on another installed title, so the XML entry for KLM B738 counts as
    // replaced and not as new.
    g_regcodeLiveries.emplace("PH-BXA", lf_findIndexedTitle("Lufthansa A321"));
    lf_readAigRegcodes("aig.xml");
    EXPECT_EQ(g_regcodeLiveries.at("D-AIPA"), "Lufthansa A320");
    EXPECT_EQ(g_regcodeLiveries.at("D-AIPB"), "Lufthansa A320");
    EXPECT_EQ(g_regcodeLiveries.at("PH-BXA"), "KLM B738");
    EXPECT_EQ(g_regcodeLiveries.count("G-EUPA"), 0u);
    // special='yes' puts the title in the special list. KLM B738 stays out although it has a
    // single code, which in a user file would be enough.
    EXPECT_EQ(specialCount("Special One"), 1u);
    EXPECT_EQ(specialCount("KLM B738"), 0u);
    EXPECT_EQ(report(),
              std::vector<std::string>{"3 new regcodes added from on-line AIG-regcodes data, 1 regcode "
                                       "replaced, 1 regcode defined as special"});
}

// A file with another root element loads but yields nothing, so it reports zero codes; one that
// does not parse gets the failure line instead. The report keeps the lines of both calls.
TEST_F(RegcodeSourcesTest, AigFileFaults) {
    writeText("other.xml", "<Other><livery title='Lufthansa A320' reg='D-AIPA'/></Other>");
    lf_readAigRegcodes("other.xml");
    writeText("broken.xml", "<AIG-regcodes><livery");
    lf_readAigRegcodes("broken.xml");
    EXPECT_EQ(report(), (std::vector<std::string>{"0 new regcodes added from on-line AIG-regcodes data",
                                                  "===>  Failed to load AIG-regcodes file"}));
    EXPECT_TRUE(g_regcodeLiveries.empty());
}

// a.txt adds D-AIPA, D-AIPB, D-AISA, PH-BXA and PH-BXB, the 5 new codes; one entry for Lufthansa
// A321 and two for KLM B738 are the 3 special ones. A third field of x leaves PH-BXC out without a
// report line, four fields are a wrong format, and a title alone is no fault here.
TEST_F(RegcodeSourcesTest, UserFilesWithEveryLineForm) {
    writeText("input/my_regcodes/a.txt", "Lufthansa A320;D-AIPA,D-AIPB\n"
                                         "Lufthansa A321;D-AISA\n"
                                         "KLM B738;PH-BXA,PH-BXB;#\n"
                                         "KLM B738;PH-BXC;x\n"
                                         "Not installed;G-EUPA\n"
                                         "\n"
                                         "Some title alone\n"
                                         "Special One;\n"
                                         "a;b;c;d\n"
                                         "Special One;ABCDEFGHIJKLM\n");
    // The extension is matched without regard to case, so .TXT is read, while c.TXT.bak is passed
    // over and D-AIPB keeps its title from a.txt.
    writeText("input/my_regcodes/b.TXT", "Special One;D-AIPA\n");
    writeText("input/my_regcodes/c.TXT.bak", "Special One;D-AIPB\n");
    g_regcodeReport.clear();
    lf_readOfflineRegcodes();
    EXPECT_EQ(g_regcodeLiveries.at("D-AIPA"), "Special One"); // b.TXT comes later and wins
    EXPECT_EQ(g_regcodeLiveries.at("D-AIPB"), "Lufthansa A320");
    EXPECT_EQ(g_regcodeLiveries.at("PH-BXB"), "KLM B738");
    EXPECT_EQ(g_regcodeLiveries.count("PH-BXC"), 0u);
    // A single code, or "#", makes the title special.
    EXPECT_EQ(specialCount("Lufthansa A321"), 1u);
    EXPECT_EQ(specialCount("KLM B738"), 2u);
    EXPECT_EQ(specialCount("Lufthansa A320"), 0u);
    const std::string a = (g_myRegcodesFolder / "a.txt").string();
    const std::string b = (g_myRegcodesFolder / "b.TXT").string();
    // A replacement is told before the total of its file. The one code in b.TXT counts as replaced
    // and as special, but not as new.
    EXPECT_EQ(report(),
              (std::vector<std::string>{
                  "Processing files in input/my_regcodes",
                  "===> " + a + " wrong format: a;b;c;d",
                  "===> wrong regcode length \"ABCDEFGHIJKLM\" in " + a,
                  a + ": 5 new regcodes added, 3 regcodes defined as special",
                  "   regcode D-AIPA for \"Special One\", instead of the same for \"Lufthansa A320\"",
                  b + ": 0 new regcodes added, 1 regcode replaced, 1 regcode defined as special",
              }));
}

// The single code makes its title special, hence the count in the log. The old report is
// overwritten and not extended, as its first line shows.
TEST_F(RegcodeSourcesTest, LoadWritesTheReport) {
    writeText("input/my_regcodes/a.txt", "Lufthansa A320;D-AIPA\n");
    writeText(g_offlineRegcodesPath, "old");
    lf_loadRegcodes();
    const auto lines = test::fileLines(g_offlineRegcodesPath);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Processing files in input/my_regcodes");
    const std::string log = test::logText();
    EXPECT_NE(
        log.find(
            "Offline regcode files processed, results can be found in \"output/info/OfflineRegcodes.txt\""),
        std::string::npos);
    EXPECT_NE(log.find("1 special liveries"), std::string::npos);
}

// With an empty input folder and no AIG data the report has no lines, and then the old report file
// is deleted instead of being left to pass for a current one.
TEST_F(RegcodeSourcesTest, NoSourceNoReport) {
    writeText(g_offlineRegcodesPath, "old");
    lf_loadRegcodes();
    EXPECT_FALSE(fs::exists(g_offlineRegcodesPath));
    EXPECT_NE(test::logText().find("===> reading AIG-regcodes failed?"), std::string::npos);
}

TEST_F(RegcodeSourcesTest, AigRegcodesFromTheDownloadServer) {
    test::DownloadServer server(folders.root() / "server");
    const std::string xml = "<AIG-regcodes>"
                            "<livery title='Lufthansa A320' reg='" +
                            lf_coded("D-AIPA") +
                            "'/>"
                            "<livery title='Unwanted livery title'/>"
                            "</AIG-regcodes>";
    server.put("AIG-regcodes.zip", test::zipBytes({{"AIG-regcodes.xml", xml}}));
    lf_readDontUseTitles();
    EXPECT_EQ(g_dontUseTitles, std::vector<std::string>{"Unwanted livery title"});
    lf_loadRegcodes();
    EXPECT_EQ(g_regcodeLiveries.at("D-AIPA"), "Lufthansa A320");
    EXPECT_EQ(test::fileLines(g_offlineRegcodesPath),
              std::vector<std::string>{"1 new regcode added from on-line AIG-regcodes data"});
    // The unpacked file lives only while it is read.
    EXPECT_FALSE(fs::exists(g_regcodesXmlPath));
    // One request comes from lf_readDontUseTitles and one from lf_loadRegcodes: with the XML
    // deleted after reading, the second has nothing to reuse.
    EXPECT_EQ(server.requests().count("/downloads/AIG-regcodes.zip"), 2u);
}

// The failure is logged and leaves no XML behind, and the two codes from a.txt are loaded all the
// same.
TEST_F(RegcodeSourcesTest, ADamagedDownloadCostsOnlyThatSource) {
    test::DownloadServer server(folders.root() / "server");
    server.put("AIG-regcodes.zip", "not a zip archive");
    writeText("input/my_regcodes/a.txt", "Lufthansa A320;D-AIPA,D-AIPB\n");
    lf_loadRegcodes();
    EXPECT_EQ(g_regcodeLiveries.size(), 2u);
    EXPECT_NE(test::logText().find("===> reading AIG-regcodes failed?"), std::string::npos);
    EXPECT_FALSE(fs::exists(g_regcodesXmlPath));
}

// An AIG livery is a don't use title when its reg is absent or empty, a user line when nothing
// follows the title. A repeated title is logged but listed once. Lufthansa A320 has codes on both
// lines, so it is logged as repeated without being listed, and Short is not taken at all.
TEST_F(RegcodeSourcesTest, DontUseTitles) {
    writeText("aig.xml", "<AIG-regcodes>"
                         "<livery title='Broken livery one'/>"
                         "<livery title='Broken livery one' reg=''/>"
                         "<livery title='Good livery' reg='D-AIPA'/>"
                         "</AIG-regcodes>");
    lf_readAigDontUse("aig.xml");
    writeText("input/my_regcodes/a.txt", "Unwanted livery title\nShort\nUnwanted livery title\n"
                                         "Lufthansa A320;D-AIPA\nLufthansa A320;D-AIPB\nSpecial One;\n");
    // The text files append to the list that the AIG data began, while the logged count of 2
    // covers the files alone.
    lf_readTxtDontUse();
    // "Title;" is a title alone too.
    EXPECT_EQ(g_dontUseTitles,
              (std::vector<std::string>{"Broken livery one", "Unwanted livery title", "Special One"}));
    EXPECT_TRUE(lf_isDontUseTitle("Unwanted livery title"));
    EXPECT_TRUE(lf_isDontUseTitle("Special One"));
    const std::string log = test::logText();
    const std::string a = (g_myRegcodesFolder / "a.txt").string();
    for (const std::string& line :
         std::vector<std::string>{"===> don't use title \"Broken livery one\" not unique in AIG-regcodes",
                                  "1 don't use title read",
                                  "===> don't use title \"Unwanted livery title\" not unique in file " + a,
                                  "===> title \"Lufthansa A320\" not unique in file " + a,
                                  "2 don't use titles read from files in input/my_regcodes"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    lf_clearLiveryScanLists();
    EXPECT_FALSE(lf_isDontUseTitle("Unwanted livery title"));
}

} // namespace

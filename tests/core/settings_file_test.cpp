/*
 * Checks how settings travel between memory and the XML file at g_parametersPath. A typical test
 * writes that file with writeSettings, runs the full load through lists or a single gf_ save or
 * removal, then compares the setting in memory, the entries on disk and the log text. entries,
 * valueOf and count parse the file anew at each call, so they show what is on disk at that moment
 * and not what the program holds. SetUp has to make the data folder and open the log first,
 * because the tests write into the one and read the other.
 */
#include "core/folders.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "support/file_size_limit.h"
#include "support/message_text.h"
#include "support/settings_lists.h"
#include "support/test_folders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// An absent value attribute is nullopt and value="" is an empty string, so the tests can tell the
// two apart. The defaulted comparison lets whole files be compared as vectors of entries.
struct Entry {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const Entry&) const = default;
};

class SettingsFileTest : public test::FolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gf_createDataFolder());
        gf_openLog();
    }

    // The entries go between the root tags as they are, so the caller supplies finished XML,
    // including any escaping.
    static void writeSettings(std::string_view entries) {
        test::writeFile(g_parametersPath, std::string("<?xml version=\"1.0\"?>\n<parameters>\n") +
                                              std::string(entries) + "</parameters>\n");
    }

    // The entries of parameters.xml in file order.
    static std::vector<Entry> entries() {
        pugi::xml_document document;
        // ASSERT_TRUE works only in functions returning void. A failed parse is therefore recorded
        // here and the loop still runs over whatever the document holds.
        EXPECT_TRUE(document.load_file(g_parametersPath.c_str()));
        std::vector<Entry> found;
        for (pugi::xml_node node : document.child("parameters").children("parameter")) {
            Entry entry{node.attribute("name").as_string(), std::nullopt};
            // A missing attribute converts to false and leaves value at nullopt, while an
            // attribute with empty text still counts as present.
            if (pugi::xml_attribute value = node.attribute("value"))
                entry.value = value.as_string();
            found.push_back(entry);
        }
        return found;
    }

    // The first entry of the name wins. nullopt means either no such entry or an entry without a
    // value attribute; count tells these two cases apart.
    static std::optional<std::string> valueOf(std::string_view name) {
        for (const auto& e : entries())
            if (e.name == name)
                return e.value;
        return std::nullopt;
    }

    static int count(std::string_view name) {
        int n = 0;
        for (const auto& e : entries())
            n += e.name == name;
        return n;
    }

    static std::vector<fs::path> dataFolderFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(g_dataFolder))
            files.push_back(entry.path().filename());
        // The order of a directory_iterator is unspecified, so the names are sorted to make two
        // snapshots comparable.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Built anew for each test, as each has its own fixture object. The lists hold pointers into
    // the settings table, so a load through them changes the global settings themselves.
    test::SettingsLists lists = test::settingsLists();
};

TEST_F(SettingsFileTest, MissingFileIsCreatedWithEveryListedDefaultButTheLiveryFolders) {
    // Both settings get values other than their defaults first, so the later checks for 40 and ""
    // pass only if the load really overwrites memory when there is no file.
    LATERAL_RANGE.store(77);
    PROGRAM_VERSION.store("10.7.0");
    lists.load();

    std::vector<std::string> expected;
    for (Parameter* p : lists.inOrder())
        if (p->name.find("lfolder") == std::string::npos)
            expected.push_back(p->name);
    std::vector<std::string> written;
    for (const auto& e : entries())
        written.push_back(e.name);
    // Comparing the vectors checks the order as well as the set of names: a new file follows
    // inOrder, with the names containing "lfolder" left out.
    EXPECT_EQ(written, expected);
    EXPECT_EQ(valueOf("LATERAL_RANGE"), "40");
    EXPECT_EQ(valueOf("MSFS_2020"), "true");
    EXPECT_EQ(valueOf("CUSTOM_MAX_PARK"), "-1");
    EXPECT_EQ(LATERAL_RANGE.get(), 40);
    EXPECT_EQ(PROGRAM_VERSION.get(), "");
    EXPECT_NE(test::logText().find(g_parametersPath.string() + " not found, default values taken:"),
              std::string::npos);
}

TEST_F(SettingsFileTest, LoadKeepsUnknownKeysClampsValuesRemovesEmptyFoldersAndAddsMissingKeys) {
    // Each entry stands for one reading rule. For example, MAX_LIVE is -5 in the file, becomes -1
    // in memory, and its entry still says -5 afterwards.
    writeSettings("\t<parameter name=\"OLD_KEY\" value=\"kept\"/>\n"
                  "\t<parameter name=\"LOG\" value=\"Yes\"/>\n"
                  "\t<parameter name=\"MATCHING_DEPTH\" value=\"abc\"/>\n"
                  "\t<parameter name=\"MAX_LIVE\" value=\"-5\"/>\n"
                  "\t<parameter name=\"LEARN_SOFT\"/>\n"
                  "\t<parameter name=\"lfolder3\" value=\"\"/>\n"
                  "\t<parameter name=\"lfolder4\" value=\"D:\\liveries\"/>\n"
                  "\t<parameter name=\"parking_percentage\" value=\"50\"/>\n");
    lists.load();

    EXPECT_TRUE(LOG.get());
    EXPECT_EQ(MATCHING_DEPTH.get(), 1);
    EXPECT_EQ(MAX_LIVE.get(), -1);
    EXPECT_FALSE(LEARN_SOFT.get());
    EXPECT_EQ(lfolder4.get(), "D:\\liveries");
    // parking_percentage is in none of the lists, so the 50 in the file is ignored in memory while
    // its entry is kept like that of an unknown key.
    EXPECT_EQ(parking_percentage.get(), 30); // never read from the file

    const auto written = entries();
    // Stops the test before written[0] and written.back(), which are undefined on an empty vector.
    ASSERT_GE(written.size(), 6u);
    EXPECT_EQ(written[0], (Entry{"OLD_KEY", "kept"}));
    // Values read are not rewritten; only a change of the setting does that.
    EXPECT_EQ(valueOf("MAX_LIVE"), "-5");
    // An entry without a value counts as present: the load reads it as false, appends no second
    // one and does not fill in the value.
    EXPECT_EQ(count("LEARN_SOFT"), 1);
    EXPECT_EQ(valueOf("LEARN_SOFT"), std::nullopt);
    EXPECT_EQ(count("lfolder3"), 0);
    EXPECT_EQ(count("lfolder5"), 0); // a missing folder is not added
    EXPECT_EQ(valueOf("parking_percentage"), "50");
    // Missing keys are appended at the end, in list order.
    EXPECT_EQ(count("AUTO_RANGE"), 1);
    EXPECT_EQ(valueOf("AUTO_RANGE"), "true");
    // shownStrings comes last in inOrder, so its last key must also be the last one appended.
    EXPECT_EQ(written.back().name, lists.shownStrings.back()->name);
    EXPECT_NE(test::logText().find("Parameter lfolder3 removed"), std::string::npos);
    EXPECT_NE(test::logText().find("MATCHING_DEPTH=1\r\n"), std::string::npos);
}

// The read takes a key's first entry; a second entry of an emptied livery
// folder would be read at the next start instead.
TEST_F(SettingsFileTest, AnEmptyLiveryFolderGoesWithEveryEntryOfItsName) {
    writeSettings("\t<parameter name=\"lfolder1\" value=\"\"/>\n"
                  "\t<parameter name=\"lfolder1\" value=\"E:\\old liveries\"/>\n");
    lists.load();
    EXPECT_EQ(lfolder1.get(), "");
    EXPECT_EQ(count("lfolder1"), 0);
    // This load plays the next start on the file the first one left. It would find the E: path if
    // only the first entry had been removed.
    lists.load();
    EXPECT_EQ(lfolder1.get(), "");
}

struct BoolCase {
    const char* text; // nullptr: no value attribute
    bool expected;
};

// SettingsFileTest already brings in the gtest Test base, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class BoolReadingTest : public SettingsFileTest, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(BoolReadingTest, ReadsTrueOnlyForTheFirstCharacters1TY) {
    const auto& c = GetParam();
    // The null case needs its own text because fmt cannot format a null char pointer. It yields an
    // entry without a value attribute, which must read as false.
    writeSettings(c.text ? fmt::format("<parameter name=\"SUPPRESS_STUB\" value=\"{}\"/>", c.text)
                         : std::string("<parameter name=\"SUPPRESS_STUB\"/>"));
    lists.load();
    EXPECT_EQ(SUPPRESS_STUB.get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, BoolReadingTest,
                         ::testing::Values(BoolCase{"Yes", true}, BoolCase{"y", true}, BoolCase{"1", true},
                                           BoolCase{"true", true}, BoolCase{"T", true}, BoolCase{"no", false},
                                           BoolCase{"0", false}, BoolCase{"false", false},
                                           BoolCase{"", false}, BoolCase{nullptr, false}));

TEST_F(SettingsFileTest, MalformedFileIsKeptAsBadBeforeDefaultsAreWritten) {
    // The text breaks off inside the tag, after a readable LATERAL_RANGE of 12. The later check
    // for 40 shows that nothing from a half-parsed file is taken over.
    const std::string broken = "<parameters><parameter name=\"LATERAL_RANGE\" value=\"12\"";
    test::writeFile(g_parametersPath, broken);
    lists.load();

    fs::path bad = g_parametersPath;
    // For a path, += appends plain text without a separator, which gives parameters.xml.bad beside
    // the original; /= would name a file inside a folder.
    bad += ".bad";
    EXPECT_EQ(test::readFile(bad), broken);
    EXPECT_EQ(valueOf("LATERAL_RANGE"), "40");
    EXPECT_EQ(LATERAL_RANGE.get(), 40);
    const std::string log = test::logText();
    EXPECT_NE(log.find("kept as \"" + bad.string() + "\""), std::string::npos);
    // Once the damaged file is out of the way, the load goes on as if there had been none and logs
    // the same line as for a missing file.
    EXPECT_NE(log.find("not found, default values taken:"), std::string::npos);
    // Every setting the user made is gone: the user is told.
    EXPECT_EQ(
        test::errorText(),
        "parameters.xml was damaged; it is kept as parameters.xml.bad and the default settings are in use");
}

TEST_F(SettingsFileTest, SingleSaveUpdatesTheEntryAndAppendsAMissingOne) {
    writeSettings("<parameter name=\"MAX_LIVE\" value=\"3\"/><parameter name=\"X\" value=\"y\"/>"
                  "<parameter name=\"DESTINATION\"/>");
    // No load comes first, so each save must work from the file itself. 999 is clamped to 300
    // before it is written, the unknown X stays in its place, DESTINATION gains the value it
    // lacked, and BLOCK_CALLSIGN is appended.
    gf_setIntParameter(MAX_LIVE, 999);
    gf_setStringParameter(BLOCK_CALLSIGN, "KLM1234");
    gf_setStringParameter(DESTINATION, "EHAM");
    EXPECT_EQ(MAX_LIVE.get(), 300);
    EXPECT_EQ(entries(),
              (std::vector<Entry>{
                  {"MAX_LIVE", "300"}, {"X", "y"}, {"DESTINATION", "EHAM"}, {"BLOCK_CALLSIGN", "KLM1234"}}));
    EXPECT_NE(test::logText().find("MAX_LIVE=300\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, SaveIntoAMissingFileCreatesItWithThatEntryAlone) {
    // A single save writes just its own setting, here with the default false, and does not fill in
    // the other defaults as a load does.
    gf_saveBoolParameter(WEEK);
    EXPECT_EQ(entries(), (std::vector<Entry>{{"WEEK", "false"}}));
}

TEST_F(SettingsFileTest, SaveIntoAMalformedFileKeepsItAsBad) {
    test::writeFile(g_parametersPath, "not xml at all");
    gf_saveBoolParameter(WEEK);
    fs::path bad = g_parametersPath;
    bad += ".bad";
    EXPECT_EQ(test::readFile(bad), "not xml at all");
    EXPECT_EQ(entries(), (std::vector<Entry>{{"WEEK", "false"}}));
}

TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileWhole) {
    if (!test::canLimitFileSize())
        GTEST_SKIP() << "no per-process file size limit here to make the write fail part way";
    // A file larger than the file-size limit set below, so that the new
    // file cannot be written whole while the log still can.
    writeSettings(
        fmt::format("<parameter name=\"PADDING\" value=\"{}\"/><parameter name=\"MAX_LIVE\" value=\"3\"/>",
                    std::string(20000, 'x')));
    const std::string before = test::readFile(g_parametersPath);
    // Taken before the failing save, so that a stray extra file shows up as a difference between
    // the two lists.
    const auto filesBefore = dataFolderFiles();

    {
        // The new file would again need more than the 20000 padding characters and so cannot fit
        // into 16000 bytes. The inner block ends the limit object's life before the checks run.
        test::FileSizeLimit limit(16000);
        gf_setIntParameter(MAX_LIVE, 10);
    }

    EXPECT_EQ(test::readFile(g_parametersPath), before);
    EXPECT_EQ(dataFolderFiles(), filesBefore); // no temporary file left behind
    EXPECT_EQ(MAX_LIVE.get(), 10);             // the value stays in memory
    EXPECT_NE(test::logText().find("saving xml did not work?"), std::string::npos);
}

TEST_F(SettingsFileTest, RemoveParameterDropsTheEntryAndLogsIt) {
    writeSettings("<parameter name=\"A\" value=\"1\"/><parameter name=\"OBSOLETE\" value=\"2\"/>");
    // The key is given as text, so an entry can be dropped that belongs to no setting in the
    // table.
    gf_removeParameter("OBSOLETE");
    EXPECT_EQ(entries(), (std::vector<Entry>{{"A", "1"}}));
    EXPECT_NE(test::logText().find("Parameter OBSOLETE removed"), std::string::npos);
}

TEST_F(SettingsFileTest, RemoveParameterWithoutAFileCreatesNone) {
    gf_removeParameter(lfolder2);
    EXPECT_FALSE(fs::exists(g_parametersPath));
}

// Each save changes one entry of a shared file. If two saves overlapped unguarded, one could write
// back the other's older value; the last values, 2040 and 18040, must both survive.
TEST_F(SettingsFileTest, ConcurrentSavesLoseNoUpdate) {
    // Puts both keys into the file first, so the count of 1 at the end also shows that the saves
    // update the entry and append no duplicate.
    lists.load();
    constexpr int kRounds = 40;
    std::jthread a([] {
        for (int i = 1; i <= kRounds; ++i)
            gf_setIntParameter(AIRPORT_HEIGHT, 2000 + i);
    });
    std::jthread b([] {
        for (int i = 1; i <= kRounds; ++i)
            gf_setIntParameter(AUTO_RANGE_ABOVE_HEIGHT, 18000 + i);
    });
    // The destructors would join only at the end of the test, after the checks, so the threads are
    // joined here.
    a.join();
    b.join();
    EXPECT_EQ(valueOf("AIRPORT_HEIGHT"), std::to_string(2000 + kRounds));
    EXPECT_EQ(valueOf("AUTO_RANGE_ABOVE_HEIGHT"), std::to_string(18000 + kRounds));
    EXPECT_EQ(count("AIRPORT_HEIGHT"), 1);
}

TEST_F(SettingsFileTest, XmlHelpersReadAttributesAndBuildTheQuery) {
    EXPECT_EQ(gf_parameterXPath("LOG"), "/parameters/parameter[@name='LOG']");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<a n=\"12x\" t=\"text\"/>"));
    const pugi::xml_node a = document.child("a");
    EXPECT_EQ(gf_attributeInt(a, "n"), 12);
    EXPECT_EQ(gf_attributeInt(a, "missing"), 0);
    EXPECT_EQ(gf_attributeText(a, "t"), "text");
    EXPECT_EQ(gf_attributeText(pugi::xml_node(), "t"), "");
    // An xml_node is a handle, so appending through the const a changes the document itself. With
    // a null node the append answers false.
    EXPECT_TRUE(gf_appendIntParameter(a, "k", -1));
    EXPECT_STREQ(a.child("parameter").attribute("value").as_string(), "-1");
    EXPECT_FALSE(gf_appendBoolParameter(pugi::xml_node(), "k", true));
}

} // namespace

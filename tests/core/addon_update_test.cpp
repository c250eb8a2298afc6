/*
 * Runs the add-on data set update against a local download server and checks the installed folder,
 * the stored version, the log and what is left behind. A test sets up an installed state, puts a
 * version file and an archive on the server, calls the update and compares. The update answers
 * true when a new set was installed, and false when there was nothing newer or the new set
 * couldn't be used. In the failing cases the old files and the old version have to survive
 * together.
 */
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/updates.h"
#include "support/download_server.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

// Relative, so it lies in the test's working folder.
const fs::path kFolder = "airports/my_simaddon2024";

class AddonUpdateTest : public test::FolderTest {
protected:
    void SetUp() override {
        // The log has to be open before an update runs, since logHas() searches its text.
        gf_openLog();
        fs::create_directories("airports");
        fs::create_directories(g_dataFolder);
    }
    bool logHas(const std::string& text) const { return test::logText().find(text) != std::string::npos; }
    // Lists one level, subfolders included, so a leftover work folder shows up as well. The folder
    // must exist, or the iterator throws.
    static std::set<std::string> files(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The installed set of an earlier update.
    void installOld() {
        // Two files, so that a test can tell a replaced set from a merged one.
        test::writeFile(kFolder / "EHAM.txt", "old EHAM");
        test::writeFile(kFolder / "EGLL.txt", "old EGLL");
        ZORUVOZODO24_VERSION.store("1.0.0");
    }
    void publish(const std::string& version, const std::string& zip) {
        // The line break after the version must not end up in the stored value; the first test
        // compares it with plain "1.2.0".
        server.put("zoruvozodo24/version.json", version + "\n");
        server.put("zoruvozodo24/my_simaddon2024.zip", zip);
    }
    std::size_t zipRequests() {
        // Requests are recorded with the /downloads/ prefix, which put() paths leave out.
        return server.requests().count("/downloads/zoruvozodo24/my_simaddon2024.zip");
    }

    // Uses folders from the base class, which is constructed before this member.
    test::DownloadServer server{folders.root() / "server"};
};

TEST_F(AddonUpdateTest, FirstInstallWritesOneTextFilePerEntry) {
    // Four entries but three files: the folder entry yields none, and files from nested folders
    // land side by side under their bare names.
    publish("1.2.0", test::zipBytes({{"sets/", ""},
                                     {"sets/EHAM.xml", "<eham/>\n"},
                                     {"sets/deep/LFPG.xml", "<lfpg/>"},
                                     {"KJFK.xml", "<kjfk/>"}}));
    EXPECT_TRUE(gf_addonFolderMissing());
    EXPECT_TRUE(gf_updateAddonDataSet());
    EXPECT_FALSE(gf_addonFolderMissing());
    EXPECT_EQ(files(kFolder), (std::set<std::string>{"EHAM.txt", "LFPG.txt", "KJFK.txt"}));
    // The line feed of the entry is written as carriage return and line feed.
    EXPECT_EQ(test::readFile(kFolder / "EHAM.txt"), "<eham/>\r\n");
    EXPECT_TRUE(logHas("my_simaddon2024.zip unzipped 3 files"));
    EXPECT_TRUE(logHas("RuZedodir2024 has been updated to version 1.2.0"));
    EXPECT_EQ(g_messageLine.information, "RuZedodir2024 has been updated to version 1.2.0");
    EXPECT_EQ(ZORUVOZODO24_VERSION.get(), "1.2.0");
    // The new version has to reach the saved parameters too, not just the setting in memory.
    EXPECT_NE(test::readFile(g_parametersPath).find("1.2.0"), std::string::npos);
    EXPECT_FALSE(fs::exists("my_simaddon2024.zip"));
    // Neither the archive nor a work folder may remain.
    EXPECT_EQ(files("airports"), (std::set<std::string>{"my_simaddon2024"}));
}

TEST_F(AddonUpdateTest, NewerVersionReplacesTheWholeSet) {
    installOld();
    publish("1.1.0", test::zipBytes({{"EHAM.xml", "new EHAM"}}));
    EXPECT_TRUE(gf_updateAddonDataSet());
    // EGLL.txt was in the old set but not in the new archive, so it has to go.
    EXPECT_EQ(files(kFolder), (std::set<std::string>{"EHAM.txt"}));
    EXPECT_EQ(test::readFile(kFolder / "EHAM.txt"), "new EHAM");
    EXPECT_EQ(ZORUVOZODO24_VERSION.get(), "1.1.0");
}

TEST_F(AddonUpdateTest, SameOrOlderVersionFetchesOnlyTheVersionFile) {
    installOld();
    // The archive differs from the installed files, so an unwanted install would show in the text
    // of EHAM.txt.
    for (const char* version : {"1.0.0", "0.9.9"}) {
        publish(version, test::zipBytes({{"EHAM.xml", "new"}}));
        EXPECT_FALSE(gf_updateAddonDataSet()) << version;
    }
    EXPECT_EQ(zipRequests(), 0u);
    EXPECT_EQ(test::readFile(kFolder / "EHAM.txt"), "old EHAM");
    EXPECT_EQ(ZORUVOZODO24_VERSION.get(), "1.0.0");
}

TEST_F(AddonUpdateTest, MissingFolderIsFetchedAtTheSameVersion) {
    // The version is stored but no folder is installed. The version check alone would find nothing
    // to do, so the missing folder has to force the download.
    ZORUVOZODO24_VERSION.store("1.0.0");
    publish("1.0.0", test::zipBytes({{"EHAM.xml", "eham"}}));
    EXPECT_TRUE(gf_updateAddonDataSet());
    EXPECT_EQ(files(kFolder), (std::set<std::string>{"EHAM.txt"}));
}

TEST_F(AddonUpdateTest, NoVersionInfoOnTheServer) {
    installOld();
    // Nothing was published, so the update must stop before it asks for the archive.
    EXPECT_FALSE(gf_updateAddonDataSet());
    EXPECT_TRUE(logHas("===> No zoruvozodo version info found at the ORVL server?"));
    EXPECT_EQ(zipRequests(), 0u);
}

// A download or archive that is not a complete new set never touches the
// installed one, and the stored version stays.
class BrokenSetTest : public AddonUpdateTest, public ::testing::WithParamInterface<test::ServedCase> {};

TEST_P(BrokenSetTest, KeepsTheInstalledSet) {
    test::QuickTransferLimits quick;
    installOld();
    // Newer than the installed 1.0.0, so the update goes on to the archive, which each case then
    // supplies in its own broken way.
    server.put("zoruvozodo24/version.json", "2.0.0");
    GetParam().serve(server);
    EXPECT_FALSE(gf_updateAddonDataSet());
    EXPECT_EQ(files(kFolder), (std::set<std::string>{"EHAM.txt", "EGLL.txt"}));
    // The names alone wouldn't reveal a file that was overwritten with new text.
    EXPECT_EQ(test::readFile(kFolder / "EHAM.txt"), "old EHAM");
    EXPECT_EQ(ZORUVOZODO24_VERSION.get(), "1.0.0");
    EXPECT_FALSE(fs::exists("my_simaddon2024.zip"));
    EXPECT_EQ(files("airports"), (std::set<std::string>{"my_simaddon2024"}));
}

// Sets the archive without touching the version file, which the test has already put in place.
void lf_serveSet(test::DownloadServer& server, const std::string& bytes) {
    server.put("zoruvozodo24/my_simaddon2024.zip", bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenSetTest,
    ::testing::Values(
        test::ServedCase{"Missing", [](test::DownloadServer&) {}},
        test::ServedCase{"Truncated",
                         [](test::DownloadServer& s) {
                             lf_serveSet(s, test::zipBytes({{"EHAM.xml", "x"}}));
                             // The stored archive is whole; just its transfer is cut short.
                             s.faults().add(
                                 emu::truncateFault("/downloads/zoruvozodo24/my_simaddon2024.zip", 20));
                         }},
        test::ServedCase{"NotAZip", [](test::DownloadServer& s) { lf_serveSet(s, "<html>oops</html>"); }},
        test::ServedCase{"CorruptEntry",
                         [](test::DownloadServer& s) {
                             // One entry is damaged and the other is fine: a single bad entry has
                             // to reject the whole set.
                             lf_serveSet(s, test::corruptZipBytes({{"EHAM.xml", std::string(100000, 'e')},
                                                                   {"EGLL.xml", "fine"}}));
                         }},
        test::ServedCase{"NoFiles",
                         [](test::DownloadServer& s) {
                             // A readable archive with a folder entry and no files mustn't replace
                             // the installed set with an empty one.
                             lf_serveSet(s, test::zipBytes({{"empty/", ""}}));
                         }}),
    test::ServedCaseName());

} // namespace

/*
 * Covers fetching and unpacking the two reference archives, dbase.zip and AIG-regcodes.zip, and
 * the choice of the download folder for the simulator. A local server supplies the archive bytes,
 * and the function under test unpacks them into the path it is given. The tests then check the
 * return value, the target file and that no archive is left in the working folder. Failures are
 * told apart by their log lines, so the log is opened before each test.
 */
#include "core/log.h"
#include "core/settings.h"
#include "core/updates.h"
#include "support/download_server.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ReferenceDownloadTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        // The targets of the unpacking lie in this folder.
        fs::create_directories("input");
    }
    bool logHas(const std::string& text) const { return test::logText().find(text) != std::string::npos; }

    test::DownloadServer server{folders.root() / "server"};
};

TEST_F(ReferenceDownloadTest, DataBaseIsUnpackedIntoTheTarget) {
    // The folder entry is passed over, and the path inside the archive plays no part in where the
    // file goes.
    server.put("dbase.zip", test::zipBytes({{"data/", ""}, {"data/temp2.xml", "<dbase>\n</dbase>\n"}}));
    EXPECT_TRUE(gf_downloadDataBase("input/temp2.xml"));
    // The data base is written as text: each LF of the entry becomes CR LF.
    EXPECT_EQ(test::readFile("input/temp2.xml"), "<dbase>\r\n</dbase>\r\n");
    EXPECT_FALSE(fs::exists("dbase.zip"));
}

TEST_F(ReferenceDownloadTest, RegcodesLaterEntryWins) {
    // Both entries go to the same target, so the second one replaces the first.
    server.put("AIG-regcodes.zip", test::zipBytes({{"a.xml", "first"}, {"b.xml", "second"}}));
    EXPECT_TRUE(gf_downloadRegcodesZip("input/temp.xml"));
    EXPECT_EQ(test::readFile("input/temp.xml"), "second");
    EXPECT_FALSE(fs::exists("AIG-regcodes.zip"));
    EXPECT_EQ(server.requests().count("/downloads/AIG-regcodes.zip"), 1u);
}

// Every failure: false, its error line (expected), no target file (also
// none left from an earlier run) and no archive.
class ReferenceFailureTest : public ReferenceDownloadTest,
                             public ::testing::WithParamInterface<test::ServedCase> {};

TEST_P(ReferenceFailureTest, ReportsAndLeavesNothing) {
    // Shortens the transfer limits while it is in scope, so the stalled case fails quickly; it has
    // to exist before the download starts.
    test::QuickTransferLimits quick;
    GetParam().serve(server);
    // The expected line tells at which step the case fails. An old target is planted, and its
    // removal checked, only when the failure comes after the download; for a failed download
    // nothing is asserted about the target.
    const bool downloadFails = std::string(GetParam().expected).starts_with("===> downloading");
    if (!downloadFails)
        test::writeFile("input/temp2.xml", "stale");
    EXPECT_FALSE(gf_downloadDataBase("input/temp2.xml"));
    EXPECT_TRUE(logHas(GetParam().expected)) << test::logText();
    if (!downloadFails) {
        EXPECT_FALSE(fs::exists("input/temp2.xml"));
    }
    EXPECT_FALSE(fs::exists("dbase.zip"));
}

// "PK but not really" starts with the two letters of a zip signature, so the start of the file
// alone must not pass for an archive.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReferenceFailureTest,
    ::testing::Values(
        test::ServedCase{"NotFound", [](test::DownloadServer&) {}, "===> downloading dbase failed?"},
        test::ServedCase{"Stalled",
                         [](test::DownloadServer& s) {
                             // The archive itself is valid; only the stall, set at 10 bytes, makes
                             // this case fail.
                             s.put("dbase.zip", test::zipBytes({{"temp2.xml", "x"}}));
                             s.faults().add(emu::stallFault("/downloads/dbase.zip", 10));
                         },
                         "===> downloading dbase failed?"},
        test::ServedCase{"NotAZip", [](test::DownloadServer& s) { s.put("dbase.zip", "PK but not really"); },
                         "===> unzipping dbase failed?"},
        test::ServedCase{
            "CorruptEntry",
            [](test::DownloadServer& s) {
                s.put("dbase.zip", test::corruptZipBytes({{"temp2.xml", std::string(300000, 'd')}}));
            },
            "===> unzipping dbase failed?"},
        test::ServedCase{"NoFileEntry",
                         [](test::DownloadServer& s) {
                             // A folder entry holds no data, so an archive without any file counts
                             // as a failed unpacking, not as an empty success.
                             s.put("dbase.zip", test::zipBytes({{"empty/", ""}}));
                         },
                         "===> unzipping dbase failed?"}),
    test::ServedCaseName());

// The setting picks the folder, but the argument true selects MSFS/ even while MSFS_2020 is false.
TEST_F(ReferenceDownloadTest, BaseForSimulator) {
    const std::string base = server.baseUrl();
    MSFS_2020.store(true);
    EXPECT_EQ(gf_downloadBaseForSim(false), base + "MSFS/");
    MSFS_2020.store(false);
    EXPECT_EQ(gf_downloadBaseForSim(false), base + "MSFS2024/");
    EXPECT_EQ(gf_downloadBaseForSim(true), base + "MSFS/");
}

} // namespace

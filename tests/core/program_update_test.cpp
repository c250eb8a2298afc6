/*
 * Runs the start-up version check against a local download server and judges it by what it leaves
 * behind: files in the working folder, log lines, the message line and the requests made.
 * gf_checkProgramVersion reads release/version.json first and goes on to the installer zip only
 * when the published version is above 10.7.1. Success unpacks the installer and ends the start
 * with a UserErrorException, while a failure is logged and the call returns normally. The fixture
 * opens the log before the check, because most of the evidence is read from it.
 */
#include "core/exceptions.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/updates.h"
#include "platform/win32/path_text.h"
#include "support/download_server.h"
#include "support/process_limits.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The name contains the version, so it fits only tests that publish 10.8.0.
constexpr const char* kInstallerZip = "setup_ORVL_d_v10.8.0.zip";

class ProgramUpdateTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        // The install path appears in the text of the user error, where the first test compares it
        // in full.
        PROGRAM_INSTALL_PATH.store("/opt/orvl");
    }
    bool logHas(const std::string& text) const { return test::logText().find(text) != std::string::npos; }
    std::size_t requestCount() { return server.requests().records().size(); }

    // The base fixture is constructed before this member, so folders.root() is ready when the
    // server takes its folder below it.
    test::DownloadServer server{folders.root() / "server"};
};

TEST_F(ProgramUpdateTest, NewerVersionUnpacksTheInstallerAndStopsTheStart) {
    // The line end after the number must not disturb the parsing.
    server.put("release/version.json", "10.8.0\r\n");
    // The explicit length 5 keeps the bytes after the NUL; without it the string would be just
    // "MZ". NUL, CR and LF must all survive the unpacking unchanged.
    server.put(std::string("release/") + kInstallerZip,
               test::zipBytes({{"setup.exe", std::string("MZ\0\r\n", 5)}}));
    // Caught by hand because the whole message is compared, not only the exception type.
    try {
        gf_checkProgramVersion();
        FAIL() << "no user error";
    } catch (const orv::UserErrorException& e) {
        // The program folder joined with the platform's separator.
        const std::string installer = win32::textFromPath(fs::path("/opt/orvl") / "install_new_version.exe");
        EXPECT_EQ(std::string(e.what()),
                  "New version 10.8.0 available. Exit here, and run as administrator:   \"" + installer +
                      "\"");
    }
    // The entry is called setup.exe in the archive but is written under the fixed name.
    EXPECT_EQ(test::readFile("install_new_version.exe"), std::string("MZ\0\r\n", 5));
    EXPECT_FALSE(fs::exists(kInstallerZip));
    EXPECT_TRUE(logHas(std::string("downloaded ") + kInstallerZip));
    EXPECT_TRUE(logHas(std::string(kInstallerZip) + " unzipped to install_new_version.exe"));
}

// Equal or older: only the version file is fetched, nothing is shown.
TEST_F(ProgramUpdateTest, SameOrOlderVersionDoesNothing) {
    // The major number decides first, so 9.99.99 is older than 10.7.1 in spite of its larger minor
    // and patch.
    for (const char* published : {"10.7.1", "10.6.9", "9.99.99"}) {
        server.put("release/version.json", published);
        EXPECT_NO_THROW(gf_checkProgramVersion()) << published;
    }
    // Three requests in total and three for the version file together prove that the installer was
    // not asked for.
    EXPECT_EQ(requestCount(), 3u);
    EXPECT_EQ(server.requests().count("/downloads/release/version.json"), 3u);
    EXPECT_TRUE(g_messageLine.information.empty());
    EXPECT_FALSE(fs::exists("install_new_version.exe"));
}

// A missing file and a page that is no version end the same way: one log line each, no exception
// and no request for the installer.
TEST_F(ProgramUpdateTest, MissingOrUnreadableVersionFileIsLogged) {
    gf_checkProgramVersion(); // 404
    server.put("release/version.json", "<html>moved</html>");
    gf_checkProgramVersion();
    const std::string log = test::logText();
    const auto first = log.find("===> Program Version file not found?");
    ASSERT_NE(first, std::string::npos);
    // Searching from first + 1 finds the line of the second call, not the first one again.
    EXPECT_NE(log.find("===> Program Version file not found?", first + 1), std::string::npos);
    EXPECT_EQ(requestCount(), 2u);
}

// A newer version whose installer cannot be had: the start goes on with a
// message, and an installer unpacked earlier is left as it was. expected is
// the log line that says why.
class InstallerFailureTest : public ProgramUpdateTest,
                             public ::testing::WithParamInterface<test::ServedCase> {};

// Each case serves its own kind of bad installer, and the same checks then hold for all of them.
// The expected log line tells the causes apart; the general message goes to both the log and the
// message line.
TEST_P(InstallerFailureTest, StartGoesOn) {
    server.put("release/version.json", "{\"major\": 10, \"minor\": 8, \"patch\": 0}");
    GetParam().serve(server);
    // Written before the check, so a failed update that touched the target would show as a changed
    // text.
    test::writeFile("install_new_version.exe", "earlier");
    EXPECT_NO_THROW(gf_checkProgramVersion());
    EXPECT_TRUE(logHas(GetParam().expected)) << test::logText();
    EXPECT_TRUE(
        logHas("The downloading/unzipping of the new version failed? Try manually via vendelko website"));
    EXPECT_EQ(g_messageLine.information,
              "The downloading/unzipping of the new version failed? Try manually via vendelko website");
    EXPECT_EQ(test::readFile("install_new_version.exe"), "earlier");
    EXPECT_FALSE(fs::exists(kInstallerZip));
}

void lf_serveInstaller(test::DownloadServer& server, const std::string& bytes) {
    server.put(std::string("release/") + kInstallerZip, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InstallerFailureTest,
    ::testing::Values(
        test::ServedCase{"Missing", [](test::DownloadServer&) {},
                         "Downloading program installer file version 10.8.0 failed"},
        test::ServedCase{"Truncated",
                         [](test::DownloadServer& s) {
                             // The headers alone of a zip with this one entry take 30 + 9, 46 + 9
                             // and 22 bytes, 116 in all, so a cut at 100 bytes loses part of the
                             // archive however well the data packs.
                             lf_serveInstaller(s, test::zipBytes({{"setup.exe", std::string(100000, 'x')}}));
                             s.faults().add(
                                 emu::truncateFault(std::string("/downloads/release/") + kInstallerZip, 100));
                         },
                         "Downloading program installer file version 10.8.0 failed"},
        test::ServedCase{"NotAZip",
                         [](test::DownloadServer& s) { lf_serveInstaller(s, "<html>not found</html>"); },
                         "===> could not open setup_ORVL_d_v10.8.0.zip"},
        test::ServedCase{
            "CorruptEntry",
            [](test::DownloadServer& s) {
                // This archive can be opened and fails only while its entry is unpacked. The
                // expected text stops before the error code, so the code's value is not fixed
                // here.
                lf_serveInstaller(s, test::corruptZipBytes({{"setup.exe", std::string(200000, 'x')}}));
            },
            "===> unzipping error code : "},
        test::ServedCase{"OnlyAFolder",
                         [](test::DownloadServer& s) {
                             // The download succeeds and the expected line says so; that there was
                             // no file to unpack shows in the general failure message.
                             lf_serveInstaller(s, test::zipBytes({{"setup/", ""}}));
                         },
                         "downloaded setup_ORVL_d_v10.8.0.zip"}),
    test::ServedCaseName());

} // namespace

/*
 * Runs the downloader against a local test server that can be told to misbehave, and checks what
 * ends up in the working folder. A transfer either leaves the complete file or leaves the folder
 * as it was, and the kind of failure tells an unreachable server from other trouble. The fixture
 * supplies the server and a transfer handle, and gf_downloadBase leads to that server until a test
 * changes the environment variable. The version reader at the end builds on the same transfers.
 */
#include "core/downloader.h"
#include "core/log.h"
#include "support/download_server.h"
#include "support/test_folders.h"
#include "platform/win32/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using test::readFile;

namespace {

class DownloaderTest : public test::FolderTest {
protected:
    // The log is opened because several tests search it for failure lines; workFiles leaves it out
    // of its listing for the same reason.
    void SetUp() override { gf_openLog(); }

    // The files of the working folder other than the log.
    std::vector<std::string> workFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folders.work()))
            if (!entry.path().filename().string().starts_with("Log"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // The server keeps its files outside the working folder, so they never appear in workFiles.
    test::DownloadServer server{folders.root() / "server"};
    CurlHandle handle = gf_newTransferHandle();
};

TEST_F(DownloaderTest, BinaryKeepsBytesTextWritesCrLf) {
    // The length is given because the data contains a NUL byte; the 10 also includes the literal's
    // closing NUL.
    server.put("data.bin", std::string("a\nb\r\nc\0d\n", 10));
    const std::string url = gf_downloadBase() + "data.bin";
    ASSERT_TRUE(gf_downloadFile(handle.get(), url, "binary.out", true));
    EXPECT_EQ(readFile("binary.out"), std::string("a\nb\r\nc\0d\n", 10));
    ASSERT_TRUE(gf_downloadFile(handle.get(), url, "text.out", false));
    // Text mode adds a CR only to a bare LF. The line ends after a and d grow by one byte each and
    // the existing CR LF stays, so 10 bytes become 12.
    EXPECT_EQ(readFile("text.out"), std::string("a\r\nb\r\nc\0d\r\n", 12));
}

// A CR at the end of one received block and the LF at the start of the next
// must not become CR CR LF.
TEST_F(DownloaderTest, TextModeCarriesCrAcrossBlocks) {
    // Every line end here is already CR LF, so the file must come out unchanged. The pairs sit at
    // 99 and 100, 199 and 200 and so on, spread over a body long enough to arrive in several
    // blocks.
    std::string body(40000, 'x');
    for (std::size_t i = 99; i + 1 < body.size(); i += 100) {
        body[i] = '\r';
        body[i + 1] = '\n';
    }
    server.put("long.txt", body);
    ASSERT_TRUE(gf_downloadFile(handle.get(), gf_downloadBase() + "long.txt", "long.txt", false));
    EXPECT_EQ(readFile("long.txt"), body);
}

TEST_F(DownloaderTest, BaseComesFromTheEnvironment) {
    EXPECT_EQ(gf_downloadBase(), server.baseUrl());
    // Set without a final slash, which gf_downloadBase must add, since callers append the file
    // name directly.
    win32::setEnvironment(g_downloadUrlVariable, "http://127.0.0.1:1/downloads");
    EXPECT_EQ(gf_downloadBase(), "http://127.0.0.1:1/downloads/");
}

TEST_F(DownloaderTest, WithoutTheVariableNothingIsFetched) {
    win32::unsetEnvironment(g_downloadUrlVariable);
    server.put("release/version.json", "10.8.0");
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "release/version.json", "v.json", false));
    EXPECT_FALSE(fs::exists("v.json"));
    EXPECT_NE(test::logText().find("ORVL_DOWNLOAD_URL is not set"), std::string::npos);
    // The refusal comes before any request is sent.
    EXPECT_EQ(server.requests().records().size(), 0u);
}

TEST_F(DownloaderTest, OnlyHttpAddressesAreFetched) {
    // The file really exists, so the download fails because of the address scheme and not because
    // the file is missing.
    test::writeFile(folders.root() / "secret.txt", "secret");
    const std::string url = "file://" + (folders.root() / "secret.txt").string();
    EXPECT_FALSE(gf_downloadFile(handle.get(), url, "copy.txt", true));
    EXPECT_FALSE(fs::exists("copy.txt"));
}

TEST_F(DownloaderTest, NullHandleFails) {
    server.put("a.txt", "a");
    EXPECT_FALSE(gf_downloadFile(nullptr, gf_downloadBase() + "a.txt", "a.txt", false));
    EXPECT_FALSE(fs::exists("a.txt"));
}

// The output file is opened before the request goes out, so a bad target costs no traffic.
TEST_F(DownloaderTest, TargetInMissingFolderFailsWithoutATransfer) {
    server.put("a.txt", "a");
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "a.txt", "nowhere/a.txt", false));
    EXPECT_NE(test::logText().find("could not open output file: nowhere/a.txt"), std::string::npos);
    EXPECT_EQ(server.requests().records().size(), 0u);
}

// Every way a transfer can fail: false, the target as it was, no leftovers,
// and the kind of failure.
struct TransferFailureCase {
    const char* name;
    // What the server does to the request, with the failure kind expected from it below.
    emu::Fault fault;
    DownloadFailure kind;
};

void PrintTo(const TransferFailureCase& c, std::ostream* out) {
    *out << c.name;
}

// The path as the server sees it; put takes the same file without the /downloads/ part.
constexpr const char* kFile = "/downloads/file.zip";

class DownloadFailureTest : public DownloaderTest,
                            public ::testing::WithParamInterface<TransferFailureCase> {};

TEST_P(DownloadFailureTest, LeavesNoFile) {
    test::QuickTransferLimits quick;
    // Far longer than the 5000 and 100 given to the truncating and stalling faults, so both strike
    // in the middle of the body.
    server.put("file.zip", std::string(100000, 'z'));
    server.faults().add(GetParam().fault);
    DownloadFailure kind = DownloadFailure::none;
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "file.zip", "file.zip", true, &kind));
    EXPECT_EQ(kind, GetParam().kind);
    EXPECT_TRUE(workFiles().empty());

    // An earlier file of the same name survives a failed download.
    test::writeFile("file.zip", "previous");
    // The fault was added once and must still apply to this second download. The kind argument is
    // optional and left out here.
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "file.zip", "file.zip", true));
    EXPECT_EQ(readFile("file.zip"), "previous");
    // The one file is the earlier one, so no temporary file is left beside it.
    EXPECT_EQ(workFiles().size(), 1u);
    EXPECT_NE(test::logText().find("transfer \"" + gf_downloadBase() + "file.zip\" failed"),
              std::string::npos);
}

// Only a server that goes silent counts as unreachable. One that answers with a wrong status or
// too little data gives other.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFailureTest,
    ::testing::Values(
        TransferFailureCase{"NotFound", emu::statusFault(kFile, 404), DownloadFailure::other},
        TransferFailureCase{"ServerError", emu::statusFault(kFile, 500), DownloadFailure::other},
        TransferFailureCase{"Redirect", emu::statusFault(kFile, 301), DownloadFailure::other},
        TransferFailureCase{"Truncated", emu::truncateFault(kFile, 5000), DownloadFailure::other},
        TransferFailureCase{"StallsMidBody", emu::stallFault(kFile, 100), DownloadFailure::unreachable},
        TransferFailureCase{"Hangs", emu::hangFault(kFile), DownloadFailure::unreachable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, ServerThatCannotBeAskedIsUnreachable) {
    DownloadFailure kind = DownloadFailure::none;
    // Nothing listens on port 1.
    EXPECT_FALSE(gf_downloadFile(handle.get(), "http://127.0.0.1:1/downloads/a.txt", "a.txt", false, &kind));
    EXPECT_EQ(kind, DownloadFailure::unreachable);
    win32::unsetEnvironment(g_downloadUrlVariable);
    // Reset so that the next check cannot pass on the value left by the first download.
    kind = DownloadFailure::none;
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "a.txt", "a.txt", false, &kind));
    EXPECT_EQ(kind, DownloadFailure::unreachable);
    server.put("b.txt", "b");
    // The kind is deliberately not reset, which shows that a success sets it back to none. The
    // server's own address is used because the variable is no longer set.
    EXPECT_TRUE(gf_downloadFile(handle.get(), server.baseUrl() + "b.txt", "b.txt", false, &kind));
    EXPECT_EQ(kind, DownloadFailure::none);
}

TEST_F(DownloaderTest, MissingFileIs404) {
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "nothing.zip", "nothing.zip", true));
    EXPECT_FALSE(fs::exists("nothing.zip"));
    ASSERT_EQ(server.requests().records().size(), 1u);
    // The request did reach the server, so the failure comes from its answer.
    EXPECT_EQ(server.requests().records()[0].status, 404);
}

TEST_F(DownloaderTest, OversizedBodyIsRefused) {
    const long long previous = g_transferLimits.maxBytes;
    // The limit is global and must be put back for later tests. The check in between is an EXPECT,
    // which does not leave the function when it fails, so the restoring line is always reached.
    g_transferLimits.maxBytes = 1000;
    server.put("big.bin", std::string(5000, 'b'));
    EXPECT_FALSE(gf_downloadFile(handle.get(), gf_downloadBase() + "big.bin", "big.bin", true));
    g_transferLimits.maxBytes = previous;
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(DownloaderTest, SlowButSteadyServerStillSucceeds) {
    server.put("a.txt", "slow");
    server.faults().add(emu::delayFault("/downloads/a.txt", 300));
    EXPECT_TRUE(gf_downloadFile(handle.get(), gf_downloadBase() + "a.txt", "a.txt", false));
    EXPECT_EQ(readFile("a.txt"), "slow");
}

struct VersionFileCase {
    const char* name;
    std::string body;
    // Empty braces stand for a default Version, the result when no version can be read.
    Version expected;
};

void PrintTo(const VersionFileCase& c, std::ostream* out) {
    *out << c.name;
}

class DownloadVersionTest : public DownloaderTest, public ::testing::WithParamInterface<VersionFileCase> {};

// The version passes through a temporary file, which must be gone whether or not its text could be
// read.
TEST_P(DownloadVersionTest, ReadsTheFirstLineAndRemovesTheFile) {
    server.put("release/version.json", GetParam().body);
    EXPECT_EQ(gf_downloadVersion(handle.get(), gf_downloadBase() + "release/version.json"),
              GetParam().expected);
    EXPECT_TRUE(workFiles().empty());
}

// Only the first line counts: EmptyFirstLine yields the default although a valid version follows
// on the second line. Both the plain and the JSON form are accepted, with any kind of line end or
// none.
INSTANTIATE_TEST_SUITE_P(
    Files, DownloadVersionTest,
    ::testing::Values(VersionFileCase{"Plain", "10.8.0\n", {10, 8, 0}},
                      VersionFileCase{"NoLineEnd", "10.8.0", {10, 8, 0}},
                      VersionFileCase{"CrLf", "10.8.0\r\nsecond\r\n", {10, 8, 0}},
                      VersionFileCase{"CrOnly", "10.8.0\r", {10, 8, 0}},
                      VersionFileCase{"Json", "{\"major\":10,\"minor\":8,\"patch\":0}\n", {10, 8, 0}},
                      VersionFileCase{"EmptyFirstLine", "\n10.8.0\n", {}}, VersionFileCase{"Empty", "", {}},
                      VersionFileCase{"Garbage", "<html>not here</html>\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, VersionOf404IsZeroWithAnErrorLine) {
    const std::string url = gf_downloadBase() + "release/version.json";
    EXPECT_EQ(gf_downloadVersion(handle.get(), url), Version{});
    // A failed download returns the same default as unreadable text, so the log line is what tells
    // the two apart.
    EXPECT_NE(test::logText().find("===> downloading \"" + url + "\" failed"), std::string::npos);
    EXPECT_TRUE(workFiles().empty());
}

} // namespace

#include "core/log.h"
#include "core/settings.h"
#include "core/updates.h"
#include "support/download_server.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

class ReferenceDownloadTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        fs::create_directories("input");
    }
    bool logHas(const std::string& text) const { return test::logText().find(text) != std::string::npos; }

    test::DownloadServer server{folders.root() / "server"};
};

TEST_F(ReferenceDownloadTest, DataBaseIsUnpackedIntoTheTarget) {
    server.put("dbase.zip", test::zipBytes({{"data/", ""}, {"data/temp2.xml", "<dbase>\n</dbase>\n"}}));
    EXPECT_TRUE(gf_downloadDataBase("input/temp2.xml"));
    EXPECT_EQ(test::readFile("input/temp2.xml"), "<dbase>\r\n</dbase>\r\n");
    EXPECT_FALSE(fs::exists("dbase.zip"));
}

TEST_F(ReferenceDownloadTest, RegcodesLaterEntryWins) {
    server.put("AIG-regcodes.zip", test::zipBytes({{"a.xml", "first"}, {"b.xml", "second"}}));
    EXPECT_TRUE(gf_downloadRegcodesZip("input/temp.xml"));
    EXPECT_EQ(test::readFile("input/temp.xml"), "second");
    EXPECT_FALSE(fs::exists("AIG-regcodes.zip"));
    EXPECT_EQ(server.requests().count("/downloads/AIG-regcodes.zip"), 1u);
}

// Every failure: false, its error line, no target file (also none left from
// an earlier run) and no archive.
struct ReferenceFailure {
    const char* name;
    std::function<void(test::DownloadServer&)> serve;
    const char* logLine;
};

void PrintTo(const ReferenceFailure& c, std::ostream* out) {
    *out << c.name;
}

class ReferenceFailureTest : public ReferenceDownloadTest,
                             public ::testing::WithParamInterface<ReferenceFailure> {};

TEST_P(ReferenceFailureTest, ReportsAndLeavesNothing) {
    test::QuickTransferLimits quick;
    GetParam().serve(server);
    const bool downloadFails = std::string(GetParam().logLine).starts_with("===> downloading");
    if (!downloadFails)
        test::writeFile("input/temp2.xml", "stale");
    EXPECT_FALSE(gf_downloadDataBase("input/temp2.xml"));
    EXPECT_TRUE(logHas(GetParam().logLine)) << test::logText();
    if (!downloadFails) {
        EXPECT_FALSE(fs::exists("input/temp2.xml"));
    }
    EXPECT_FALSE(fs::exists("dbase.zip"));
}

std::string lf_corruptDataBase() {
    std::string bytes = test::zipBytes({{"temp2.xml", std::string(300000, 'd')}});
    for (std::size_t i = 50; i < 90; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x77);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReferenceFailureTest,
    ::testing::Values(
        ReferenceFailure{"NotFound", [](test::DownloadServer&) {}, "===> downloading dbase failed?"},
        ReferenceFailure{"Stalled",
                         [](test::DownloadServer& s) {
                             s.put("dbase.zip", test::zipBytes({{"temp2.xml", "x"}}));
                             s.faults().add(emu::stallFault("/downloads/dbase.zip", 10));
                         },
                         "===> downloading dbase failed?"},
        ReferenceFailure{"NotAZip", [](test::DownloadServer& s) { s.put("dbase.zip", "PK but not really"); },
                         "===> unzipping dbase failed?"},
        ReferenceFailure{"CorruptEntry",
                         [](test::DownloadServer& s) { s.put("dbase.zip", lf_corruptDataBase()); },
                         "===> unzipping dbase failed?"},
        ReferenceFailure{"NoFileEntry",
                         [](test::DownloadServer& s) {
                             s.put("dbase.zip", test::zipBytes({{"empty/", ""}}));
                         },
                         "===> unzipping dbase failed?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReferenceDownloadTest, BaseForSimulator) {
    const std::string base = server.baseUrl();
    MSFS_2020.store(true);
    EXPECT_EQ(gf_downloadBaseForSim(false), base + "MSFS/");
    MSFS_2020.store(false);
    EXPECT_EQ(gf_downloadBaseForSim(false), base + "MSFS2024/");
    EXPECT_EQ(gf_downloadBaseForSim(true), base + "MSFS/");
}

} // namespace

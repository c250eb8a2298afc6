// The offline-learning step at the end of a scan: which generated files go
// to TBLO[2024], what stays in my_thirdparty[2024], what the user is told.
#include "airport_data/airport_folders.h"
#include "airport_data/scan_results.h"
#include "core/status_values.h"
#include "platform/win32/environment.h"
#include "support/process_limits.h"
#include "support/scan_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace fs = std::filesystem;

namespace {

class OfflineLearningTest : public test::ScanTest {
protected:
    // A generated file in my_thirdparty[2024] with these maker values.
    static void generated(const std::string& icao, const std::string& publisher,
                          const std::string& manufacturer = "", const std::string& creator = "") {
        std::string parameters = test::parameter("airport_name", "") +
                                 test::parameter("publisher", publisher) + test::parameter("altitude", "10");
        if (publisher == "unknown")
            parameters += test::parameter("manufacturer", manufacturer) + test::parameter("creator", creator);
        test::writeFile(
            gf_myThirdpartyFolder() / (icao + ".xml"),
            test::airportFile(parameters, "<parkpos id=\"A1\" latitude=\"1\" longitude=\"1\" />\n"));
    }
    static void link(const std::string& icao) {
        test::writeFile(gf_myThirdpartyFolder() / (icao + ".txt"),
                        "archive/thirdparty/FlyTampa/" + icao + ".xml\r\n");
    }
};

TEST_F(OfflineLearningTest, CopiesTheFilesTheMakerCanLearn) {
    generated("LOWW", "FlyTampa");
    link("LOWW");
    generated("LSZH", "unknown", "Nobody Inc", "");
    generated("EDDF", "unknown", "", "abc"); // no maker named
    generated("EGLL", "Some Maker");         // no learned stock file
    for (const char* icao : {"LOWW", "LSZH", "EDDF"})
        serveLearnedStockFile(icao);

    lf_copyForOfflineLearning();

    const fs::path tblo = "TBLO2024";
    EXPECT_TRUE(fs::exists(tblo / "LOWW.xml"));
    EXPECT_TRUE(fs::exists(tblo / "LSZH.xml"));
    EXPECT_FALSE(fs::exists(tblo / "EDDF.xml"));
    EXPECT_FALSE(fs::exists(tblo / "EGLL.xml"));
    // With a link file the archived file stays the source; the copy is the
    // generated file's only place.
    EXPECT_FALSE(fs::exists(gf_myThirdpartyFolder() / "LOWW.xml"));
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "LOWW.txt"));
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "LSZH.xml"));
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "EDDF.xml"));
    EXPECT_EQ(g_tbloCount.load(), 2);
    EXPECT_EQ(g_statusWindow.offlineLearningCount.load(), 2u);
    EXPECT_EQ(gf_statusText(&StatusWindowState::offlineLearningFolder), "TBLO2024");
    EXPECT_TRUE(test::logHas("LOWW copied to " + (fs::path("TBLO2024") / "LOWW.xml").string() + "\r\n"));
    EXPECT_TRUE(test::logHas("===> zip folder \"TBLO2024\", and mail to \"" + g_makerSupportAddress +
                             "\" please!\\n\r\n"));
}

TEST_F(OfflineLearningTest, TropicalSimKmciIsRemoved) {
    generated("KMCI", "TropicalSim");
    serveLearnedStockFile("KMCI");
    lf_copyForOfflineLearning();
    EXPECT_FALSE(fs::exists(gf_myThirdpartyFolder() / "KMCI.xml"));
    EXPECT_FALSE(fs::exists("TBLO2024"));
    EXPECT_TRUE(test::logHas("All your third party airports are done, no off line learning needed."));
}

TEST_F(OfflineLearningTest, NoneQualifies) {
    generated("EGLL", "Some Maker");
    test::writeFile("TBLO2024/OLD1.xml", "old");
    lf_copyForOfflineLearning();
    EXPECT_FALSE(fs::exists("TBLO2024"));
    EXPECT_TRUE(fs::exists(gf_myThirdpartyFolder() / "EGLL.xml"));
    EXPECT_TRUE(test::logHas("All your third party airports are done, no off line learning needed."));
    EXPECT_EQ(g_tbloCount.load(), 0);
}

// Whichever simulator is selected, the copies of both go before the step
// gathers its own.
TEST_F(OfflineLearningTest, BothSimulatorsCopiesGo) {
    for (const bool msfs2020 : {false, true}) {
        SCOPED_TRACE(msfs2020 ? "MSFS 2020" : "MSFS 2024");
        selectSimulator(msfs2020);
        test::writeFile("TBLO/OLD1.xml", "old");
        test::writeFile("TBLO2024/OLD1.xml", "old");
        // Nothing in my_thirdparty[2024]: no message either.
        lf_copyForOfflineLearning();
        EXPECT_FALSE(fs::exists("TBLO"));
        EXPECT_FALSE(fs::exists("TBLO2024"));

        // With a file that qualifies only the selected simulator's folder
        // is made, holding only the new copy.
        test::writeFile("TBLO/OLD1.xml", "old");
        test::writeFile("TBLO2024/OLD1.xml", "old");
        generated("LOWW", "FlyTampa");
        serveLearnedStockFile("LOWW");
        lf_copyForOfflineLearning();
        const fs::path selected = msfs2020 ? "TBLO" : "TBLO2024";
        EXPECT_TRUE(fs::exists(selected / "LOWW.xml"));
        EXPECT_FALSE(fs::exists(selected / "OLD1.xml"));
        EXPECT_FALSE(fs::exists(msfs2020 ? "TBLO2024" : "TBLO"));
        fs::remove_all("TBLO");
        fs::remove_all("TBLO2024");
        fs::remove(gf_myThirdpartyFolder() / "LOWW.xml");
    }
    EXPECT_FALSE(test::logHas("off line learning"));
}

// Occurrences of text in Log.txt.
std::size_t logCount(std::string_view text) {
    const std::string log = test::logText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

TEST_F(OfflineLearningTest, WithoutADownloadServerOnlyThreeAreAsked) {
    for (const char* icao : {"EDDF", "EGLL", "LOWW", "LSZH", "LFPG"})
        generated(icao, "Some Maker");
    win32::unsetEnvironment("ORVL_DOWNLOAD_URL"); // the server's fixture sets it back
    lf_copyForOfflineLearning();
    EXPECT_EQ(logCount("cannot download"), 3u);
    EXPECT_TRUE(test::logHas("the download server could not be reached 3 times in a row; the airports after "
                             "LFPG are not checked for offline learning"));
    // Unasked airports are not done.
    EXPECT_FALSE(test::logHas("no off line learning needed"));
    EXPECT_FALSE(fs::exists("TBLO2024"));
    EXPECT_EQ(g_tbloCount.load(), 0);
}

TEST_F(OfflineLearningTest, AHangingServerIsGivenUpAfterThreeTimeOutsInARow) {
    const test::QuickTransferLimits quick;
    for (const char* icao : {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF"}) {
        generated(icao, "Some Maker");
        serveLearnedStockFile(icao);
    }
    const std::string stock = "/downloads/MSFS/archive/stock/";
    // A missing file is the server's answer, not silence: the count starts
    // again after it.
    server.faults().add(emu::statusFault(stock + "BBBB.xml", 404));
    for (const char* icao : {"AAAA", "CCCC", "DDDD", "EEEE"})
        server.faults().add(emu::hangFault(stock + icao + ".xml"));
    lf_copyForOfflineLearning();
    // Hanging requests reach the request log only when the server stops.
    for (const char* icao : {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"})
        EXPECT_TRUE(test::logHas(std::string(icao) + " Not suitable for offline learning")) << icao;
    EXPECT_EQ(server.requests().count(stock + "FFFF.xml"), 0u);
    EXPECT_FALSE(test::logHas("FFFF Not suitable"));
    EXPECT_TRUE(test::logHas("the airports after EEEE are not checked"));
    EXPECT_FALSE(fs::exists("TBLO2024/FFFF.xml"));
}

TEST_F(OfflineLearningTest, MissingFolderIsAnEmptyList) {
    fs::remove_all(gf_myThirdpartyFolder());
    EXPECT_NO_THROW(lf_copyForOfflineLearning());
}

} // namespace

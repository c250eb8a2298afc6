/*
 * Checks how livery records compare, sort and lose duplicates, and how they travel through
 * output/LiveriesScanned.xml. Writing and reading both work on the global g_liveries, so a round
 * trip compares the list read back with a copy taken before. Equality leaves out the folder index,
 * which lets records from different folders count as the same livery. Reading either fills the
 * list or throws a numbered user error and leaves it empty.
 */
#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "liveries/liveries_scanned.h"
#include "liveries/livery_data.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LiveryDataTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        fs::create_directories("output");
        gf_openLog();
    }
};

LiveryData lf_livery(const char* airline, const char* type, const char* title, const char* atcId = "",
                     bool cargo = false, int folderIndex = 1) {
    // The last argument switches the constructor's title check off. With it on, the second record
    // with the title "T" would come back blank and the comparisons would be meaningless.
    return LiveryData(folderIndex, airline, type, cargo, title, atcId, false);
}

TEST_F(LiveryDataTest, EqualityIgnoresTheFolderIndex) {
    EXPECT_EQ(lf_livery("DLH", "A320", "T", "", false, 1), lf_livery("DLH", "A320", "T", "", false, 2));
    EXPECT_NE(lf_livery("DLH", "A320", "T", "", false), lf_livery("DLH", "A320", "T", "", true));
}

// The airline comes first, an empty one before any other. The atc id outranks the title: Z without
// an id sorts before A with D-AIPA, and B with D-AIPA before A with D-AIPB. A32 sorts before A320
// because it is its beginning, whatever the titles are.
TEST_F(LiveryDataTest, Order) {
    EXPECT_LT(lf_livery("", "A320", "T"), lf_livery("AAL", "A320", "T"));
    EXPECT_LT(lf_livery("DLH", "A320", "Z"), lf_livery("DLH", "A320", "A", "D-AIPA"));
    EXPECT_LT(lf_livery("DLH", "A320", "B", "D-AIPA"), lf_livery("DLH", "A320", "A", "D-AIPB"));
    EXPECT_LT(lf_livery("DLH", "A32", "Z"), lf_livery("DLH", "A320", "A"));
    // Byte order: a UTF-8 letter sorts after ASCII.
    EXPECT_LT(lf_livery("DLH", "A320", "z"), lf_livery("DLH", "A320", "\xc3\xa4"));
}

TEST_F(LiveryDataTest, SortingKeepsOneOfEqualRecordsAndBothCargoFlags) {
    std::list<LiveryData> store = {
        lf_livery("DLH", "A320", "T", "", false, 1), lf_livery("DLH", "A320", "T", "", true, 1),
        lf_livery("BAW", "A320", "U", "", false, 1), lf_livery("DLH", "A320", "T", "", false, 2)};
    // Four records become three. The fourth equals the first apart from its folder and goes; the
    // second differs in the cargo flag, stays, and sorts after the passenger one.
    lf_sortAndDeduplicate(store);
    ASSERT_EQ(store.size(), 3u);
    auto it = store.begin();
    EXPECT_EQ(it->airline, "BAW");
    ++it;
    EXPECT_FALSE(it->cargo);
    EXPECT_EQ(it->folderIndex, 1); // the first in store order stays
    ++it;
    EXPECT_TRUE(it->cargo);
}

TEST_F(LiveryDataTest, TitleCheckOfTheConstructor) {
    // This first checked use records the title "T". The next checked record with it comes back
    // with airline and title blank instead of throwing, and with the check off the title does not
    // matter.
    EXPECT_EQ(LiveryData(1, "DLH", "A320", false, "T", "", true).airline, "DLH");
    const LiveryData again(1, "DLH", "A320", false, "T", "", true);
    EXPECT_TRUE(again.airline.empty());
    EXPECT_TRUE(again.title.empty());
    EXPECT_EQ(LiveryData(1, "DLH", "A320", false, "T", "", false).airline, "DLH");
}

TEST_F(LiveryDataTest, FileRoundTrip) {
    // The ampersand and the quotes have a meaning in XML, so this title survives only if it is
    // escaped on writing and restored on reading.
    g_liveries = {lf_livery("DLH", "A320", "Pax & \"Quotes\"", "D-AIPA"),
                  lf_livery("DLH", "A320", "Freighter", "", true)};
    lf_writeLiveriesScanned();
    const std::string xml = test::readFile(g_liveriesScannedPath);
    EXPECT_NE(xml.find("<liv airl=\"DLH\" type=\"A320\" cargo=\"true\" title=\"Freighter\" atcid=\"\""),
              std::string::npos);
    // The cargo attribute is written for cargo liveries only; a missing one reads as false.
    EXPECT_EQ(xml.find("cargo=\"false\""), std::string::npos);
    // Reading replaces g_liveries, so the expected list must be copied first.
    const auto written = g_liveries;
    lf_readLiveriesScanned();
    ASSERT_EQ(g_liveries.size(), 2u);
    EXPECT_EQ(g_liveries, written);
    // The folder index is not kept in the file. The records had 1 and come back with 0, and the
    // comparison above still holds because equality ignores it.
    for (const auto& livery : g_liveries)
        EXPECT_EQ(livery.folderIndex, 0);
    EXPECT_NE(test::logText().find("2 liveries in output/LiveriesScanned.xml"), std::string::npos);
    EXPECT_NE(test::logText().find("No scan done, 2 liveries read from output/LiveriesScanned.xml"),
              std::string::npos);
}

TEST_F(LiveryDataTest, CargoAttributeValues) {
    // Six elements give five records, as <other/> is skipped. The last <liv> has only a title and
    // is still taken, with an empty airline and cargo false.
    test::writeFile(g_liveriesScannedPath, "<liveries>"
                                           "<liv airl='A' type='T' title='1' atcid='' cargo='yes'/>"
                                           "<liv airl='A' type='T' title='2' atcid='' cargo='1'/>"
                                           "<liv airl='A' type='T' title='3' atcid='' cargo='false'/>"
                                           "<liv airl='A' type='T' title='4' atcid='' cargo='no'/>"
                                           "<other/><liv title='5'/></liveries>");
    lf_readLiveriesScanned();
    std::vector<bool> cargo;
    for (const auto& livery : g_liveries)
        cargo.push_back(livery.cargo);
    EXPECT_EQ(cargo, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(g_liveries.back().airline, "");
    EXPECT_NE(test::logText().find("meta data incorrect?"), std::string::npos);
}

TEST_F(LiveryDataTest, UnreadableFiles) {
    struct Case {
        const char* content; // nullptr: no file
        const char* error;
    };
    // A missing file and one that is cut off in the middle end in the same error 51. An empty
    // <liveries/> is an error too, with a number of its own.
    const Case cases[] = {
        {nullptr, "51: File output/LiveriesScanned.xml not found"},
        {"<liveries><liv", "51: File output/LiveriesScanned.xml not found"},
        {"<other/>", "52: output/LiveriesScanned.xml does not contain a <liveries> section"},
        {"<liveries/>", "533: output/LiveriesScanned.xml does not contain liveries"},
    };
    for (const auto& c : cases) {
        fs::remove(g_liveriesScannedPath);
        if (c.content)
            test::writeFile(g_liveriesScannedPath, c.content);
        // The record put in here shows that the list is emptied even when the read ends in an
        // exception.
        g_liveries = {lf_livery("X", "Y", "Z")};
        try {
            lf_readLiveriesScanned();
            // ADD_FAILURE notes the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << c.error;
        } catch (const orv::UserErrorException& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_TRUE(g_liveries.empty());
    }
}

TEST_F(LiveryDataTest, AnEmptyStoreWritesNothing) {
    g_liveries.clear();
    lf_writeLiveriesScanned();
    EXPECT_FALSE(fs::exists(g_liveriesScannedPath));
    EXPECT_EQ(test::logText().find("liveries in"), std::string::npos);
}

} // namespace

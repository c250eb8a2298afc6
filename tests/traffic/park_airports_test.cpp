// The reserved stand of the first park airport written into
// my_park_airports.txt.
#include "airport_data/airport_folders.h"
#include "core/folders.h"
#include "sim_link/user_aircraft.h"
#include "support/test_folders.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic/support/parking_test_support.h"

#include <gtest/gtest.h>

namespace {

// Each test writes the list file, makes one airport the first of g_parkAirports, saves and
// compares the whole file. One comparison thus covers the line order, the CRLF endings and the
// lines that had to go or stay.
class ReservedStandSaveTest : public test::FolderTest {
protected:
    void SetUp() override { std::filesystem::create_directories(g_airportsFolder); }
    static void first(const std::string& icao, const std::string& stand) {
        g_parkAirports = {ParkAirport{icao, stand}};
    }
};

TEST_F(ReservedStandSaveTest, ReplacesTheAirportsLineAndSortsTheFile) {
    // EDDM,A1 becomes EDDM,B22 in place of a second EDDM line. LSZH moves from the top to the end,
    // and the lines of the other airports keep their text.
    test::writeFile(g_myParkAirportsPath, "LSZH\r\nEHAM,G3\r\nEDDM,A1\r\nKLAX\r\n");
    first("EDDM", "B22");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDM,B22\r\nEHAM,G3\r\nKLAX\r\nLSZH\r\n");
}

// The read takes an airport's first usable line and skips its later ones;
// sorted, a later line could come first and take the place of the saved
// stand (or of another airport's stand), so the later ones go.
TEST_F(ReservedStandSaveTest, LaterLinesOfAnAirportCannotTakeItsPlaceOnceSorted) {
    // EHAM,G3 gives way to EHAM,D7, and the bare EHAM and EGLL,A1 go as later lines. EHAM,A,B has
    // one comma too many, so it counts as no usable line and stays. It sorts before EHAM,D7, which
    // does no harm because the read skips it as wrong syntax.
    test::writeFile(g_myParkAirportsPath, "EHAM,G3\r\nEGLL,B2\r\nLSZH\r\nEGLL,A1\r\nEHAM\r\nEHAM,A,B\r\n");
    first("EHAM", "D7");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EGLL,B2\r\nEHAM,A,B\r\nEHAM,D7\r\nLSZH\r\n");
}

TEST_F(ReservedStandSaveTest, EmptyStandKeepsTheComma) {
    // The file ends its line with a bare LF and the saved one has CRLF, so the save writes its own
    // line endings.
    test::writeFile(g_myParkAirportsPath, "EDDM,A1\n");
    first("EDDM", "");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDM,\r\n");
}

TEST_F(ReservedStandSaveTest, UnlistedAirportIsAppended) {
    // The new line takes part in the sorting too: EDDF ends up before LSZH although it was added
    // after it.
    test::writeFile(g_myParkAirportsPath, "LSZH\r\n");
    first("EDDF", "V155");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDF,V155\r\nLSZH\r\n");
}

TEST_F(ReservedStandSaveTest, MissingFileIsCreated) {
    // With no line to replace and no stand, the new line is the bare airport code. The trailing
    // comma of the test above appears only where the airport was already listed.
    first("EDDF", "");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDF\r\n");
}

} // namespace

namespace {

class ParkAirportsReadTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        std::filesystem::create_directories(g_airportsFolder);
    }
    // The re-read test sets both globals, so they are put back before the base class clears up;
    // otherwise the next test would start with a reserved stand.
    void TearDown() override {
        g_userPositionValid.store(0);
        g_reservedStand.clear();
        ParkingTest::TearDown();
    }
    // Writes the list as "ICAO,stand " pairs, so one comparison checks the order and both fields.
    // An airport without a stand shows as "EDDF, ".
    static std::string listed() {
        std::string text;
        for (const ParkAirport& airport : g_parkAirports)
            text += airport.icao + "," + airport.reservedStand + " ";
        return text;
    }
};

TEST_F(ParkAirportsReadTest, LinesOfTheFileAndTheAddOnFolderMakeTheList) {
    // The empty line is passed over, EHAM,D4 is a second EHAM line and EHLE,A,B has two commas.
    // EHLE is therefore not listed by the file and comes in last, from the add-on folder. ZZZZ.xml
    // adds nothing, hence the count of 1 in the log.
    test::writeFile(g_myParkAirportsPath, "EHAM,G3\r\n\r\nEDDF\nEHAM,D4\nEHLE,A,B\nKJFK\n");
    test::writeFile(gf_myThirdpartyFolder() / "EHLE.xml", "");
    test::writeFile(gf_myThirdpartyFolder() / "ZZZZ.xml", "");
    EXPECT_TRUE(gf_readParkAirports());
    EXPECT_EQ(listed(), "EHAM,G3 EDDF, KJFK, EHLE, ");
    EXPECT_TRUE(test::logText().find("EHAM double, skipped") != std::string::npos);
    EXPECT_TRUE(test::logText().find("EHLE,A,B wrong syntax, skipped") != std::string::npos);
    EXPECT_TRUE(test::logText().find("1 park airport added from my_thirdparty folder") != std::string::npos);

    // One unknown airport is enough to make the read return false, even with a good line before
    // it.
    test::writeFile(g_myParkAirportsPath, "EHAM\r\nXXXX\r\n");
    EXPECT_FALSE(gf_readParkAirports());
    EXPECT_TRUE(test::logText().find("airport XXXX is unknown") != std::string::npos);
}

// A list that is there but cannot be read says so, as a missing one does,
// and still leaves the add-on folder's airports.
TEST_F(ParkAirportsReadTest, AListThatCannotBeReadIsNotFound) {
    // A folder under the file's name makes a path that exists but cannot be read as a list.
    std::filesystem::create_directories(g_myParkAirportsPath);
    test::writeFile(gf_myThirdpartyFolder() / "EHLE.xml", "");
    EXPECT_TRUE(gf_readParkAirports());
    EXPECT_EQ(listed(), "EHLE, ");
    EXPECT_NE(test::logText().find(g_myParkAirportsPath.string() + " not found"), std::string::npos);
}

TEST_F(ParkAirportsReadTest, AReservedStandChangedInTheFileTakesEffectOnReRead) {
    addStand("G3", 0.0, 0.0, 30.0);
    addStand("G7", 300.0, 0.0, 30.0);
    finishStands();
    g_reservedStand = "G3";
    // The stand is blocked by hand to match the reservation of G3, so the re-read has a block to
    // lift as well as one to set.
    stand("G3").blocked = 1;
    g_userPositionValid.store(1);
    test::writeFile(g_myParkAirportsPath, "EHAM,G7\r\n");

    std::string message;
    ASSERT_TRUE(gf_reReadParkAirports(true, message));
    EXPECT_EQ(message, "reserved stand changed from \"G3\" to \"G7\"");
    EXPECT_EQ(g_reservedStand, "G7");
    EXPECT_EQ(stand("G3").blocked, 0);
    EXPECT_EQ(stand("G7").blocked, 1);

    // Unchanged, or not to be applied: all is well.
    message.clear();
    ASSERT_TRUE(gf_reReadParkAirports(true, message));
    EXPECT_EQ(message, "park airports and stands are okay");
    // The file now differs from the reservation again, but the first argument is false: the
    // difference is neither applied nor reported, and G7 stays reserved.
    test::writeFile(g_myParkAirportsPath, "EHAM,G3\r\n");
    message.clear();
    ASSERT_TRUE(gf_reReadParkAirports(false, message));
    EXPECT_EQ(message, "park airports and stands are okay");
    EXPECT_EQ(g_reservedStand, "G7");
}

} // namespace

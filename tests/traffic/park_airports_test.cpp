// The reserved stand of the first park airport written into
// my_park_airports.txt.
#include "core/folders.h"
#include "support/test_folders.h"
#include "traffic/park_airports.h"

#include <gtest/gtest.h>

namespace {

class ReservedStandSaveTest : public test::FolderTest {
protected:
    void SetUp() override { std::filesystem::create_directories(g_airportsFolder); }
    static void first(const std::string& icao, const std::string& stand) {
        g_parkAirports = {ParkAirport{icao, stand}};
    }
};

TEST_F(ReservedStandSaveTest, ReplacesTheAirportsLineAndSortsTheFile) {
    test::writeFile(g_myParkAirportsPath, "LSZH\r\nEHAM,G3\r\nEDDM,A1\r\nKLAX\r\n");
    first("EDDM", "B22");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDM,B22\r\nEHAM,G3\r\nKLAX\r\nLSZH\r\n");
}

TEST_F(ReservedStandSaveTest, EmptyStandKeepsTheComma) {
    test::writeFile(g_myParkAirportsPath, "EDDM,A1\n");
    first("EDDM", "");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDM,\r\n");
}

TEST_F(ReservedStandSaveTest, UnlistedAirportIsAppended) {
    test::writeFile(g_myParkAirportsPath, "LSZH\r\n");
    first("EDDF", "V155");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDF,V155\r\nLSZH\r\n");
}

TEST_F(ReservedStandSaveTest, MissingFileIsCreated) {
    first("EDDF", "");
    gf_saveReservedStand();
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDF\r\n");
}

} // namespace

// The choice of the park airport: on the ground the airport the user stands
// at, in the air the first park airport in sight; keeping or leaving it.
#include "airport_data/airport_folders.h"
#include "airport_data/park_airport_load.h"
#include "core/airports.h"
#include "core/folders.h"
#include "core/geodesy.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "platform/ui/ui.h"
#include "sim_link/user_aircraft.h"
#include "support/headless_window.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/support/parking_test_support.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

class ParkAirportChoiceTest : public test::ParkingTest {
protected:
    void SetUp() override {
        ParkingTest::SetUp();
        // Starts with no park airport chosen, which the tests recognise by an empty icao.
        gf_setParkAirportPlace(ParkAirportPlace{});
        // The limits behind the cases below: an airport counts as in sight within 20 nm, with the
        // user no higher than 3000 ft above ground.
        AIRPORT_RANGE.store(20);
        AIRPORT_HEIGHT.store(3000);
        DESTINATION.store("");
        MSFS_2020.store(false);
    }
    // These globals outlive the test, so they are put back before the base class cleans up.
    void TearDown() override {
        g_userState.store(UserState{});
        g_userOnGround.store(0);
        g_standsToBeLoaded = 0;
        ParkingTest::TearDown();
    }
    // The user aircraft nm north of the reference point, ft above ground.
    static void userAt(double northNm, double aboveGround, bool onGround = false) {
        // A fresh state replaces the whole of the old one. The flag for being on the ground is
        // stored apart from it and decides which way the airport is chosen.
        UserState state;
        state.latitude = test::g_parkLat + northNm / 60.0;
        state.longitude = test::g_parkLon;
        state.altitudeAboveGround = aboveGround;
        g_userState.store(state);
        g_userOnGround.store(onGround ? 1 : 0);
    }
    // An airport nm north of the reference point.
    static Airport airportNorth(const std::string& code, double northNm) {
        return Airport{code, "", test::g_parkLat + northNm / 60.0, test::g_parkLon, 0.0};
    }
    static ParkAirport parkAirport(const std::string& code, double northNm) {
        return ParkAirport{code, "", test::g_parkLat + northNm / 60.0, test::g_parkLon, 0.0};
    }
    // Leaves a blank after every code, the last one too, which is why the expected texts end in a
    // blank.
    static std::string order() {
        std::string codes;
        for (const ParkAirport& airport : g_parkAirports)
            codes += airport.icao + " ";
        return codes;
    }
};

TEST_F(ParkAirportChoiceTest, TheClosestAirportOrItsNeighbourWithTheNearerStand) {
    // Met in list order at 2, 1 and 1.5 nm: 1 nm is closest, 2 nm (the best
    // before it) its neighbour; 1.5 nm is never looked at.
    g_airports = {airportNorth("AAAA", 2.0), airportNorth("BBBB", 1.0), airportNorth("CCCC", 1.5),
                  airportNorth("FARR", 6.0)};
    const LatLon user{test::g_parkLat, test::g_parkLon};
    // No airport has a stand file yet, so distance alone decides.
    auto found = gf_closestAirportNear(user);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "BBBB");
    EXPECT_NE(test::logText().find("Airport BBBB is closest, neighbour is AAAA"), std::string::npos);

    // The neighbour has a stand right under the user; the closest airport has
    // no file.
    test::writeFile("airports/my_simaddon2024/AAAA.xml",
                    fmt::format("<?xml version=\"1.0\"?>\n<parameters>\n</parameters>\n<parkpositions>\n"
                                "<parkpos id=\"G7\" latitude=\"{}\" longitude=\"{}\" />\n</parkpositions>\n",
                                user.lat, user.lon));
    // The stand lies exactly at the user's position, so its distance of 0 m beats the closer
    // airport, which has no stand to offer.
    found = gf_closestAirportNear(user);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "AAAA");
    EXPECT_NE(test::logText().find(
                  "Airport BBBB is closest, but stand G7 at neighbouring airport AAAA is closest at 0 "
                  "meters ..."),
              std::string::npos);

    // An airport 6 nm away is beyond the search, so being the only one in the list does not help
    // it.
    g_airports = {airportNorth("FARR", 6.0)};
    EXPECT_FALSE(gf_closestAirportNear(user));
}

TEST_F(ParkAirportChoiceTest, OnTheGroundWithoutAnAirportFileNothingIsChosen) {
    g_parkAirports = {parkAirport("EHAM", 0.0)};
    userAt(0.0, 0.0, true);
    // The airport is recognised, but without a file there are no stands to load, so the place
    // stays empty and the log says why.
    gf_updateParkAirport(false);
    EXPECT_TRUE(gf_parkAirportPlace().icao.empty());
    EXPECT_NE(test::logText().find("User aircraft on the ground at EHAM, no airport file found"),
              std::string::npos);

    // 30 nm from the reference point is too far for the airport to count as the one the user
    // stands at, which gives a different log line.
    userAt(30.0, 0.0, true);
    gf_updateParkAirport(false);
    EXPECT_TRUE(gf_parkAirportPlace().icao.empty());
    EXPECT_NE(test::logText().find("User aircraft on the ground, no airport in sight"), std::string::npos);
}

TEST_F(ParkAirportChoiceTest, InTheAirTheFirstParkAirportInSightAndLowEnoughIsChosen) {
    // Listed with the farther one first: from 12 nm north EHLE is 28 nm away and EHAM 12 nm, so
    // sorting by distance has to swap them.
    g_parkAirports = {parkAirport("EHLE", 40.0), parkAirport("EHAM", 0.0)};
    userAt(12.0, 5000.0);
    gf_updateParkAirport(false);
    EXPECT_TRUE(gf_parkAirportPlace().icao.empty()); // too high
    // The list is sorted even though the height rules out a choice.
    EXPECT_EQ(order(), "EHAM EHLE ");

    // 12.5 nm and 2500 ft lie within both limits, so now the first of the sorted list is taken.
    userAt(12.5, 2500.0);
    gf_updateParkAirport(false);
    EXPECT_EQ(gf_parkAirportPlace().icao, "EHAM");
    EXPECT_EQ(gf_parkAirportPlace().iata, "AMS");
    EXPECT_NE(test::logText().find("EHAM in sight at 12.5 nm"), std::string::npos);
    // Choosing only asks for the stands: the load itself is left to a later step, while the
    // parking is marked busy and the traffic client begins to collect ids.
    EXPECT_EQ(g_standsToBeLoaded, 1);
    EXPECT_TRUE(g_rtTrafficClient.collectingIds.load());
    EXPECT_EQ(g_parkingBusy.load(), 1);
}

TEST_F(ParkAirportChoiceTest, ADestinationKeepsTheParkAirportsInTheirOrder) {
    DESTINATION.store("EHLE");
    // EHAM is 1 nm away and EHLE 39 nm, so sorting by distance would put EHAM first.
    g_parkAirports = {parkAirport("EHLE", 40.0), parkAirport("EHAM", 0.0)};
    userAt(1.0, 20000.0);
    gf_updateParkAirport(false);
    EXPECT_EQ(order(), "EHLE EHAM ");
    // The distances are still worked out anew, although the order is left alone.
    EXPECT_NEAR(g_parkAirports.front().distanceNm, 39.0, 0.01);
}

// A list read anew (the next run's start after a restart, or the Re-read
// button) holds the file's order and no distances yet: the next check sorts
// it even when the user has not moved since the last one.
TEST_F(ParkAirportChoiceTest, AListReadAnewIsSortedAgainWhileTheUserStaysPut) {
    test::writeFile(g_myParkAirportsPath, "EHLE\r\nEHAM\r\n");
    // The lambdas below capture nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        void (*readAnew)();
    } cases[] = {
        {"restart",
         [] {
             gf_resetTraffic();
             gf_readParkAirports();
         }},
        {"re-read",
         [] {
             std::string message;
             gf_reReadParkAirports(false, message);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the list back in the order of the file for this case, since the one before left it
        // sorted.
        ASSERT_TRUE(gf_readParkAirports());
        userAt(12.0, 5000.0); // too high to choose one
        gf_updateParkAirport(false);
        ASSERT_EQ(order(), "EHAM EHLE ");
        c.readAnew();
        // Shows that reading really brought back the order of the file; otherwise the last check
        // would pass without any sorting.
        ASSERT_EQ(order(), "EHLE EHAM ");
        // The user is still where the last check found them, so movement cannot be what causes
        // this sort.
        gf_updateParkAirport(false);
        EXPECT_EQ(order(), "EHAM EHLE ");
    }
}

struct KeepCase {
    const char* name;
    double userNorthNm;
    double aboveGround;
    double otherNorthNm; // the other park airport
    bool kept;
    // Looked for in the log when the airport is left; a case that keeps it does not use it.
    const char* logLine;
};

TEST_F(ParkAirportChoiceTest, TheParkAirportIsLeftOutOfSightOrForANearerOne) {
    // The limits are 20 nm and 3000 ft. In the last case the user is 10.5 nm from EHAM, well
    // inside them, but 16 - 10.5 = 5.5 nm from EHLE, so the nearer one takes over. In the others
    // EHLE is at least 35 nm away and plays no part.
    const KeepCase cases[] = {
        {"in range and low", 10.0, 2000.0, 60.0, true, ""},
        {"out of range", 25.0, 2000.0, 60.0, false,
         "EHAM (AMS) is out of sight (25.0 nm), parked aircraft will be removed"},
        {"too high", 10.0, 4000.0, 60.0, false, "EHAM (AMS) is out of sight (10.0 nm)"},
        {"another one nearer", 10.5, 2000.0, 16.0, false,
         "EHLE is in sight (5.5 nm), parked aircraft at EHAM (AMS) will be removed first"},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        gf_setParkAirport("EHAM");
        // A single stand is enough to show whether leaving clears the stands.
        addStand("A1", 0.0, 0.0, 40.0);
        g_parkAirports = {parkAirport("EHAM", 0.0), parkAirport("EHLE", c.otherNorthNm)};
        userAt(c.userNorthNm, c.aboveGround);
        gf_updateParkAirport(false);
        EXPECT_EQ(gf_parkAirportPlace().icao.empty(), !c.kept);
        // The stands go together with the airport: both are kept or both are gone.
        EXPECT_EQ(g_stands.empty(), !c.kept);
        if (!c.kept) {
            EXPECT_NE(test::logText().find(c.logLine), std::string::npos) << test::logText();
        }
        // A case that kept the airport still has its stand, so both are cleared by hand before the
        // next one.
        gf_clearStands();
        gf_setParkAirportPlace(ParkAirportPlace{});
    }
}

} // namespace

namespace {

// The park airport's stand file and what leaving it saves.
class ParkAirportLoadTest : public ParkAirportChoiceTest {
protected:
    void SetUp() override {
        ParkAirportChoiceTest::SetUp();
        // Has to follow the base SetUp, which clears the park airport.
        gf_setParkAirport("EHAM");
        writeAirportFile("airports/my_simaddon2024/EHAM.xml", "simaddon");
    }
    void TearDown() override {
        // Reset here because the base fixture does not touch it in its own TearDown.
        g_userPositionValid.store(0);
        ParkAirportChoiceTest::TearDown();
    }
    // EHAM's stand file with the stands G3 and G7, naming the publisher.
    static void writeAirportFile(const std::string& path, const std::string& publisher) {
        // G3 lies at the reference point and G7 300 m north of it, far enough apart for the user
        // to stand at one without being near the other.
        test::writeFile(path,
                        fmt::format("<?xml version=\"1.0\"?>\n<meta>\n"
                                    "\t<info name=\"author\" value=\"ORVL\" />\n"
                                    "\t<info name=\"version\" value=\"10.7.1\" />\n"
                                    "\t<info name=\"date\" value=\"Dec 14, 2026\" />\n</meta>\n"
                                    "<parameters>\n\t<parameter name=\"altitude\" value=\"-11\" />\n"
                                    "\t<parameter name=\"publisher\" value=\"{}\" />\n"
                                    "</parameters>\n<parkpositions>\n"
                                    "<parkpos id=\"G3\" latitude=\"{}\" longitude=\"{}\" radius=\"30\" />\n"
                                    "<parkpos id=\"G7\" latitude=\"{}\" longitude=\"{}\" radius=\"30\" />\n"
                                    "</parkpositions>\n",
                                    publisher, test::g_parkLat, test::g_parkLon,
                                    test::g_parkLat + test::latNorth(300.0), test::g_parkLon));
    }
};

TEST_F(ParkAirportLoadTest, TheFirstParkAirportsReservedStandCountsWhenTheFileHasIt) {
    struct Case {
        const char* reserved;
        const char* expected;
    };
    // The stand must exist in the file just loaded: G7 does and is taken, Z9 does not and leaves
    // no reserved stand.
    for (const Case c : {Case{"G7", "G7"}, Case{"Z9", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.reserved);
        g_parkAirports = {ParkAirport{"EHAM", c.reserved, test::g_parkLat, test::g_parkLon}};
        // An empty text means the load succeeded; otherwise it is the message that tells what went
        // wrong.
        EXPECT_EQ(gf_loadParkAirportStands(), "");
        EXPECT_EQ(g_stands.size(), 2u);
        EXPECT_EQ(g_reservedStand, c.expected);
    }
    gf_setParkAirport("EHLE");
    EXPECT_EQ(gf_loadParkAirportStands(), "EHLE not found");
    // The failed load also clears the stands of the airport before it, so they cannot be taken for
    // those of EHLE.
    EXPECT_TRUE(g_stands.empty());
}

TEST_F(ParkAirportLoadTest, TheStandUnderTheUserBecomesTheReservedStand) {
    std::filesystem::create_directories(g_airportsFolder);
    UserState user;
    // 300 m north of the reference point is where the file has G7.
    user.latitude = test::g_parkLat + test::latNorth(300.0);
    user.longitude = test::g_parkLon;
    g_userState.store(user);
    g_userOnGround.store(1);
    g_userPositionValid.store(1);

    // Listed further down: moved up, not listed twice.
    g_parkAirports = {ParkAirport{"EHLE", "", 0.0, 0.0},
                      ParkAirport{"EHAM", "G3", test::g_parkLat, test::g_parkLon}};
    EXPECT_EQ(gf_loadParkAirportStands(), "");
    ASSERT_EQ(g_parkAirports.size(), 2u);
    EXPECT_EQ(g_parkAirports.front().icao, "EHAM");
    EXPECT_EQ(g_parkAirports.front().reservedStand, "G7");
    EXPECT_EQ(g_reservedStand, "G7");
    // The change is written to the user's list as well, so it is still there when the list is read
    // again.
    EXPECT_NE(test::readFile(g_myParkAirportsPath).find("EHAM,G7"), std::string::npos);

    // Not listed at all: put first.
    g_parkAirports = {ParkAirport{"EHLE", "", 0.0, 0.0}};
    EXPECT_EQ(gf_loadParkAirportStands(), "");
    ASSERT_EQ(g_parkAirports.size(), 2u);
    EXPECT_EQ(g_parkAirports.front().reservedStand, "G7");
}

TEST_F(ParkAirportLoadTest, LeavingSavesWhatWasLearnedThere) {
    g_parkAirports = {ParkAirport{"EHAM", "", test::g_parkLat, test::g_parkLon}};
    ASSERT_EQ(gf_loadParkAirportStands(), "");
    ASSERT_TRUE(g_parkAirportLoaded.load());
    StandOption& learned = addOption(stand("G3"), "KLM", "B738", "PH-BXA", "KLM1234", "", 1, "20,21");
    // Marks the option as learned, and only such options go into the learned file.
    learned.open = 1;
    addOption(stand("G7"), "DLH", "A320", "", "DLH1", "", 1, "20"); // from the file, not learned
    // The count that the log line repeats when the file is saved; leaving sets it back to 0.
    g_standUpdates = 2;

    gf_leaveParkAirport();
    EXPECT_TRUE(g_stands.empty());
    EXPECT_TRUE(gf_parkAirportPlace().icao.empty());
    EXPECT_EQ(g_standUpdates, 0u);
    // The learned file lies in a folder named after the publisher given in the stand file, under
    // the airport's own code.
    const std::filesystem::path saved = gf_learnedFolder() / "simaddon" / "EHAM.xml";
    ASSERT_TRUE(std::filesystem::exists(saved)) << test::logText();
    const std::string text = test::readFile(saved);
    EXPECT_NE(text.find("KLM1234"), std::string::npos);
    EXPECT_EQ(text.find("DLH1"), std::string::npos);
    // G7 has no learned option, so the stand itself is left out and not just its option.
    EXPECT_EQ(text.find("G7"), std::string::npos);
    EXPECT_NE(test::logText().find("\"" + saved.string() + "\" saved with 2 updates"), std::string::npos);
}

// A file's publisher need not match the folder it lies in (users put files
// there by hand): what leaving saves must still be what the next load of
// that file reads.
TEST_F(ParkAirportLoadTest, WhatLeavingSavesIsReadByTheNextLoadWhateverThePublisher) {
    const struct {
        const char* folder;
        const char* publisher;
    } cases[] = {{"airports/my_simaddon2024", "simaddon"},
                 {"airports/my_simaddon2024", "FlyTampa"},
                 {"airports/my_thirdparty2024", "stock"},
                 {"airports/my_thirdparty2024", "simaddon"},
                 {"airports/my_thirdparty2024", "FlyTampa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.folder, c.publisher));
        // Removes the stand file of the case before, so that the load finds the one written for
        // this case.
        std::filesystem::remove_all(g_airportsFolder);
        writeAirportFile(std::string(c.folder) + "/EHAM.xml", c.publisher);
        gf_setParkAirport("EHAM");
        ASSERT_EQ(gf_loadParkAirportStands(), "");
        addOption(stand("G3"), "KLM", "B738", "PH-BXA", "KLM1234", "", 1, "20,21").open = 1;
        g_standUpdates = 1;
        gf_leaveParkAirport();

        // Leaving cleared the park airport, so it has to be set again before it can be loaded.
        gf_setParkAirport("EHAM");
        ASSERT_EQ(gf_loadParkAirportStands(), "");
        // Exactly one option: the saved one was found, and it was not added twice.
        ASSERT_EQ(stand("G3").options.size(), 1u);
        EXPECT_EQ(stand("G3").options.front().callsign, "KLM1234");
        // Leaves no stands behind for the next case. The update count is already 0, so no new
        // updates are at stake.
        gf_leaveParkAirport();
    }
}

struct SaveResultCase {
    const char* name;
    // Whether the path of the learned file is free to be written.
    bool writable;
    const char* logged;
};

// What became of the learned file is logged even while an error holds the
// message line, which then neither shows nor logs information.
TEST_F(ParkAirportLoadTest, TheSavesResultIsLoggedWhileAnErrorIsShown) {
    const std::filesystem::path saved = gf_learnedFolder() / "simaddon" / "EHAM.xml";
    const SaveResultCase cases[] = {
        {"saved", true, "saved with 1 update "},
        {"not saved", false, "did not succeed"},
    };
    for (const SaveResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the case before left at this path, be it a file or a directory.
        std::filesystem::remove_all(saved);
        // A directory with an entry in it, lying at the very path of the file, makes the save
        // fail.
        if (!c.writable)
            std::filesystem::create_directories(saved / "in_the_way");
        gf_setParkAirport("EHAM");
        g_parkAirports = {ParkAirport{"EHAM", "", test::g_parkLat, test::g_parkLon}};
        ASSERT_EQ(gf_loadParkAirportStands(), "");
        addOption(stand("G3"), "KLM", "B738", "PH-BXA", "KLM1234", "", 1, "20").open = 1;
        g_standUpdates = 1;
        // The error must be up before the airport is left, so that the result of the save meets an
        // occupied message line.
        gf_showError("1001: RT error");
        gf_leaveParkAirport();
        // Cleared so that the next case can load its airport with a free message line.
        gf_clearError();
        EXPECT_NE(test::logText().find("\"" + saved.string() + "\" " + c.logged), std::string::npos)
            << test::logText();
    }
}

// A park airport whose file cannot be loaded leaves the LEARN_SOFT box usable,
// even after an airport whose good stand list had disabled it.
TEST_F(ParkAirportLoadTest, AFailedLoadEnablesSoftLearningAgain) {
    // The box has to exist in a window before it can be enabled or asked for its state; a headless
    // one is enough.
    ui::WindowHandlers handlers;
    handlers.create = [] { gf_createCheckBox(LEARN_SOFT, 10); };
    ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
    test::writeFile("airports/my_simaddon2024/EHLE.xml", "<parameters>broken");
    // Two ways to fail: EHLE has a file that is not well formed, EDDF has none.
    for (const char* icao : {"EHLE", "EDDF"}) {
        SCOPED_TRACE(icao);
        // The state a good stand list leaves behind, so the failed load has something to undo.
        gf_enableControl(LEARN_SOFT, false);
        g_softLearningAllowed = 0;
        g_airports.push_back({icao, "", test::g_parkLat, test::g_parkLon, 0.0});
        ASSERT_TRUE(gf_setParkAirport(icao));
        EXPECT_NE(gf_loadParkAirportStands(), "");
        EXPECT_TRUE(ui::isEnabled(LEARN_SOFT.controlId));
        EXPECT_EQ(g_softLearningAllowed, 1);
    }
    // Done at the end of the test because the window belongs to it and not to the fixture.
    ui::destroyMainWindow();
}

struct SoftRuleCase {
    const char* name;
    int qualityReal; // -1: no factor in the file
    int stands;
    // The user's own setting of LEARN_SOFT when the airport is loaded.
    bool learnSoftBefore;
    bool allowed; // soft learning stays allowed and its box usable
};

// A stand list good enough (real quality at least 45 and at least 20 stands)
// teaches more than soft learning would: LEARN_SOFT goes off for this airport
// and its box is disabled; below either bound it stays as it was and usable.
TEST_F(ParkAirportLoadTest, SoftLearningOnlyWhereTheStandListKnowsLittle) {
    ui::WindowHandlers handlers;
    handlers.create = [] { gf_createCheckBox(LEARN_SOFT, 10); };
    ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
    // 45 and 20 are just enough together, and falling one short on either side is already too
    // little. 30 stands without a quality factor do not count as good enough either.
    const SoftRuleCase cases[] = {
        {"good enough", 45, 20, true, false},
        {"good enough, soft learning already off", 80, 25, false, false},
        {"quality 44", 44, 20, true, true},
        {"19 stands", 45, 19, true, true},
        {"no quality factor", -1, 30, true, true},
    };
    for (const SoftRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in a row, 100 m apart, with names that differ.
        std::string parkpositions;
        for (int i = 0; i < c.stands; ++i)
            parkpositions +=
                fmt::format("<parkpos id=\"P{}\" latitude=\"{}\" longitude=\"{}\" radius=\"30\" />\n", i,
                            test::g_parkLat + test::latNorth(100.0 * i), test::g_parkLon);
        test::writeFile(
            "airports/my_simaddon2024/EHAM.xml",
            fmt::format("<?xml version=\"1.0\"?>\n<meta>\n"
                        "\t<info name=\"author\" value=\"ORVL\" />\n"
                        "\t<info name=\"version\" value=\"10.7.1\" />\n"
                        "\t<info name=\"date\" value=\"Dec 14, 2026\" />\n</meta>\n"
                        "<parameters>\n\t<parameter name=\"altitude\" value=\"-11\" />\n"
                        "\t<parameter name=\"publisher\" value=\"simaddon\" />\n{}"
                        "</parameters>\n<parkpositions>\n{}</parkpositions>\n",
                        c.qualityReal < 0
                            ? std::string()
                            : fmt::format("\t<parameter name=\"Qf_real\" value=\"{}\" />\n", c.qualityReal),
                        parkpositions));
        LEARN_SOFT.store(c.learnSoftBefore);
        // The box is brought in line with the setting first, so that a change seen later comes
        // from the load.
        gf_showCheckBox(LEARN_SOFT);
        gf_enableControl(LEARN_SOFT, true);
        g_parkingChanged.store(false);
        // Starts from the opposite of what is expected, so the load has to set the value itself
        // and cannot pass by leaving it.
        g_softLearningAllowed = c.allowed ? 0 : 1;
        gf_setParkAirport("EHAM");
        g_parkAirports = {ParkAirport{"EHAM", "", test::g_parkLat, test::g_parkLon}};
        ASSERT_EQ(gf_loadParkAirportStands(), "");
        ASSERT_EQ(g_stands.size(), static_cast<std::size_t>(c.stands));
        EXPECT_EQ(g_softLearningAllowed, c.allowed ? 1 : 0);
        EXPECT_EQ(ui::isEnabled(LEARN_SOFT.controlId), c.allowed);
        // Where soft learning is allowed the setting stays as the user had it; where it is not, it
        // is off whatever it was.
        EXPECT_EQ(LEARN_SOFT.get(), c.allowed && c.learnSoftBefore);
        EXPECT_EQ(ui::isChecked(LEARN_SOFT.controlId), c.allowed && c.learnSoftBefore);
        // Switched off for this airport: the learned file will say so.
        EXPECT_EQ(g_parkingChanged.load(), !c.allowed && c.learnSoftBefore);
        gf_clearStands();
    }
    ui::destroyMainWindow();
}

TEST_F(ParkAirportLoadTest, APublisherThatIsNoFolderNameSavesNothing) {
    g_parkAirports = {ParkAirport{"EHAM", "", test::g_parkLat, test::g_parkLon}};
    ASSERT_EQ(gf_loadParkAirportStands(), "");
    // Set after the load, in place of the publisher from the file. Joined to the learned folder it
    // would lead two levels up, out of the airports folder.
    g_apfSummary.publisher = "../../outside";
    addOption(stand("G3"), "KLM", "B738", "", "KLM1", "", 1, "20").open = 1;
    // With a learned option and a counted update there is something to save, so it is the
    // publisher's name that stops it.
    g_standUpdates = 1;
    gf_leaveParkAirport();
    EXPECT_FALSE(std::filesystem::exists(g_airportsFolder.parent_path() / "outside"));
    EXPECT_NE(test::logText().find("is no folder name, learned file not saved"), std::string::npos);
}

} // namespace

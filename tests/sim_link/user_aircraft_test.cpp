// The user aircraft: the once-per-second state and on-ground replies, the
// jump check, the simulator's clock, the title, the stand under the user
// aircraft, and the end of a flight reported to the traffic manager, which
// keeps the stand the user aircraft stands at as the reserved stand.
#include "support/link_test.h"

#include "airport_data/stands.h"
#include "core/folders.h"
#include "core/message_line.h"
#include "platform/ui/headless.h"
#include "shell/status_window.h"
#include "support/headless_window.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace linktest;

namespace {

TEST_F(LinkTest, OnGroundRepliesBeforeTheFirstUserStateOnlyTickTheMainLoop) {
    start();
    connect();
    gf_requestUserOnGround(); // answered at once, then every second
    dispatch();
    // The exchange also clears the flag, so the same check a second later proves that another
    // reply has come.
    EXPECT_EQ(g_newSimData.exchange(0), 1);
    run(1.0);
    EXPECT_EQ(g_newSimData.exchange(0), 1);
    EXPECT_EQ(g_userPositionValid.load(), 0);
    EXPECT_EQ(g_userOnGround.load(), 0);

    // The call returns the state known so far and only sends the request. The new state reaches
    // g_userStateCache with the dispatch below.
    const UserState previous = gf_requestUserPosition();
    EXPECT_EQ(previous.latitude, 0.0) << "the answer comes later";
    dispatch();
    const UserState state = g_userStateCache.load();
    EXPECT_DOUBLE_EQ(state.latitude, 47.4582);
    EXPECT_DOUBLE_EQ(state.longitude, 8.5555);
    EXPECT_EQ(g_userObjectId.load(), sim->world().userId);
    // The user state is now there, so the next periodic on-ground reply is the first that sets the
    // position valid and the on-ground flag.
    run(1.0);
    EXPECT_EQ(g_userPositionValid.load(), 1);
    EXPECT_EQ(g_userOnGround.load(), 1);
    EXPECT_EQ(g_newSimData.load(), 1);
}

// With "running" false both requests are still made and dispatched, but the scenario's coordinates
// do not show up: the cached state stays at the origin, and the on-ground replies must not turn
// that into a valid position.
TEST_F(LinkTest, UserStateBeforeTheFlightStartsStaysAtTheOrigin) {
    start(R"({ "running": false, "user": { "lat": 47.4582, "lon": 8.5555, "on_ground": true } })");
    connect();
    gf_requestUserOnGround();
    gf_requestUserPosition();
    dispatch();
    run(1.0);
    EXPECT_EQ(g_userPositionValid.load(), 0);
    EXPECT_TRUE(gf_isAtOrigin(g_userStateCache.load().latitude, g_userStateCache.load().longitude));
}

// A distance the user is moved north, in nautical miles, and whether a restart has to follow.
struct JumpCase {
    double nm;
    bool restart;
};

class JumpTest : public LinkTest, public ::testing::WithParamInterface<JumpCase> {};

// Two states are needed: the first gives the fix to measure from, the second is compared with it.
// A jump that is too long must both write the log line and request the exit.
TEST_P(JumpTest, ARestartFollowsAJumpOfMoreThanTenMiles) {
    start();
    connect();
    gf_requestUserPosition();
    dispatch(); // the first state: no check against the zero fix
    simconnect::UserChange change;
    change.latitude = 47.4582 + GetParam().nm / 60.0; // one minute of arc is one mile
    sim->moveUser(change);
    gf_requestUserPosition();
    dispatch();
    // Waits for the exit thread only where a restart is due. In the other cases it returns at
    // once, and the missing log line shows as well that no jump was seen.
    const auto exits = exitRequests(GetParam().restart ? 1 : 0);
    const bool teleport = test::logText().find("Teleport\r\n") != std::string::npos;
    EXPECT_EQ(teleport, GetParam().restart);
    ASSERT_EQ(exits.size(), GetParam().restart ? 1u : 0u);
    if (GetParam().restart) {
        EXPECT_EQ(exits[0].reason, ExitReason::restart);
        EXPECT_EQ(exits[0].delay, 45u);
    }
}

// The middle pair encloses the limit of ten miles: 9.99 miles are 0.1665 degrees of latitude and
// pass, 10.1 miles are 0.1683 degrees and restart.
INSTANTIATE_TEST_SUITE_P(Distances, JumpTest,
                         ::testing::Values(JumpCase{0.5, false}, JumpCase{9.99, false}, JumpCase{10.1, true},
                                           JumpCase{300.0, true}));

// The ground lies at -1400 ft and the user stands on it, so the altitude would be negative without
// the lower bound of zero.
TEST_F(LinkTest, AltitudeBelowSeaLevelIsStoredAsZero) {
    start(R"({ "ground_elevation_ft": -1400, "user": { "lat": 31.5, "lon": 35.4, "on_ground": true } })");
    connect();
    gf_requestUserPosition();
    dispatch();
    EXPECT_EQ(g_userStateCache.load().altitude, 0.0);
}

// The day counts from 1 within the year and the seconds from midnight. The last field is the
// expected result.
struct ZuluCase {
    std::int64_t year, day, seconds, unix;
};

class SimTimeTest : public ::testing::TestWithParam<ZuluCase> {};

TEST_P(SimTimeTest, ZuluFieldsGiveUnixSeconds) {
    const ZuluCase& c = GetParam();
    EXPECT_EQ(lf_simUnixTime(c.year, c.day, c.seconds), c.unix);
}

// Day 60 of 2024 is 29 February and 43200 s is noon, while day 60 of 2100 is already 1 March. The
// last case lies one day before the epoch and must come out negative, not clamped to zero.
INSTANTIATE_TEST_SUITE_P(Dates, SimTimeTest,
                         ::testing::Values(ZuluCase{1970, 1, 0, 0}, ZuluCase{2024, 60, 43200, 1709208000},
                                           ZuluCase{2026, 1, 0, 1767225600},
                                           ZuluCase{2000, 366, 86399, 978307199}, // leap century year
                                           ZuluCase{2100, 60, 0, 4107542400},     // 1 March: no leap day
                                           ZuluCase{1969, 365, 0, -86400}));

TEST_F(LinkTest, SimulatorClockIsKeptForProfessionalAccountsOnly) {
    start(
        R"({ "user": { "lat": 47.4582, "lon": 8.5555, "on_ground": true, "zulu": "2024-02-29T12:00:00Z" } })");
    connect();
    gf_requestUserPosition();
    dispatch();
    EXPECT_EQ(g_simTime.load(), 0);
    // The request is the same in both rounds, so the time is stored in the second one only because
    // of this flag. The expected value is that of the 2024 case above.
    g_rtProfessional.store(true);
    gf_requestUserPosition();
    dispatch();
    EXPECT_EQ(g_simTime.load(), 1709208000);
}

// The title is asked for twice: the first reply sets and logs it, the second brings the same text
// and must leave the log alone.
TEST_F(LinkTest, TitleIsCutTo48BytesAndLoggedOnceItChanges) {
    const std::string title(60, 'T');
    start(fmt::format(R"({{ "user": {{ "title": "{}" }} }})", title));
    connect();
    gf_requestUserAircraft();
    dispatch();
    gf_requestUserAircraft();
    dispatch();
    EXPECT_EQ(g_userTitle, std::string(48, 'T'));
    EXPECT_EQ(gf_statusText(&StatusWindowState::userAircraftTitle), std::string(48, 'T'));
    const std::string log = test::logText();
    const std::string line = "SimConnect: User aircraft title: " + std::string(48, 'T') + "\r\n";
    EXPECT_NE(log.find(line), std::string::npos);
    // The first and the last occurrence being at one place means the line was written once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "the same title again logs nothing";
}

TEST_F(LinkTest, TitleIsNeverCutInsideACharacter) {
    // The two bytes of the character are the 48th and 49th. A cut at 48 would keep half of it, so
    // the title ends before it, at 47 bytes.
    lf_onUserTitle(std::string(47, 'A') + "\xC3\xA9" + "BBB"); // é straddles byte 48
    EXPECT_EQ(g_userTitle, std::string(47, 'A'));
    // An empty title is only logged; the one known before stays in place.
    lf_onUserTitle("");
    EXPECT_NE(test::logText().find("! title of your ac is empty?"), std::string::npos);
    EXPECT_EQ(g_userTitle, std::string(47, 'A'));
}

// A reply holds only the bytes of its items: a 4-byte text makes a record of
// 44 bytes, the size of the record itself, and it is read, not refused.
TEST_F(LinkTest, ReplyWithOnlyFourDataBytesIsRead) {
    // The four bytes are the three characters and the terminating null. The record goes straight
    // to the handler, so neither a simulator nor a connection is needed.
    auto words = gf_dataReply(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, REQ_USER_TITLE, 1, "C17", 4);
    ASSERT_EQ(gf_as<SIMCONNECT_RECV>(words).dwSize, 44u);
    gf_dispatchRecord(words);
    EXPECT_EQ(g_userTitle, "C17");
    EXPECT_EQ(test::logText().find("too short"), std::string::npos);
}

// A headless window records which bands were invalidated.
class StandTest : public LinkTest {
protected:
    // The stand lies exactly at the scenario's user position and is in the list before
    // establishUser() brings the first user state. The window is open by then, so changes of the
    // display have a place to go.
    void SetUp() override {
        LinkTest::SetUp();
        ui::WindowHandlers handlers;
        handlers.paint = [](ui::Painter& painter) { gf_paintStatusWindow(painter); };
        ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
        start();
        connect();
        lf_appendStand("A12", {}, StandPosition{47.4582, 8.5555, 0.0}, 30.0, false, false, false);
        establishUser();
    }
    // The window and the stands are global and would otherwise still be there for the next test.
    void TearDown() override {
        ui::destroyMainWindow();
        gf_clearStands();
        LinkTest::TearDown();
    }
    // Moves the user along the meridian and delivers one user state. Invalidations recorded so far
    // are thrown away first, so a count taken afterwards belongs to this move alone.
    void moveTo(double latitude) {
        simconnect::UserChange change;
        change.latitude = latitude;
        sim->moveUser(change);
        ui::headless::takeInvalidated();
        gf_requestUserPosition();
        dispatch();
    }
    // Counts only rectangles equal to the status band, so repaints of other bands do not disturb
    // the result. Taking them empties the record, so a second call starts from zero.
    static std::size_t statusInvalidations() {
        std::size_t count = 0;
        for (const ui::Rect& rect : ui::headless::takeInvalidated())
            count += rect == gf_bandRect(StatusBand::status);
        return count;
    }
};

TEST_F(StandTest, StandUnderTheUserAircraftIsShownAndClearedOnce) {
    moveTo(47.4582);
    EXPECT_EQ(g_userStandName, "A12");
    EXPECT_EQ(gf_statusText(&StatusWindowState::userStand), "A12");
    moveTo(47.4700); // some 700 m north: no stand
    EXPECT_EQ(g_userStandName, "");
    EXPECT_EQ(gf_statusText(&StatusWindowState::userStand), "");
    EXPECT_EQ(statusInvalidations(), 1u);
    // Still away from the stand, so the name goes from empty to empty.
    moveTo(47.4710);
    EXPECT_EQ(statusInvalidations(), 0u) << "from none to none nothing is repainted";
}

// The link reports the end of a flight to the handler the shell sets, here
// as in the program the traffic manager's decision.
class ReservedStandTest : public LinkTest {
protected:
    // The file and the list in memory start with the same two airports, and LSZH already has B33
    // reserved. A test can thus tell a new reservation (A12) from an untouched one (B33) in both
    // places.
    void SetUp() override {
        LinkTest::SetUp();
        gf_setFlightEndHandler(gf_rememberStandAtFlightEnd);
        start();
        connect();
        lf_appendStand("A12", {}, StandPosition{47.4582, 8.5555, 0.0}, 30.0, false, false, false);
        establishUser();
        std::filesystem::create_directories(g_airportsFolder);
        test::writeFile(g_myParkAirportsPath, "LSZH,B33\r\nEDDM\r\n");
        g_parkAirports = {ParkAirport{"LSZH", "B33"}, ParkAirport{"EDDM", ""}};
        g_parkAirportName = "LSZH";
    }
    void TearDown() override {
        // Taken back so that a flight end in a later test does not reach the traffic manager.
        gf_setFlightEndHandler(nullptr);
        gf_clearStands();
        LinkTest::TearDown();
    }
    // Sets the speed the flight-end decision sees and keeps the position establishUser() brought
    // in, which is at the stand. The speed may also be one that counts as moving.
    void standStill(double groundSpeed) {
        UserState state = g_userStateCache.load();
        state.groundSpeed = groundSpeed;
        g_userState.store(state);
    }
};

// A speed of 2.0 still counts as standing. In the file the changed airport moves to the end, while
// in memory it stays at the front.
TEST_F(ReservedStandTest, FlightEndingAtAStandReservesIt) {
    standStill(2.0);
    lf_reportFlightEnd();
    EXPECT_EQ(g_parkAirports.front().reservedStand, "A12");
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "EDDM\r\nLSZH,A12\r\n");
}

// Just above the speed accepted in the test before, so the old reservation has to survive.
TEST_F(ReservedStandTest, MovingUserReservesNothing) {
    standStill(2.5);
    lf_reportFlightEnd();
    EXPECT_EQ(g_parkAirports.front().reservedStand, "B33");
}

// EDDM is the current airport but second in the list, so neither the list nor the file may change,
// although the user stands at A12.
TEST_F(ReservedStandTest, OnlyTheCurrentParkAirportFirstInTheList) {
    standStill(0.0);
    g_parkAirportName = "EDDM";
    lf_reportFlightEnd();
    EXPECT_EQ(g_parkAirports.front().reservedStand, "B33");
    EXPECT_EQ(test::readFile(g_myParkAirportsPath), "LSZH,B33\r\nEDDM\r\n");
}

// Here the report comes from the simulator's message about the loaded flight, not from a direct
// call. The empty change gives no new position, and the stand must be remembered while handling
// that message.
TEST_F(ReservedStandTest, NewFileLoadedRemembersTheStandFirst) {
    standStill(0.0);
    sim->loadFlight("EDDM.FLT", simconnect::UserChange{});
    dispatch();
    EXPECT_EQ(g_parkAirports.front().reservedStand, "A12");
}

} // namespace

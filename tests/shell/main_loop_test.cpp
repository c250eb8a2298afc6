/*
 * Drives the main loop's tick by hand and checks which of its timed steps ran. A test puts
 * g_seconds one short of the second it wants, marks new simulator data as arrived and ticks once,
 * so hours of schedule pass without waiting. The outcome is read from the program's globals:
 * request flags, queues, aircraft states, the message line and the log. Those globals outlive a
 * test, so the fixture sets them before and clears them after each one. Only the last test calls
 * mainLoop itself.
 */
#include "airport_data/park_airport_load.h"
#include "core/exit_request.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/settings.h"
#include "platform/ui/ui.h"
#include "shell/main_loop.h"
#include "shell/status_window.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/sim_ids.h"
#include "sim_link/user_aircraft.h"
#include "support/live_aircraft.h"
#include "support/shell_test.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

class MainLoopTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gf_reserveTrafficContainers();
        // Nothing goes to a simulator in these tests.
        g_simStopSending.store(1);
        // A tick with this at 0 takes the flight for paused and leaves the schedule standing, so
        // the tests start with it raised.
        g_flightRunning.store(1);
        // The test aircraft all sit at the user's position: the collision
        // avoidance would take them out before the steps under test.
        for (CheckBoxParameter* rule : {&COLLISION_USER_GND, &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND})
            rule->store(false);
    }
    // The traffic and the flags these tests raise are cleared before the base class ends its part;
    // a request left standing would be served by the first tick of the next test.
    void TearDown() override {
        gf_resetTraffic();
        clearLinkQueues();
        for (RequestFlag* flag :
             {&g_renewParkingRequest, &g_blockRequest, &g_navLightsRequest, &g_parkTrafficOnly})
            flag->store(0);
        g_parkAirportLoaded.store(false);
        g_rtTrafficClient.collectingIds.store(false);
        g_flightRunning.store(0);
        g_flightPaused.store(false);
        g_renewalPhase.store(0);
        g_readerError.store(0);
        ShellTest::TearDown();
    }
    // Both queues belong to the simulator link and are touched only under its mutex. The lock is
    // gone again when the function returns.
    static void clearLinkQueues() {
        std::lock_guard lock(g_simConnectMutex);
        g_clientEvents.clear();
        g_removeQueue.clear();
    }
    // One wake on which the per-second data has arrived; answers g_seconds.
    static std::uint32_t second() {
        // The mark has to be set again for each wake, because a tick without new data does not
        // advance the schedule. With g_seconds at 28 the call answers 29.
        g_newSimData.store(1);
        lf_tick();
        return g_seconds.load();
    }
    // The descriptor carries just the callsign; object id, state and phase are written over the
    // new aircraft afterwards, so a test can place it at any point of its life.
    static LiveAircraft& addLive(std::uint32_t hexId, const std::string& callsign, std::uint32_t objectId,
                                 std::uint32_t state, std::uint32_t phase) {
        AircraftDescriptor descriptor;
        descriptor.callsign = callsign;
        LiveAircraft& aircraft = test::addLive(hexId, descriptor, {}, 0.0);
        aircraft.objectId = objectId;
        aircraft.state = state;
        aircraft.phase = phase;
        return aircraft;
    }
    // Reads the flag under the live items' mutex, which the callers then need not hold.
    static bool mainLoopActive() {
        std::lock_guard lock(g_liveItemsMutex);
        return g_mainLoopActive;
    }
};

TEST_F(MainLoopTest, APauseIsLoggedOnceAndTheNextSecondResumes) {
    g_flightRunning.store(0);
    g_seconds.store(7);
    // Many wakes in one pause: a log line written on each of them would show up again in the
    // search below.
    for (int pass = 0; pass < 250; ++pass)
        lf_tick();
    const std::string paused = test::logText();
    const auto notRunning = paused.find("Flight not running");
    ASSERT_NE(notRunning, std::string::npos);
    // The search starts one character after the first hit, so finding nothing means the line
    // stands exactly once in the log.
    EXPECT_EQ(paused.find("Flight not running", notRunning + 1), std::string::npos);
    EXPECT_TRUE(g_flightPaused.load());
    EXPECT_FALSE(mainLoopActive());
    EXPECT_EQ(g_seconds.load(), 7u); // the schedule stands still

    g_flightRunning.store(1);
    // The count goes on from 7 to 8: the wakes of the pause neither added seconds nor left any to
    // catch up.
    EXPECT_EQ(second(), 8u);
    EXPECT_FALSE(g_flightPaused.load());
    EXPECT_TRUE(mainLoopActive());
    EXPECT_NE(test::logText().find("Flight resumed"), std::string::npos);
}

// The reader error would become an exit at second 30. The tick comes without new data, so the
// count stays at 29 and the error waits.
TEST_F(MainLoopTest, WithoutNewSimulatorDataTheScheduleWaits) {
    g_seconds.store(29);
    g_readerError.store(1);
    lf_tick();
    EXPECT_EQ(g_seconds.load(), 29u);
    EXPECT_FALSE(exitRequest());
}

TEST_F(MainLoopTest, TheThirtySecondStepTurnsAReaderErrorIntoAnExit) {
    g_readerError.store(1);
    // Starts two short, so that second 29 shows the error being left alone and second 30 shows it
    // being acted on.
    g_seconds.store(28);
    EXPECT_EQ(second(), 29u);
    EXPECT_FALSE(exitRequest());
    EXPECT_EQ(second(), 30u);
    EXPECT_EQ(error(), "1001: RT error");
    const auto request = exitRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reason, ExitReason::systemError);
    EXPECT_EQ(request->delay, 0u);
}

// The renewal comes every 20 minutes, which is 1200 seconds. At 60 s there are 19 minutes left and
// at 1140 s there is 1; at 1200 s the count starts again at 20 and not at 0, and 1260 s gives 19.
TEST_F(MainLoopTest, MinutesToTheNextRenewalCountDownEachMinute) {
    struct Case {
        std::uint32_t s;
        std::int32_t minutes;
    };
    for (const Case c : {Case{60, 19}, Case{120, 18}, Case{1140, 1}, Case{1200, 20}, Case{1260, 19}}) {
        // second() adds one before the step runs, so the count is put at s - 1.
        g_seconds.store(c.s - 1);
        second();
        EXPECT_EQ(g_statusWindow.minutesToRenewal.load(), c.minutes) << c.s;
    }
}

// The renewal is spread over three moments. Second 1200 raises the request with the phase still 0,
// second 1215 starts collecting ids and sets phase 1, and second 1230 clears the phase and the
// requests.
TEST_F(MainLoopTest, TheTwentyMinuteRenewalRunsInTwoFifteenSecondSteps) {
    g_parkAirportLoaded.store(true);
    INITIAL_LOAD_ONLY.store(false);
    g_parkTrafficOnly.store(1);
    g_seconds.store(1199);
    second();
    EXPECT_EQ(g_renewParkingRequest.load(), 1);
    EXPECT_EQ(g_renewalPhase.load(), 0);

    // Jumps over the seconds between, which take no part here; only 1215, the next multiple of 15,
    // moves the renewal on.
    g_seconds.store(1214);
    second();
    EXPECT_EQ(g_renewalPhase.load(), 1);
    EXPECT_TRUE(g_rtTrafficClient.collectingIds.load());
    EXPECT_EQ(g_renewParkingRequest.load(), 1);

    // Shown between the two steps, so that its disappearance can be put down to the second one.
    gf_showError("an old error");
    g_seconds.store(1229);
    second();
    EXPECT_EQ(g_renewalPhase.load(), 0);
    EXPECT_EQ(g_renewParkingRequest.load(), 0);
    EXPECT_EQ(g_parkTrafficOnly.load(), 0);
    EXPECT_EQ(error(), "");
}

// In these rows a renewal needs a loaded park airport, and then either INITIAL_LOAD_ONLY off or
// RT_PARKTRAFFIC_ONLY on. The third row shows the latter overruling the former.
TEST_F(MainLoopTest, NoRenewalWithoutALoadedParkAirportOrWithTheInitialLoadOnly) {
    struct Case {
        bool loaded, initialOnly, parkTrafficOnly, renews;
    };
    for (const Case c : {Case{false, false, false, false}, Case{true, true, false, false},
                         Case{true, true, true, true}, Case{true, false, false, true}}) {
        // Lowered for each row, so that no row passes on a request raised by the row before.
        g_renewParkingRequest.store(0);
        g_parkAirportLoaded.store(c.loaded);
        INITIAL_LOAD_ONLY.store(c.initialOnly);
        RT_PARKTRAFFIC_ONLY.store(c.parkTrafficOnly);
        // The next second is 2400, twice 1200, and so a renewal second again.
        g_seconds.store(2399);
        second();
        EXPECT_EQ(g_renewParkingRequest.load() != 0, c.renews)
            << c.loaded << c.initialOnly << c.parkTrafficOnly;
    }
}

// A day has 24 * 3600 = 86400 seconds. The count reaches 86399 and then goes to 0, not to 86400,
// and the cached titles go at the same moment.
TEST_F(MainLoopTest, ADayStartsTheCounterAgain) {
    g_liveTitleCache[0x484cb8] = "Demo B738 KLM";
    g_seconds.store(86399);
    EXPECT_EQ(second(), 0u);
    EXPECT_TRUE(g_liveTitleCache.empty());
    EXPECT_EQ(second(), 1u);
}

TEST_F(MainLoopTest, AnInformationTextGoesAfterTwentyFiveSeconds) {
    g_messageLine.seconds.store(99);
    second(); // the message line's counter is 100 now
    gf_showMessage("New destination: EHAM", false);
    // Shown at count 100, the text still stands 24 seconds later at 124; the next second, 125,
    // takes it away.
    for (int s = 0; s < 24; ++s)
        second();
    EXPECT_EQ(information(), "New destination: EHAM");
    second();
    EXPECT_EQ(information(), "");
}

// Four aircraft, two of which qualify: object 20 is parked and in the simulator, and 30 is a live
// one in its parked phase. Object 21 is not created yet and 31 is taxiing, so neither gets an
// event.
TEST_F(MainLoopTest, NavigationLightsOfTheParkedAircraftFollowTheSetting) {
    AiAircraft parked;
    parked.objectId = 20;
    parked.state = AI_IN_SIM;
    g_parkedAircraft.push_back(parked);
    parked.objectId = 21;
    parked.state = AI_CREATION_QUEUED;
    // push_back stores a copy, so the same variable serves for both aircraft.
    g_parkedAircraft.push_back(parked);
    addLive(0x484cb8, "KLM1234", 30, AI_IN_SIM, PHASE_PARKED);
    addLive(0x4ca7b5, "EZY82AB", 31, AI_IN_SIM, PHASE_TAXI);
    NAV_LIGHTS_WHILE_PARKED.store(true);
    gf_raiseRequest(g_navLightsRequest);
    second();
    // Taken after the wake is over. The guard ends with the test body, before TearDown locks the
    // same mutex to clear the queues.
    std::lock_guard lock(g_simConnectMutex);
    ASSERT_EQ(g_clientEvents.size(), 2u);
    EXPECT_EQ(g_clientEvents[0].objectId, 20u);
    EXPECT_EQ(g_clientEvents[1].objectId, 30u);
    // The value 1 is the setting that was switched on above.
    EXPECT_EQ(g_clientEvents[0].data, 1u);
    EXPECT_EQ(g_navLightsRequest.load(), 0);
}

TEST_F(MainLoopTest, ABlockedCallsignLeavesTheSimulator) {
    addLive(0x484cb8, "KLM1234", 30, AI_IN_SIM, PHASE_AIRBORNE);
    // This callsign begins with the blocked one. It has to stay, which shows that the whole
    // callsign is compared and not its start.
    addLive(0x484cb9, "KLM12345", 31, AI_IN_SIM, PHASE_AIRBORNE);
    BLOCK_CALLSIGN.store("KLM1234");
    gf_raiseRequest(g_blockRequest);
    second();
    EXPECT_EQ(g_liveAircraft[0].state, AI_REMOVING);
    EXPECT_EQ(g_liveAircraft[1].state, AI_IN_SIM);
    // The queue holds object ids, not callsigns or hex ids: 30 belongs to KLM1234.
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{30}));
    EXPECT_EQ(g_blockRequest.load(), 0);
    BLOCK_CALLSIGN.store("");
}

TEST_F(MainLoopTest, ANewLiveIdWhoseAircraftHasGoneDoesNotHoldUpTheOthers) {
    addLive(0x484cb8, "KLM1234", 30, AI_IN_SIM, PHASE_AIRBORNE);
    // No aircraft has the first id. One id leaves the queue on each wake: the unknown one is
    // dropped on the first, and the known one follows on the second.
    g_newLiveIds = {0x999999, 0x484cb8};
    second();
    EXPECT_EQ(g_newLiveIds, RingQueue<std::uint32_t>{0x484cb8});
    second();
    EXPECT_TRUE(g_newLiveIds.empty());
}

// What happens depends on how far an aircraft has come. One in the simulator is queued for
// removal, one with a creation request still waiting goes together with that request, and one
// whose request is no longer queued is only marked for erasure.
TEST_F(MainLoopTest, TakingOutAllLiveRemovesOrCancelsEach) {
    addLive(0x484cb8, "KLM1234", 30, AI_IN_SIM, PHASE_AIRBORNE);
    addLive(0x4ca7b5, "EZY82AB", 0, AI_CREATION_QUEUED, PHASE_NEW);
    addLive(0x484f21, "KLM75K", 0, AI_CREATION_QUEUED, PHASE_NEW);
    addLive(0x485a3c, "TRA5678", 0, AI_NOT_CREATED, PHASE_NEW);
    // The request carries the same callsign and hex id as the second aircraft, which ties the two
    // together. KLM75K has the same state but no such request.
    CreationRequest queued;
    queued.callsign = "EZY82AB";
    queued.hexId = 0x4ca7b5;
    g_liveCreationQueue.push_back(queued);
    gf_takeOutAllLive();
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{30}));
    EXPECT_TRUE(g_liveCreationQueue.empty());
    // Looks aircraft up by callsign, because an erased one shifts the positions of those behind
    // it.
    const auto find = [](const std::string& callsign) {
        return std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                            [&](const LiveAircraft& a) { return a.callsign == callsign; });
    };
    EXPECT_EQ(find("EZY82AB"), g_liveAircraft.end()); // its queued creation went with it
    ASSERT_NE(find("KLM75K"), g_liveAircraft.end());  // nothing queued: marked for erasure
    EXPECT_EQ(find("KLM75K")->eraseMark, 1);
    EXPECT_EQ(find("KLM1234")->state, AI_REMOVING);
}

struct OtherSecondsCase {
    // The second that the tick reaches, so the count is set to one less.
    std::uint32_t s;
    std::uint8_t renewalPhase;
    bool callsignList; // CALLSIGN_OBJECTIDS
    bool msfs2020;
    bool parkAirportCheck;    // every 16 s, not between the renewal's phases
    bool twinsRemoved;        // every 61 s, while static aircraft exist
    bool callsignListWritten; // every 62 s, for MSFS 2020 with CALLSIGN_OBJECTIDS
};

// The steps of the seconds that are not multiples of 15: the park-airport
// check every 16 s, the static twins of live aircraft every 61 s and
// Callsign2ObjectId.txt every 62 s. A multiple of 15 runs the 15-second step
// instead.
TEST_F(MainLoopTest, TheSixteenSixtyOneAndSixtyTwoSecondSteps) {
    // The rows cover multiples and collisions: 122 is 2 * 61 and 124 is 2 * 62. 240, 915 and 930
    // are 15 times 16, 61 and 62, so the 15-second step takes their place. 976 is 16 * 61 and runs
    // both steps. 32 is a multiple of 16 but falls between the renewal's phases.
    const OtherSecondsCase cases[] = {
        {16, 0, true, true, true, false, false},   {17, 0, true, true, false, false, false},
        {32, 1, true, true, false, false, false},  {48, 0, true, true, true, false, false},
        {240, 0, true, true, false, false, false}, {61, 0, true, true, false, true, false},
        {122, 0, true, true, false, true, false},  {915, 0, true, true, false, false, false},
        {62, 0, true, true, false, false, true},   {62, 0, true, false, false, false, false},
        {62, 0, false, true, false, false, false}, {124, 0, true, true, false, false, true},
        {930, 0, true, true, false, false, false}, {976, 0, true, true, true, true, false},
    };
    // No park airport and no stand load pending: the check computes the
    // distances of the park airports first.
    gf_setParkAirportPlace(ParkAirportPlace{});
    g_standsToBeLoaded = 0;
    g_parkingBusy.store(0);
    UserState user;
    user.latitude = 52.0;
    user.longitude = 4.0;
    // The tick takes the user state from the simulator link's copy once a
    // second; both hold the position.
    g_userStateCache.store(user);
    g_userState.store(user);
    addLive(0x484cb8, "KLM1234", 30, AI_IN_SIM, PHASE_TAXI).onGround = true;
    AiAircraft twin;
    // The live aircraft's callsign with an asterisk after it marks the static twin that the
    // 61-second step has to find.
    twin.callsign = "KLM1234*";
    twin.objectId = 40;
    g_parkedAircraft.push_back(twin);
    for (const OtherSecondsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "second " << c.s << (c.callsignList ? "" : ", no list")
                                        << (c.msfs2020 ? "" : ", MSFS 2024"));
        // Put back for each row with the distance at -1.0, which no computed distance can be. It
        // lies 0.5 degrees north of the user, about 30 nautical miles, so a value above 0 means
        // the check ran.
        g_parkAirports = {ParkAirport{"ZZZZ", "", 52.5, 4.0, -1.0}};
        // An earlier row may have sent the twin off; it must be in the simulator again for this
        // row to show a removal.
        g_parkedAircraft.front().state = AI_IN_SIM;
        g_removalQueue.clear();
        // Without this a list written by an earlier row would count as written by this one.
        std::filesystem::remove(g_callsignListFile);
        g_renewalPhase.store(c.renewalPhase);
        CALLSIGN_OBJECTIDS.store(c.callsignList);
        MSFS_2020.store(c.msfs2020);
        g_seconds.store(c.s - 1);
        EXPECT_EQ(second(), c.s);
        EXPECT_EQ(g_parkAirports.front().distanceNm > 0.0, c.parkAirportCheck);
        EXPECT_EQ(g_parkedAircraft.front().state == AI_REMOVING, c.twinsRemoved);
        EXPECT_EQ(std::filesystem::exists(g_callsignListFile), c.callsignListWritten);
    }
    g_renewalPhase.store(0);
    g_parkAirports.clear();
    g_userStateCache.store(UserState{});
    g_userState.store(UserState{});
    std::filesystem::remove(g_callsignListFile);
}

// The exit's removals may come between the run start's last test of the
// flags and the loop's start: the loop then ticks no more, not even once.
TEST_F(MainLoopTest, AnExitBeforeTheFirstWakeLeavesTheTrafficUntouched) {
    // Both values are tried because a single tick would betray itself differently: by the tick
    // count in either case, and with the flight not running also by the pause line in the log.
    for (const std::uint8_t flightRunning : {0, 1}) {
        g_flightRunning.store(flightRunning);
        // Raised before the call, since mainLoop runs on the test's own thread and would otherwise
        // keep looping there.
        g_userClosed.store(1);
        const std::uint32_t tick = g_tick.load();
        mainLoop();
        EXPECT_TRUE(ui::isEnabled(CALLSIGN_2_OBJECTID.controlId));
        EXPECT_EQ(g_tick.load(), tick);
        EXPECT_EQ(test::logText().find("Flight not running"), std::string::npos);
        g_userClosed.store(0);
    }
}

} // namespace

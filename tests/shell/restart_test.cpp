// A restart after a real traffic run: the embedded simulator, the traffic
// service emulator with one flight, the traffic run start and its main loop
// on a start-up thread, then the exit sequence with RESTART. Everything the
// run's reset names must be back at the value a fresh program starts with,
// or the next run would start from the last one's leftovers.
#include "airport_data/park_airport_load.h"
#include "airport_data/stands.h"
#include "core/data_base.h"
#include "core/exit_request.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/settings.h"
#include "core/sim_events.h"
#include "core/status_values.h"
#include "liveries/match_statistics.h"
#include "platform/simconnect/scenario.h"
#include "platform/simconnect/sim_clock.h"
#include "platform/simconnect/simulator.h"
#include "shell/exit_sequence.h"
#include "shell/main_loop.h"
#include "shell/traffic_run.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"
#include "sim_link/user_aircraft.h"
#include "support/service_server.h"
#include "support/shell_test.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Has to match a title listed in kSimulator exactly. It is also seeded into g_liveTitleCache and
// compared with the title of the created object, so a change here needs the same change in the
// scenario text.
constexpr const char* kTitle = "Airbus A320 Neo Asobo";
// The key under which the tests seed g_liveTitleCache. It has to be the id the service scenario
// gives its flight, because an entry under another id would not be found for that aircraft.
constexpr std::uint32_t kHexId = 0x4b1801;

// The user aircraft on the ground at Zurich.
constexpr const char* kSimulator = R"({
  "simulator": 2020,
  "ground_elevation_ft": 1416,
  "titles": ["Airbus A320 Neo Asobo"],
  "user": { "title": "Cessna Skyhawk G1000 Asobo", "atc_model": "C172",
            "lat": 47.4582, "lon": 8.5555, "on_ground": true }
})";

// Polls the condition every 5 ms on the calling thread until it holds or the limit has passed. The
// condition is evaluated at least once, even with a limit of zero. It may read state other threads
// write, so it should use atomics or take its own locks.
bool lf_waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The clock is looked at only after the condition has failed, so a condition that came
        // true during the last sleep still counts as success, even if that sleep ran past the
        // limit.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Compares with a default-constructed QueryBox instead of written-out numbers, so the check
// follows the type if its start values change. The comparison is exact, with no tolerance, because
// a reset is expected to restore the very same values.
bool lf_isStartBox(const QueryBox& box) {
    const QueryBox start;
    return box.top == start.top && box.bottom == start.bottom && box.left == start.left &&
           box.right == start.right;
}

// Compares the bytes of the whole struct, so a field added to UserState is covered without a
// change here. It is stricter than a comparison by value: a field holding -0.0 has its sign bit
// set and would count as not zero.
bool lf_isZero(const UserState& state) {
    const UserState zero{};
    return std::memcmp(&state, &zero, sizeof(UserState)) == 0;
}

// Runs the program's start-up thread in the test process against an emulated service and an
// embedded simulator. SetUp prepares the globals the run reads, the test drives the run and its
// exit, and TearDown has to bring everything down from whatever point a failed assertion left it
// at.
class RestartAfterARunTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Short pauses; the wait for the workers is long enough to hold the
        // sequence there while the test fills in what a longer run leaves.
        g_exitTimings = ExitTimings{10ms, 10ms, 10ms, 10ms, 10ms, 3000, 50ms};
        // The values are assigned by position, so adding or moving a field in TrafficRunWaits
        // shifts their meaning here. TearDown puts the defaults back.
        g_trafficRunWaits = TrafficRunWaits{20ms, 20ms, 20ms, 20ms, 10, 20ms, 100, 20ms, 250};
        test::roomyTransferLimits();
        g_serviceKey = test::g_testServiceKey;
        // The clear comes before the inserts below, so that they are what the run finds. TearDown
        // clears again, so these entries do not reach the next test.
        gf_clearDataBase();
        g_aircraftTypes.insert("A320");
        g_largeTypes.insert("A320");
        g_icaoAirlines.insert("SWR");
        // Has to agree with the "simulator": 2020 entry in kSimulator, since the program and the
        // embedded simulator would otherwise work on different assumptions.
        MSFS_2020.store(true);
        // The scenario is loaded from a file, so it has to be written before the next statement
        // reads it back under the same relative name.
        test::writeFile("scenario.json", kSimulator);
        sim = simconnect::gf_installSimulator(simconnect::gf_loadScenario("scenario.json"),
                                              std::make_shared<simconnect::SteadySimClock>());
    }
    // Also runs after a failed ASSERT, when the run, the exit sequence or both may still be
    // active. The order matters: threads are let go and waited for first, then the run's state is
    // reset, and only then does the simulator they use disappear.
    void TearDown() override {
        // A run the test left running ends as an exit ends it.
        hold.reset();
        // In a test that passes, the thread has been joined already and this block is skipped. It
        // serves a test that stopped before its own join.
        if (startUp.joinable()) {
            // The main loop ends at this flag. The join below would wait forever if it were not
            // raised first, because the thread's function takes no stop token.
            g_exitInProgress.store(1);
            startUp.join();
        }
        // Gives the remaining counted threads up to ten seconds to end before the reset changes
        // the state they work on.
        lf_waitFor([] { return g_activeThreads.load() == 0; }, 10s);
        gf_resetTrafficRun(ExitReason::restartIpp);
        simconnect::gf_uninstallSimulator();
        sim.reset();
        // Default-constructed timings bring back the program's own values, so that later tests in
        // the same process do not run with the short pauses set above.
        g_exitTimings = ExitTimings{};
        g_trafficRunWaits = TrafficRunWaits{};
        test::defaultTransferLimits();
        gf_clearDataBase();
        ShellTest::TearDown();
    }

    // Looks for the service's flight among the simulator's AI objects. Title and callsign both
    // have to match, so a hit shows that the flight was received, given the seeded livery and
    // created under its own callsign. The named local keeps the world alive while its objects are
    // walked.
    bool aircraftInSimulator() const {
        const simconnect::World world = sim->world();
        for (const simconnect::SimObject* object : world.aiObjects())
            if (object->title == kTitle && object->atcId == "SWR100")
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the server, declared first, goes last. The
    // jthread below joins in its destructor while the server and the simulator pointer still
    // exist; moving it above them would lose that.
    test::ServiceServer server{test::climbingOutOfZurichScenario()};
    std::shared_ptr<simconnect::Simulator> sim;
    std::jthread startUp;
    // Counted as a worker that has not ended: the exit sequence waits for it
    // before it resets the run.
    std::optional<ActiveThreadCount> hold;
};

// What a longer run leaves that this short one does not reach by itself:
// the main loop's lists and counters, the link's and the readers' state,
// and what the window writes. Set once the run's threads have ended, while
// the exit sequence waits for the last worker: nothing else touches these
// then.
void lf_setWhatALongerRunLeaves() {
    // The list's type is spelled out because the two addresses have different types and a bare
    // braced list could not be deduced. As base pointers both clients go through one loop. As a
    // rule for this whole function, each value has to differ from the one the test expects
    // afterwards, or its check would pass without any reset.
    for (RtClient* client : std::initializer_list<RtClient*>{&g_rtTrafficClient, &g_rtWeatherClient})
        client->toffset.store(120);
    g_rtTrafficClient.collectingIds.store(true);
    // This flag starts as true, so the leftover value is false, the other way round from its
    // neighbours.
    g_rtTrafficClient.blockNoticeArmed.store(false);
    g_rtTrafficClient.parkElevation.store(1416.0);
    g_rtTrafficClient.parkElevationValid.store(true);
    g_flightPaused.store(true);
    g_readerError.store(1);
    g_renewalPhase.store(1);
    gf_raiseRequest(g_renewParkingRequest);
    // Range in nautical miles and range in metres are set as a matching pair: 3 * 1852 + 10000 =
    // 15556, the same formula the test applies to the LATERAL_RANGE setting. A setting of 3 would
    // make the leftover equal to the expected value and the two checks empty.
    g_rangeNm.store(3.0);
    g_rangeMetres.store(15556);
    g_statusWindow.avgFitLive.store(0.8f);
    g_statusWindow.avgFitStatic.store(0.7f);
    g_statusWindow.handmadeFile.store(1);
    g_statusWindow.trafficUnanswered.store(1);
    g_statusWindow.weatherUnanswered.store(1);
    g_apfHandmade.store(true);
    g_statusWindow.softStaticMarker.store(1);
    g_statusWindow.airportFileOk.store(1);
    // This and userModelKnown start at 1, so 0 is the value that shows whether the reset ran.
    g_statusWindow.timeShiftAvailable.store(0);
    g_statusWindow.userModelKnown.store(0);
    for (auto* counter : {&g_statusWindow.standUpdates, &g_statusWindow.parkedLive,
                          &g_statusWindow.parkedStatic, &g_statusWindow.standCount})
        counter->store(7);
    g_statusWindow.maxPark.store(7);
    gf_setStatusText(&StatusWindowState::parkAirportName, "Zurich", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::parkAirportPublisher, "stock", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::qualityText, "Q 80", StatusBand::parking);
    gf_setStatusText(&StatusWindowState::userStand, "A12", StatusBand::status);
    g_messageLine.seconds.store(4321);
    gf_postSimEvent(SimEvent{40, kHexId});
    {
        // The follow-up list is filled directly, while the event before it goes through
        // gf_postSimEvent. The lock lives in its own block so that it is released before the next
        // statement.
        std::lock_guard lock(g_simEventMutex);
        g_simFollowUps.push_back(SimEvent{41, kHexId});
    }
    g_ghostCallsigns.push_back("GHOST1_");
    g_staticParkingPlan.push_back(StaticParkingEntry{});
    // The test seeded the same key before the run. The index operator overwrites an existing entry
    // or adds a missing one, so the cache holds something whatever the run did with it.
    g_liveTitleCache[kHexId] = kTitle;
    g_idsToCreate.push_back(kHexId);
    {
        std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirports.push_back(ParkAirport{"LSZH", "A12", 47.4647, 8.5492, 1.0});
    }
    g_removalQueue.push_back(42);
    // Default-constructed entries are enough here and in the other queues, since the checks only
    // ask whether a container is empty.
    g_liveCreationQueue.push_back(CreationRequest{});
    g_parkedCreationQueue.push_back(CreationRequest{});
    g_parkingRemovals.push_back(ParkingRemoval{"SWR200", 1});
    g_parkedAircraft.emplace_back(AircraftBase(AircraftDescriptor{}), 1, 47.46, 8.55, 0.0, 0);
    {
        std::lock_guard lock(g_liveItemsMutex);
        g_pendingLiveItems.push_back(LiveTrafficRecord{});
    }
    // A leftover on disk rather than in memory: the reset has to delete this file, and the test
    // checks that it no longer exists.
    test::writeFile(g_callsignListFile, "SWR100 2\r\n");
    g_parkingBusy.store(1);
    g_standsToBeLoaded = 1;
    g_softLearningAllowed = 1;
    g_learnSlots.push_back(LearnSlot{kHexId, 20});
    g_liveParkedTimes.push_back(LiveParkedTime{"SWR100", 0, 1, 30});
    lf_appendStand("A12", {}, StandPosition{47.46, 8.55, 0.0}, 40.0, false, false, false);
    g_selectedObjectId = 42;
    // All four fields are filled because each has its own check. The altitude starts at -1, not 0,
    // so a reset that merely zeroed the struct would be noticed.
    g_apfSummary = ApfSummary{"Zurich", "stock", 1416, "Zurich_stock_learned.xml"};
    // Separate from the counter of the same name in g_statusWindow, which was set to 7 above. Both
    // have to return to 0 on their own.
    g_standUpdates = 3;
    g_unmatchedKeys.insert("SWRA320 HB-JLT");
    g_newLiveIds.push_back(kHexId);
    g_bufferedCallsigns.insert("SWR100");
    g_bufferedHexIds.insert(kHexId);
    {
        std::lock_guard lock(g_simConnectMutex);
        g_createQueue.push_back(CreationRequest{});
        g_clientEvents.push_back(ClientEvent{42, 1, 0});
        g_removeQueue.push_back(43);
        // Push, swap, push leaves one update in each of the two buffers, whichever way the
        // pointers stood. Starting from the initial order, g_fillPositions then points to
        // g_positionBuffers[1] and g_sendPositions to g_positionBuffers[0], so the reset has to
        // empty both buffers and also put the pointers back.
        g_fillPositions->push_back(PositionUpdate{});
        std::swap(g_fillPositions, g_sendPositions);
        g_fillPositions->push_back(PositionUpdate{});
        g_simRequestErrors = 2;
    }
    g_pendingCreations.push_back(PendingCreation{7, kHexId, "SWR100"});
    g_newObjectIds.push_back(44);
    g_userStandName = "A12";
    g_userPreviousFix = LatLon{47.4582, 8.5555};
    g_simQuitReceived = true;
    g_userPositionValid.store(1);
    g_userOnGround.store(1);
    g_newSimData.store(1);
    g_blockRequest.store(1);
    g_callsignLookupRequest.store(1);
    g_seconds.store(1234);
    // The position is the one kSimulator gives the user aircraft. Any non-zero byte would do for
    // lf_isZero.
    g_userState.store(UserState{47.4582, 8.5555});
    {
        // The collected ids are guarded by the client's own mutex, not by one of the global ones
        // used above.
        std::lock_guard lock(g_rtTrafficClient.mutex);
        g_rtTrafficClient.collectedCallsigns.insert("SWR100");
        g_rtTrafficClient.collectedHexIds.insert(kHexId);
    }
    // The list and its count are two separate values with a check each, so the count is set by
    // hand beside the push.
    g_rtTrafficClient.live.push_back(LiveTrafficRecord{});
    g_rtTrafficClient.liveCount.store(1);
    // Both lamps start as true; false is the leftover here.
    g_rtTrafficClient.lampOn.store(false);
    g_rtWeatherClient.lampOn.store(false);
}

// Goes through one whole cycle: run until traffic and weather have arrived, request a restart,
// stop the exit sequence just before its reset, fill in further leftovers, let the reset happen
// and compare. The pause is needed because values written earlier could be changed by the run's
// own threads, and values written later would never be reset.
TEST_F(RestartAfterARunTest, EveryValueTheResetNamesIsBackAtItsStart) {
    // The livery this hex id was seen with before: the aircraft needs no
    // livery index.
    g_liveTitleCache[kHexId] = kTitle;
    // The counter object raises g_activeThreads for as long as the thread's function runs, which
    // is what makes the exit sequence wait for it. It is declared before the run starts so that it
    // is given up only after the run has returned.
    startUp = std::jthread([] {
        ActiveThreadCount counted;
        lf_startTrafficRun();
    });
    ASSERT_TRUE(lf_waitFor([this] { return aircraftInSimulator(); }, 60s)) << test::logText();
    // Waits until the run has taken over a pressure of 1020, so that the later comparison with
    // g_standardQnh has a change to undo.
    ASSERT_TRUE(lf_waitFor([] { return g_qnh.load() == 1020; }, 60s)) << test::logText();

    // The logout fails, so the login flag is still up when the reset comes.
    server.faults().add(emu::answerStatusFault("/v4/deauth", 500));
    // Counted before the exit is requested. If it came later, the sequence could find no worker
    // left and reset the run before the leftovers are in place.
    hold.emplace();
    // The sequence has to be in place before gf_requestExit below sets it going.
    g_exitSequence = FinalExit;
    gf_requestExit(ExitReason::restart, 0);
    startUp.join(); // the main loop ends at the exit flag
    // The sequence has taken the traffic out and stopped the link, and the
    // link and the readers have ended: only the sequence and this thread
    // are left, and the sequence waits for this one.
    ASSERT_TRUE(lf_waitFor([] { return g_restarting.load() && g_activeThreads.load() == 2; }, 60s))
        << test::logText();
    // Only allowed between the wait above and the release below: earlier, the run's threads could
    // still touch these values, and later, the reset could already be under way.
    lf_setWhatALongerRunLeaves();
    // Lowers the count from 2 to 1, leaving only the exit sequence, which then goes on to the
    // reset.
    hold.reset();
    // A count of 0 means the exit sequence has ended too, so the reset is complete and the values
    // below can be read without taking the locks.
    ASSERT_TRUE(lf_waitFor([] { return g_activeThreads.load() == 0; }, 60s)) << test::logText();
    // Confirms that the injected 500 really reached the logout. Without it, a successful logout
    // could have lowered g_rtConnected, and that row would say nothing about the reset.
    ASSERT_NE(test::logText().find("Deauthentication failed, status: 500"), std::string::npos)
        << test::logText();

    const RtTrafficClient& traffic = g_rtTrafficClient;
    const RtWeatherClient& weather = g_rtWeatherClient;
    const StatusWindowState& w = g_statusWindow;
    // Every condition is evaluated while the array is built, so the rows are one snapshot taken
    // before anything is reported. Start values are not always zero: the window's QNH returns to 0
    // but g_qnh to g_standardQnh, and the lamps in the window are stopped while the clients'
    // lampOn is true. The range rows follow the clamped setting: 1 counts as 2, giving 2 * 1852 +
    // 10000 = 13704 metres. A new value in the reset needs a row here and, if the run does not
    // change it, a leftover in lf_setWhatALongerRunLeaves.
    const std::pair<const char*, bool> atStart[] = {
        // The exit itself.
        {"g_exitReason", g_exitReason.load() == ExitReason::notYetSet},
        {"g_exitInProgress", g_exitInProgress.load() == 0},
        {"g_userClosed", g_userClosed.load() == 0},
        // The message line.
        {"message line information", test::ShellTest::information().empty()},
        {"message line error", test::ShellTest::error().empty()},
        {"message line seconds", g_messageLine.seconds.load() == 0},
        {"message line shown at", g_messageLine.shownAt.load() == 0},
        // Both service clients.
        {"traffic guid", traffic.guid.empty()},
        {"traffic answer", traffic.answer.empty()},
        {"traffic authAnswer", traffic.authAnswer.empty()},
        {"traffic entry", traffic.entry.empty()},
        {"traffic curl", !traffic.curl},
        {"traffic toffset", traffic.toffset.load() == 0},
        {"traffic stop", !traffic.stop.load()},
        {"traffic timeStamp", traffic.timeStamp.load() == 0.0},
        {"traffic collectedCallsigns", traffic.collectedCallsigns.empty()},
        {"traffic collectedHexIds", traffic.collectedHexIds.empty()},
        {"traffic collectingIds", !traffic.collectingIds.load()},
        {"traffic bufferedStartDone", !traffic.bufferedStartDone.load()},
        {"traffic live", traffic.live.empty()},
        {"traffic liveCount", traffic.liveCount.load() == 0},
        {"traffic parkElevationValid", !traffic.parkElevationValid.load()},
        {"traffic qnh", traffic.qnh.load() == g_standardQnh},
        {"traffic boxRange", traffic.boxRange == -1.0},
        {"traffic boxLat", traffic.boxLat == 0.0},
        {"traffic boxLon", traffic.boxLon == 0.0},
        {"traffic liveBox", lf_isStartBox(traffic.liveBox)},
        {"traffic lampOn (repaints the lamp)", traffic.lampOn.load()},
        {"traffic blockNoticeArmed", traffic.blockNoticeArmed.load()},
        {"weather guid", weather.guid.empty()},
        {"weather answer", weather.answer.empty()},
        {"weather authAnswer", weather.authAnswer.empty()},
        {"weather curl", !weather.curl},
        {"weather toffset", weather.toffset.load() == 0},
        {"weather stop", !weather.stop.load()},
        {"weather qnh", weather.qnh == g_standardQnh},
        {"weather weatherFresh", !weather.weatherFresh.load()},
        {"weather lampOn (repaints the lamp)", weather.lampOn.load()},
        {"weather metarIcao", weather.metarIcao.empty()},
        {"g_rtConnected", !g_rtConnected.load()},
        {"g_rtProfessional", !g_rtProfessional.load()},
        // The run's flags and requests.
        {"g_newSimData", g_newSimData.load() == 0},
        {"g_readerError", g_readerError.load() == 0},
        {"g_flightPaused", !g_flightPaused.load()},
        {"g_userState", lf_isZero(g_userState.load())},
        {"g_renewParkingRequest", g_renewParkingRequest.load() == 0},
        {"g_seconds", g_seconds.load() == 0},
        {"g_renewalPhase", g_renewalPhase.load() == 0},
        {"g_blockRequest", g_blockRequest.load() == 0},
        {"g_callsignLookupRequest", g_callsignLookupRequest.load() == 0},
        {"g_waitingForSim", g_waitingForSim.load() == 1},
        {"g_rangeNm", g_rangeNm.load() == std::clamp(LATERAL_RANGE.get(), 2, 100)},
        {"g_rangeMetres", g_rangeMetres.load() == std::clamp(LATERAL_RANGE.get(), 2, 100) * 1852 + 10000},
        // The simulator link.
        {"g_flightRunning", g_flightRunning.load() == 0},
        {"g_simConnect", g_simConnect == nullptr},
        {"g_userObjectId", g_userObjectId.load() == g_startUserObjectId},
        {"g_simRequestErrors", g_simRequestErrors == 0},
        {"position buffers", g_positionBuffers[0].empty() && g_positionBuffers[1].empty()},
        {"g_fillPositions", g_fillPositions == &g_positionBuffers[0]},
        {"g_sendPositions", g_sendPositions == &g_positionBuffers[1]},
        {"g_createQueue", g_createQueue.empty()},
        {"g_removeQueue", g_removeQueue.empty()},
        {"g_clientEvents", g_clientEvents.empty()},
        {"g_pendingCreations", g_pendingCreations.empty()},
        {"g_newObjectIds", g_newObjectIds.empty()},
        {"g_userStateCache", lf_isZero(g_userStateCache.load())},
        {"g_userPreviousFix", g_userPreviousFix.lat == 0.0 && g_userPreviousFix.lon == 0.0},
        {"g_userPositionValid", g_userPositionValid.load() == 0},
        {"g_userOnGround", g_userOnGround.load() == 0},
        {"g_userTitle", g_userTitle.empty()},
        {"g_userStandName", g_userStandName.empty()},
        {"g_simQuitReceived", !g_simQuitReceived},
        {"g_frameRate (sampled afresh)", g_frameRate.load() == 0.0f},
        // The traffic manager.
        {"park airport", gf_parkAirportPlace().icao.empty()},
        {"g_parkAirportElevation", g_parkAirportElevation.load() == 0.0},
        {"traffic parkElevation", traffic.parkElevation.load() == 0.0},
        {"g_simEvents", g_simEvents.empty()},
        {"g_simFollowUps", g_simFollowUps.empty()},
        {"g_ghostCallsigns", g_ghostCallsigns.empty()},
        {"g_staticParkingPlan", g_staticParkingPlan.empty()},
        {"g_liveTitleCache", g_liveTitleCache.empty()},
        {"g_idsToCreate", g_idsToCreate.empty()},
        {"g_parkAirports", g_parkAirports.empty()},
        {"g_removalQueue", g_removalQueue.empty()},
        {"g_liveCreationQueue", g_liveCreationQueue.empty()},
        {"g_parkedCreationQueue", g_parkedCreationQueue.empty()},
        {"g_parkingRemovals", g_parkingRemovals.empty()},
        {"g_parkedAircraft", g_parkedAircraft.empty()},
        {"g_pendingLiveItems", g_pendingLiveItems.empty()},
        {"g_mainLoopActive", !g_mainLoopActive},
        {"Callsign2ObjectId.txt", !std::filesystem::exists(g_callsignListFile)},
        {"g_parkingBusy", g_parkingBusy.load() == 0},
        {"g_standsToBeLoaded", g_standsToBeLoaded == 0},
        {"g_softLearningAllowed", g_softLearningAllowed == 0},
        {"g_learnSlots", g_learnSlots.empty()},
        {"g_liveParkedTimes", g_liveParkedTimes.empty()},
        {"g_liveAircraft", g_liveAircraft.empty()},
        {"g_stands", g_stands.empty()},
        {"g_selectedObjectId", g_selectedObjectId == 0},
        {"g_qnh", g_qnh.load() == g_standardQnh},
        {"g_apfSummary name", g_apfSummary.name.empty()},
        {"g_apfSummary publisher", g_apfSummary.publisher.empty()},
        {"g_apfSummary altitude", g_apfSummary.altitude == -1},
        {"g_apfSummary learnedFile", g_apfSummary.learnedFile.empty()},
        {"g_apfHandmade", !g_apfHandmade.load()},
        {"g_standUpdates", g_standUpdates == 0},
        {"g_unmatchedKeys", g_unmatchedKeys.empty()},
        {"g_newLiveIds", g_newLiveIds.empty()},
        {"g_bufferedCallsigns", g_bufferedCallsigns.empty()},
        {"g_bufferedHexIds", g_bufferedHexIds.empty()},
        // The status window.
        {"window serviceNotYet", w.serviceNotYet.load() == 1},
        {"window timeShiftAvailable", w.timeShiftAvailable.load() == 1},
        {"window userModelKnown", w.userModelKnown.load() == 1},
        {"window rtConnected", w.rtConnected.load() == 0},
        {"window simConnected", w.simConnected.load() == 0},
        {"window flightRunning", w.flightRunning.load() == 0},
        {"window airportFileOk", w.airportFileOk.load() == 0},
        {"window handmadeFile", w.handmadeFile.load() == 0},
        {"window softStaticMarker", w.softStaticMarker.load() == 0},
        {"window parkingBusy", w.parkingBusy.load() == 0},
        {"window avgFitStatic", w.avgFitStatic.load() == -1.0f},
        {"window avgFitLive", w.avgFitLive.load() == -1.0f},
        {"window trafficLamp", w.trafficLamp.load() == g_lampStopped},
        {"window weatherLamp", w.weatherLamp.load() == g_lampStopped},
        {"window trafficUnanswered", w.trafficUnanswered.load() == 0},
        {"window weatherUnanswered", w.weatherUnanswered.load() == 0},
        {"window standUpdates", w.standUpdates.load() == 0},
        {"window liveCount", w.liveCount.load() == 0},
        {"window parkedLive", w.parkedLive.load() == 0},
        {"window parkedStatic", w.parkedStatic.load() == 0},
        {"window standCount", w.standCount.load() == 0},
        {"window maxPark", w.maxPark.load() == 0},
        {"window qnh", w.qnh.load() == 0},
        {"window userAircraftTitle", gf_statusText(&StatusWindowState::userAircraftTitle).empty()},
        {"window parkAirportName", gf_statusText(&StatusWindowState::parkAirportName).empty()},
        {"window parkAirportPublisher", gf_statusText(&StatusWindowState::parkAirportPublisher).empty()},
        {"window qualityText", gf_statusText(&StatusWindowState::qualityText).empty()},
        {"window simulatorText", gf_statusText(&StatusWindowState::simulatorText).empty()},
        {"window serviceText", gf_statusText(&StatusWindowState::serviceText).empty()},
        {"window userStand", gf_statusText(&StatusWindowState::userStand).empty()},
    };
    // EXPECT instead of ASSERT lets the loop go on after a failure, so one run names every value
    // that was not put back.
    for (const auto& [name, ok] : atStart)
        EXPECT_TRUE(ok) << name << " is not at its start value after the restart";
    // The restart itself is remembered: the next start-up skips the updates.
    EXPECT_TRUE(g_restarting.load());
}

} // namespace

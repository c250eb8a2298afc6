/*
 * Runs the heartbeat of a traffic run: lf_runLoop holds g_trafficMutex for each lf_tick and
 * releases it for the sleep between wakes. Each tick goes either to the pause pass or to the
 * traffic manager, and a set g_newSimData then lets one wake through to the per-second work and
 * the schedule counted in g_seconds. Requests arrive as shared flags and wait until the step that
 * serves them comes round, so some are answered within a second and others at the next 15-second
 * step. g_flightPaused carries the change between paused and running from one path to the other.
 */
#include "shell/main_loop.h"
#include "airport_data/park_airport_load.h"
#include "airport_data/stands.h"
#include "core/airports.h"
#include "core/exception_reporter.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "liveries/match_statistics.h"
#include "platform/win32/timer.h"
#include "shell/status_counters.h"
#include "shell/status_window.h"
#include "shell/time_shift.h"
#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/user_aircraft.h"
#include "traffic/auto_range.h"
#include "traffic/intake/intake.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/lifecycle/object_ids.h"
#include "traffic/lifecycle/user_collision.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/stand_search.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/traffic_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

std::atomic<bool> g_flightPaused{false};
std::atomic<std::uint8_t> g_renewalPhase{0};

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kWake = 10ms;
// Pause passes per second of pause work.
constexpr std::int32_t kPausePasses = 100;
// The time shift follows the simulator's clock once it moved this far.
constexpr std::int64_t kSimTimeStepSeconds = 30;

// Counts down one per pause pass, so 100 wakes of 10 ms give about one round of pause work per
// second.
std::int32_t g_pauseCounter = kPausePasses; // start-up thread only

// The schedule's modulo tests take the counter as a signed number.
bool lf_every(std::uint32_t seconds, std::int32_t period) {
    return static_cast<std::int32_t>(seconds) % period == 0;
}

void lf_storeNowSlot() {
    gf_storeNowSlot(gf_currentDaySlot());
}

void lf_refreshTrafficBox() {
    const UserState user = g_userState.load();
    g_rtTrafficClient.setReference(user.latitude, user.longitude);
    gf_updateTrafficBoxAroundUser();
}

// The time shift follows a jump of the simulator's clock (professional
// accounts with SIM_TIME on).
void lf_followSimTime() {
    // While either condition is off, g_lastSimTime is not refreshed, so the first step after both
    // hold compares with an older time and may apply a shift at once.
    if (!g_rtProfessional.load() || !SIM_TIME.get())
        return;
    const std::int64_t simTime = g_simTime.load();
    if (std::llabs(simTime - g_lastSimTime.load()) >= kSimTimeStepSeconds) {
        // A simulator clock 7200 seconds behind the system clock gives 120 minutes. One that is
        // ahead, or less than a minute behind, gives a shift of 0.
        const std::int64_t minutes = (static_cast<std::int64_t>(std::time(nullptr)) - simTime) / 60;
        gf_applyTimeShift(minutes < 1 ? 0 : static_cast<std::int32_t>(minutes), false);
    }
    // Stored on each step, not just after a shift, so the 30 seconds are measured between
    // neighbouring steps; a clock running at normal speed stays below them.
    g_lastSimTime.store(simTime);
}

// The live aircraft the traffic manager has just added, one per second. An
// id whose aircraft has gone is dropped, so it cannot hold up the ones
// behind it.
void lf_takeNewLiveId() {
    // With no live aircraft the ids stay queued instead of being dropped as gone.
    if (g_newLiveIds.empty() || g_liveAircraft.empty())
        return;
    const std::uint32_t hexId = g_newLiveIds.front();
    g_newLiveIds.pop_front();
    const auto aircraft = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                       [hexId](const LiveAircraft& a) { return a.hexId == hexId; });
    if (aircraft == g_liveAircraft.end())
        return;
    if (aircraft->coupledSearched == 0)
        lf_searchForCoupledCsAroundThisTime(gf_loadNowSlot(), *aircraft);
    // The stem is the callsign without its last character, "ABC123" giving "ABC12", so there must
    // be at least one character to cut. At most one parked twin is removed per call.
    if (aircraft->callsign.empty())
        return;
    // A static parked aircraft that stands for this live one goes.
    const std::string stem = aircraft->callsign.substr(0, aircraft->callsign.size() - 1);
    for (AiAircraft& parked : g_parkedAircraft)
        if (gf_isParkedTwinOfNewLive(*aircraft, stem, aircraft->onGround, parked)) {
            gf_removeAiAircraft(parked);
            return;
        }
}

// Navigation lights of the parked aircraft follow NAV_LIGHTS_WHILE_PARKED:
// the static ones first, in list order, then the live ones at stands.
void lf_queueParkedNavLights() {
    const std::uint32_t on = NAV_LIGHTS_WHILE_PARKED.get() ? 1 : 0;
    for (const AiAircraft& aircraft : g_parkedAircraft)
        if (aircraft.state == AI_IN_SIM)
            gf_queueNavLight(aircraft.objectId, on);
    for (const LiveAircraft& aircraft : g_liveAircraft)
        if (aircraft.state == AI_IN_SIM && aircraft.phase == PHASE_PARKED)
            gf_queueNavLight(aircraft.objectId, on);
}

} // namespace

void gf_takeOutAllLive() {
    // Walks by index because a cancelled creation erases its record. With A, B, C and B cancelled
    // at index 1, C moves to index 1 and is looked at next, so i must not advance then.
    for (std::size_t i = 0; i < g_liveAircraft.size();) {
        LiveAircraft& aircraft = g_liveAircraft[i];
        if (aircraft.state == AI_CREATION_QUEUED) {
            // A copy, since the cancellation erases the record that holds the original string.
            const std::string callsign = aircraft.callsign;
            if (gf_cancelQueuedCreation(callsign))
                continue; // the record was erased; i now names the next one
            // The creation could not be cancelled, so the record stays in the list with its erase
            // mark set and the walk moves past it.
            aircraft.eraseMark = 1;
        } else if (aircraft.state == AI_IN_SIM) {
            gf_removeAiAircraft(aircraft);
        }
        ++i;
    }
}

namespace {

void lf_serveWindowRequests() {
    if (gf_takeRequest(g_navLightsRequest))
        lf_queueParkedNavLights();
    // The request is taken before the setting is tested, so one raised while AUTO_RANGE is off is
    // dropped, not kept for later.
    if (gf_takeRequest(g_autoRangeRequest) && AUTO_RANGE.get())
        gf_autoLateralRange();
    // Clears live and static aircraft together, then asks for new static parking, which
    // lf_renewalStep carries out on the 15-second schedule.
    if (gf_takeRequest(g_timeShiftRemovalRequest)) {
        gf_takeOutAllLive();
        gf_removeAllStaticParked();
        gf_raiseRequest(g_renewParkingRequest);
    }
    if (gf_takeRequest(g_trimLiveRequest))
        gf_trimLiveToMax();
    lf_serveDestinationRequest();
}

void lf_serveBlockRequest() {
    if (g_blockRequest.load() == 0)
        return;
    const std::string blocked = BLOCK_CALLSIGN.get();
    if (!blocked.empty()) {
        const auto aircraft =
            std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& a) {
                return a.callsign == blocked && a.state == AI_IN_SIM;
            });
        if (aircraft != g_liveAircraft.end())
            gf_removeAiAircraft(*aircraft);
    }
    // Cleared whether or not an aircraft matched: a callsign that is not in the simulator at this
    // moment is not waited for.
    g_blockRequest.store(0);
}

// Works in two calls, 15 seconds apart. A request raised at second 40 starts collecting ids at 45
// and adjusts the parking at 60. The request stays raised in between, because the second call
// depends on it.
void lf_renewalStep() {
    if (g_renewParkingRequest.load() == 0)
        return;
    if (g_renewalPhase.load() == 0) {
        g_renewalPhase.store(1);
        gf_disableParkingControls();
        g_rtTrafficClient.collectingIds.store(true);
        return;
    }
    g_renewalPhase.store(0);
    const bool parkTrafficOnly = gf_takeRequest(g_parkTrafficOnly);
    gf_clearError();
    if (!gf_parkAirportPlace().icao.empty() && !g_stands.empty())
        gf_adjustParking(parkTrafficOnly ? 1 : 0);
    g_renewParkingRequest.store(0);
}

void lf_fifteenSecondStep(std::uint32_t s) {
    gf_updateRtLights();
    lf_refreshTrafficBox();
    if (!g_reservedStand.empty())
        gf_freeReservedStand();
    lf_completeReRead();
    lf_renewalStep();
    if (lf_every(s, 30))
        lf_thirtySecondTask();
}

// Runs only in seconds that 15 does not divide, so the 16-second step comes at 16, 32 and so on up
// to 224, but not at 240. The park airport is also left alone between the two renewal steps.
void lf_otherSecondSteps(std::uint32_t s) {
    if (lf_every(s, 16) && g_renewalPhase.load() == 0)
        gf_updateParkAirport(false);
    if (lf_every(s, 61) && !g_parkedAircraft.empty())
        for (const LiveAircraft& aircraft : g_liveAircraft)
            gf_removeParkedTwinOfLive(aircraft);
    if (CALLSIGN_OBJECTIDS.get() && MSFS_2020.get() && lf_every(s, 62))
        gf_writeCallsign2ObjectId();
}

void lf_runLoop() {
    gf_updateRtLights();
    gf_flushLog();
    g_seconds.store(0);
    auto deadline = Clock::now() + kWake;
    lf_storeNowSlot();
    gf_setMainLoopActive(true);
    gf_enableControl(CALLSIGN_2_OBJECTID, true);
    // Asks Windows for 1 ms timer resolution, as the default is too coarse for 10 ms wakes. The
    // guard below gives it back however the function is left, also by an exception.
    win32::timeBeginPeriod(1);
    struct TimerPeriod {
        ~TimerPeriod() { win32::timeEndPeriod(1); }
    } timerPeriod;
    // The exit sequence changes the lists once the loop has stopped calling
    // into the traffic manager: the flags are tested under the lock it takes
    // for that, in the same hold as each tick, the first one too (the run
    // start's own test was made in an earlier hold), so no tick follows its
    // changes.
    std::unique_lock lock(g_trafficMutex);
    while (!gf_exitRequested()) {
        lf_tick();
        lock.unlock();
        // The cast cuts to whole milliseconds, so with less than 1 ms left the loop goes on
        // without sleeping.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count() > 0)
            std::this_thread::sleep_until(deadline);
        // Once a second, when the per-second data has just arrived, the
        // deadline is taken from now again; otherwise it advances by one
        // wake, so short overruns are caught up without drift.
        deadline = g_newSimData.load() != 0 ? Clock::now() + kWake : deadline + kWake;
        lock.lock();
    }
}

} // namespace

void lf_serveDestinationRequest() {
    if (!gf_takeRequest(g_destinationRequest))
        return;
    const std::string code = DESTINATION.get();
    if (const auto airport = gf_findAirport(code))
        gf_addParkAirportFirst(code, airport->lat, airport->lon);
}

void lf_completeReRead() {
    // While the parking is being computed the request stays raised and is tried again on a later
    // call.
    if (g_reReadRequest.load() == 0 || g_parkingBusy.load() != 0)
        return;
    std::string result;
    if (gf_reReadParkAirports(true, result))
        gf_showMessage(result, true);
    // Both controls come back and the request ends even when the re-read reports failure;
    // otherwise the user could not ask again.
    gf_enableControl(g_reReadButton, true);
    gf_enableControl(DESTINATION, true);
    g_reReadRequest.store(0);
}

void lf_pausePass() {
    // The change to paused is made once, on the first pass; later passes skip this block until the
    // flight has resumed.
    if (!g_flightPaused.load()) {
        gf_setMainLoopActive(false);
        g_flightPaused.store(true);
        g_pauseCounter = kPausePasses;
        {
            // Taken inside g_trafficMutex, which keeps to the lock order. Both position lists are
            // emptied under it.
            std::lock_guard lock(g_simConnectMutex);
            g_fillPositions->clear();
            g_sendPositions->clear();
        }
        gf_logLine(fmt::format("{} Flight not running", gf_utcClockText()));
    }
    gf_processSimEvents();
    if (--g_pauseCounter > 0)
        return;
    lf_completeReRead();
    gf_updateTrafficBoxAroundUser();
    g_pauseCounter = kPausePasses;
    gf_updateStatusCounters();
    lf_storeNowSlot();
}

void lf_perSecondWork() {
    // The exchange makes the resume run once. It waits for the first per-second data, so traffic
    // ticks may already run while the flag still says paused.
    if (g_flightPaused.exchange(false)) {
        gf_logLine(fmt::format("{} Flight resumed", gf_utcClockText()));
        gf_setMainLoopActive(true);
    }
    gf_messageLineTick();
    gf_updateStatusCounters();
    lf_storeNowSlot();
    lf_followSimTime();
    // Counted before lf_tick reads it for the schedule, so the first tested value is 1 and no step
    // falls due at 0.
    g_seconds.fetch_add(1);
    lf_takeNewLiveId();
    if (g_callsignLookupRequest.load() != 0) {
        gf_lookUpObjectId();
        g_callsignLookupRequest.store(0);
    }
    if (g_flushStaticRequest.load() != 0) {
        gf_removeAllStaticParked();
        g_flushStaticRequest.store(0);
        // Switching this on keeps the 20-minute renewal from filling the stands again, unless
        // RT_PARKTRAFFIC_ONLY is set.
        if (!INITIAL_LOAD_ONLY.get()) {
            INITIAL_LOAD_ONLY.store(true);
            gf_showCheckBox(INITIAL_LOAD_ONLY);
        }
    }
    lf_serveWindowRequests();
    gf_avoidUserAircraft();
    if (COLLISION_LIVE_PARKED_GND.get() && !g_parkedAircraft.empty() && !g_liveAircraft.empty())
        gf_removeParkedNearTaxiingTraffic();
    lf_serveBlockRequest();
}

void lf_tick() {
    if (g_flightRunning.load() == 0) {
        lf_pausePass();
        return;
    }
    gf_trafficTick();
    std::uint8_t expected = 1;
    // Taking the flag and clearing it is one atomic step, so each arrival is served once; the
    // other wakes end here after the traffic tick.
    if (!g_newSimData.compare_exchange_strong(expected, 0))
        return;
    lf_perSecondWork();
    const std::uint32_t s = g_seconds.load();
    if (lf_every(s, 15))
        lf_fifteenSecondStep(s);
    else
        lf_otherSecondSteps(s);
}

void lf_thirtySecondTask() {
    if (g_clearMatchCache.load() != 0) {
        g_unmatchedKeys.clear();
        g_clearMatchCache.store(0);
    }
    if (AUTO_RANGE.get())
        gf_autoLateralRange();
    if (g_readerError.load() != 0) {
        gf_showError("1001: RT error");
        gf_requestExit(ExitReason::systemError, 0);
    }
    gf_flushLog();
    const std::uint32_t s = g_seconds.load();
    // Each period from here on is a multiple of the one before (30, 60, 1200, 86400), so an early
    // return cannot skip a longer step that is due.
    if (!lf_every(s, 60))
        return;
    // Second 60 shows 19, second 1140 shows 1, and second 1200, when the renewal is raised, shows
    // 20 again.
    g_statusWindow.minutesToRenewal.store(20 - (static_cast<std::int32_t>(s) / 60) % 20);
    gf_invalidateBand(StatusBand::parameters);
    if (!lf_every(s, 1200))
        return;
    gf_logUnmatched();
    if (g_parkAirportLoaded.load() && (!INITIAL_LOAD_ONLY.get() || RT_PARKTRAFFIC_ONLY.get()) &&
        g_renewParkingRequest.load() == 0)
        gf_raiseRequest(g_renewParkingRequest);
    if (!lf_every(s, 86400))
        return;
    // Restarts the count after a day of running flight; paused time is not in it. The next
    // per-second step makes it 1.
    g_seconds.store(0);
    gf_logMatchingSummary();
    g_liveTitleCache.clear();
}

void mainLoop() {
    try {
        lf_runLoop();
    } catch (...) {
        // By the time this runs, leaving lf_runLoop has already released g_trafficMutex and the
        // timer period.
        gf_reportException("mainLoop");
    }
}

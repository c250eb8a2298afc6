/*
 * Advances the traffic by one step per call and paces what reaches the simulator. A live
 * aircraft's creation passes through three stages: its hex id waits in g_idsToCreate, becomes a
 * request in g_liveCreationQueue, and leaves that queue at a hand-over tick. The g_tick counter
 * sets the pace, and the reader stamps its batches from the same counter. The user state refreshed
 * here is also what the removal functions measure distances from.
 */
#include "traffic/traffic_tick.h"

#include "core/geodesy.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "sim_link/sim_link.h"
#include "traffic/intake/intake.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/static_parking_upkeep.h"
#include "traffic/traffic.h"
#include "traffic_client/user_fix.h"

#include <algorithm>
#include <cmath>

namespace {

// Two pending records are matched per tick, taken from the end of the
// batch backwards.
constexpr int kRecordsPerTick = 2;

// One removal every 10 ticks, one creation every 50 (live before static;
// a static one is prepared after each static hand-over).
void lf_handOver(std::uint32_t t) {
    // Creation ticks are reached only through this test, so g_creationHandOverTicks must stay a
    // multiple of 10; with 25, creations would go out only every 50 ticks. At t = 100 one removal
    // goes first, then one creation.
    if (t % 10 != 0)
        return;
    if (!g_removalQueue.empty()) {
        gf_queueRemove(g_removalQueue.front());
        g_removalQueue.pop_front();
    }
    if (t % g_creationHandOverTicks != 0)
        return;
    if (!g_liveCreationQueue.empty()) {
        gf_queueCreate(g_liveCreationQueue.front());
        g_liveCreationQueue.pop_front();
        // Static requests, and the preparation of the next one, wait until no live request is
        // left.
        return;
    }
    if (!g_parkedCreationQueue.empty()) {
        gf_queueCreate(g_parkedCreationQueue.front());
        g_parkedCreationQueue.pop_front();
    }
    // Also reached when no static request was waiting, which is how a newly filled plan gets
    // started.
    if (!g_staticParkingPlan.empty())
        gf_prepareNextStatic();
}

// The reader can swap in a new regular batch only once this list is empty. At two records per tick
// a batch of 300 takes 150 ticks, or 1.5 s, and a regular batch arriving meanwhile is dropped.
void lf_matchPending() {
    const std::lock_guard lock(g_liveItemsMutex);
    for (int i = 0; i < kRecordsPerTick && !g_pendingLiveItems.empty(); ++i) {
        gf_matchTrafficItem(g_pendingLiveItems.back());
        g_pendingLiveItems.pop_back();
    }
}

CreationRequest lf_creationRequest(const LiveAircraft& aircraft) {
    CreationRequest request;
    const AiPosition& position = aircraft.position;
    request.position.Latitude = position.latitude;
    request.position.Longitude = position.longitude;
    request.position.Altitude = position.altitude;
    // The aircraft keeps its angles in radians, while the request takes degrees: a heading of pi
    // becomes 180.
    request.position.Pitch = position.pitch * g_degreesPerRadian;
    request.position.Bank = position.bank * g_degreesPerRadian;
    request.position.Heading = position.heading * g_degreesPerRadian;
    request.position.OnGround = 0;
    request.position.Airspeed = 0;
    request.callsign = aircraft.callsign;
    // The request owns its copy of the title, so it stays usable if the aircraft leaves the list
    // while the request waits.
    request.title = std::string(aircraft.title);
    request.hexId = aircraft.hexId;
    return request;
}

// The request goes to the simulator link at the hand-over after those
// waiting before it; the object then moves once its follow-up is done.
void lf_buildCreationRequest(std::uint32_t t) {
    if (g_idsToCreate.empty())
        return;
    const std::uint32_t hexId = g_idsToCreate.back();
    g_idsToCreate.pop_back();
    // The aircraft may have gone since its id was queued; the id is then simply used up.
    LiveAircraft* aircraft = gf_findLiveByHexId(hexId);
    if (!aircraft)
        return;
    // Predicts the tick at which this request leaves the queue. With t = 120 and two requests
    // waiting, (2 + 1 + 2) * 50 = 250: ticks 150 and 200 serve the two, 250 this one. At t = 150
    // with none waiting it gives 200, because this tick's hand-over has already run.
    const std::uint32_t handOver =
        (t / g_creationHandOverTicks + 1 + g_liveCreationQueue.size()) * g_creationHandOverTicks;
    // Must come before the request is built, which copies the position set here.
    gf_startWhereReported(*aircraft, static_cast<std::int32_t>(handOver) + g_createdFollowUpTicks);
    g_liveCreationQueue.push_back(lf_creationRequest(*aircraft));
}

void lf_refreshUserState() {
    const UserState user = gf_requestUserPosition();
    g_userState.store(user);
    gf_setReaderUserFix(UserFix{user.latitude, user.longitude, user.altitude});
}

} // namespace

void gf_trafficTick() {
    // Buffered slices handed over after the traffic run start took them
    // are matched whole before anything moves.
    gf_matchBufferedSlices();
    // Read once, so that the hand-over and the prediction of later hand-overs work from the same
    // tick.
    const std::uint32_t t = g_tick.load();
    gf_processSimEvents();
    gf_moveLiveAircraft();
    lf_handOver(t);
    lf_matchPending();
    lf_buildCreationRequest(t);
    if (t % 20 == 0)
        gf_requestAircraftInRange();
    if (t % 100 == 0)
        lf_refreshUserState();
    g_tick.fetch_add(1);
}

bool gf_removeFarthestBeyond(double distanceNm) {
    const UserState user = g_userState.load();
    double best = distanceNm;
    LiveAircraft* farthest = nullptr;
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.state != AI_IN_SIM)
            continue;
        const double d = gf_distanceNm(user.latitude, user.longitude, aircraft.position.latitude,
                                       aircraft.position.longitude);
        // The margin applies to each new candidate too: with distanceNm 10, an aircraft at 12 nm
        // is taken and a later one at 12.05 nm does not replace it.
        if (d > best + 0.1) {
            best = d;
            farthest = &aircraft;
        }
    }
    if (!farthest)
        return true;
    gf_removeAiAircraft(*farthest);
    return false;
}

void gf_trimLiveToMax() {
    const std::int32_t limit = MAX_LIVE.get();
    if (limit < 0)
        return;
    const auto inSimulator =
        std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                      [](const LiveAircraft& aircraft) { return aircraft.state == AI_IN_SIM; });
    // With 53 in the simulator and a limit of 50 this runs three times. The -1.0 lets even an
    // aircraft at the user's own spot qualify. Each removal must take its aircraft out of
    // AI_IN_SIM at once, or the next pass could pick it again.
    for (auto excess = inSimulator - limit; excess > 0; --excess)
        gf_removeFarthestBeyond(-1.0);
}

/*
 * Carries live and parked AI aircraft from the simulator's reply to their creation through to the
 * erasing of their records. Once per tick gf_processSimEvents takes the waiting events, hands them
 * one by one to lf_handleEvent, and then advances the follow-ups, a countdown between creation and
 * AI_IN_SIM. Removal takes two steps: gf_removeAiAircraft marks the record and queues the object
 * id, and the record goes when the removed event comes back. Handlers share g_liveAircraft and
 * g_parkedAircraft, whose records can be erased under them, so pointers are looked up afresh for
 * each event. g_simFollowUps is touched under g_simEventMutex.
 */
#include "traffic/lifecycle/lifecycle.h"

#include "airport_data/stands.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/numeric.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "liveries/match_statistics.h"
#include "sim_link/sim_link.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/lifecycle/object_ids.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/parking/park_airport.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Follow-up counts: the lights are toggled twice, the aircraft is handed
// over at the end.
constexpr std::uint32_t kFullSpoilers = 16383;

// The events of one tick, taken out of g_simEvents. Main-loop thread.
std::vector<SimEvent> g_takenEvents;

// Object id -> position in g_liveAircraft, sorted, for the ground data and
// static CGs of one tick: every 20th tick brings ground data for each live
// aircraft near the ground, and a scan of the records for each event made
// that tick quadratic in the traffic. Built when first needed in a tick
// with many events; any other kind of event may create, remove or move
// records and so drops it. The vector keeps its block: steady ticks do
// not allocate. Main-loop thread.
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_liveByObjectId;
bool g_liveByObjectIdValid = false;
// Below this many events the plain scan is cheaper than building the index.
constexpr std::size_t kEventsForIndex = 8;

// The same record gf_findLiveByObjectId finds (the first of equal ids).
LiveAircraft* lf_findLiveForEvent(std::uint32_t objectId) {
    // Id 0 must take the scan: the index leaves out records without an object id.
    if (g_takenEvents.size() < kEventsForIndex || objectId == 0)
        return gf_findLiveByObjectId(objectId);
    if (!g_liveByObjectIdValid) {
        g_liveByObjectId.clear();
        for (std::size_t i = 0; i < g_liveAircraft.size(); ++i)
            if (g_liveAircraft[i].objectId != 0)
                g_liveByObjectId.emplace_back(g_liveAircraft[i].objectId, static_cast<std::uint32_t>(i));
        // Pairs sort by id, then by position, so of equal ids the lowest position comes first.
        // With id 7 at positions 5 and 2 the order is (7,2), (7,5), and the search for (7,0) below
        // stops at (7,2), the record a front-to-back scan meets first.
        std::sort(g_liveByObjectId.begin(), g_liveByObjectId.end());
        g_liveByObjectIdValid = true;
    }
    const auto found = std::lower_bound(g_liveByObjectId.begin(), g_liveByObjectId.end(),
                                        std::pair<std::uint32_t, std::uint32_t>(objectId, 0));
    // lower_bound stops at the next larger id when this one is absent, hence the second test.
    if (found == g_liveByObjectId.end() || found->first != objectId)
        return nullptr;
    return &g_liveAircraft[found->second];
}

// Frees the stand with this number; 0 means the aircraft holds none. The loop does not stop at the
// first match, so entries sharing a number are all freed.
void lf_clearStandOccupied(std::uint32_t standId) {
    if (standId == 0)
        return;
    for (Stand& stand : g_stands)
        if (stand.number == standId)
            stand.occupied = 0;
}

// The position comes from pointer subtraction, so the record must be an element of this very
// vector. The pointer must not be used afterwards.
template <typename Record>
void lf_eraseRecord(std::vector<Record>& records, const Record* record) {
    gf_eraseUnordered(records, static_cast<std::size_t>(record - records.data()));
}

// Retracts the spoilers by sending position 0; rotorcraft are left out, here as at touchdown.
void lf_spoilersRetracted(const AiAircraft& aircraft) {
    if (aircraft.category != CATEGORY_ROTORCRAFT)
        gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_SPOILERS_SET, 0);
}

// The end of a live creation's follow-up: the aircraft flies from here.
void lf_putIntoSimulator(LiveAircraft& aircraft) {
    aircraft.state = AI_IN_SIM;
    const std::uint32_t id = aircraft.objectId;
    // The first sample decides between ground and air. A record without samples takes the airborne
    // path below.
    if (!aircraft.samples.empty() && !aircraft.samples.front().airborne) {
        lf_spoilersRetracted(aircraft);
        // A parked aircraft gets its engines shut down, one on the ground in another phase gets
        // them started.
        const bool atStand = aircraft.phase == PHASE_PARKED;
        gf_queueClientEvent(id, atStand ? CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN : CLIENT_EVENT_ENGINE_AUTO_START,
                            0);
        if (atStand)
            gf_queueLights(id, NAV_LIGHTS_WHILE_PARKED.get() ? 1 : 0, 0, 0, 0, 0, 1, 1);
        else
            gf_queueLights(id, 1, 1, 0, aircraft.phase == PHASE_TAXI ? 1 : 0, 0, 1, 1);
        // Lever and flap settings follow category and phase: a taxiing airliner gets throttle 0
        // and flaps 1, a parked helicopter throttle 4 and flaps 0.
        gf_setThrottle(aircraft, aircraft.category == CATEGORY_ROTORCRAFT ? 4 : 0);
        gf_setFlaps(aircraft, aircraft.phase == PHASE_TAXI ? 1 : 0);
        return;
    }
    gf_queueClientEvent(id, CLIENT_EVENT_ENGINE_AUTO_START, 0);
    lf_spoilersRetracted(aircraft);
    // Two of the lights depend on altitude, the last one on height above ground. At 9000 ft and
    // 1500 ft above ground, low is 1 and the last value 0; at 12000 ft over low terrain it is the
    // other way round.
    const std::uint32_t low = aircraft.position.altitude <= 10000.0 ? 1 : 0;
    gf_queueLights(id, 1, 1, low, 0, 1, low, aircraft.heightAboveGround >= 2000.0 ? 1 : 0);
}

// A removal asked for while the object id was not yet known: the object is
// removed now that the simulator named it.
void lf_removeLateObject(AiAircraft& aircraft) {
    // The mark is set when the removal found no object id. A removal that did know the id has
    // queued it already, and the missing mark keeps it from being queued twice.
    if (aircraft.removeWhenCreated != 0 && aircraft.objectId != 0)
        g_removalQueue.push_back(aircraft.objectId);
}

// Ends the countdown of a live aircraft. The state is tested first because lf_putIntoSimulator
// would overwrite AI_REMOVING with AI_IN_SIM and the pending removal would be lost.
void lf_finishLiveFollowUp(LiveAircraft& aircraft) {
    if (aircraft.state == AI_REMOVING) {
        lf_removeLateObject(aircraft);
        return;
    }
    lf_putIntoSimulator(aircraft);
    if (aircraft.removeWhenCreated != 0)
        gf_removeAiAircraft(aircraft);
}

// Parked counterpart of lf_finishLiveFollowUp. The object id is stored here, from the event, not
// on arrival of the creation event as for live aircraft. Hence a removal asked for during the
// countdown can find id 0 and be deferred. The id is stored even for a record being removed: the
// queue needs it now, and lf_objectRemoved finds the record by it later.
void lf_finishStaticFollowUp(AiAircraft& aircraft, std::uint32_t objectId) {
    if (aircraft.state == AI_REMOVING) {
        aircraft.objectId = objectId;
        lf_removeLateObject(aircraft);
        return;
    }
    aircraft.state = AI_IN_SIM;
    aircraft.objectId = objectId;
    gf_shutDownAtStand(aircraft);
    if (LOG.get())
        gf_logFormat("{:8}: {:8} parked {}", gf_standText(aircraft.standId), aircraft.callsign,
                     gf_logTimeStamp());
    if (aircraft.removeWhenCreated != 0)
        gf_removeAiAircraft(aircraft);
}

// Stores the new object's data at once and starts the countdown to the hand-over. An object id
// below 3 is refused before the follow-up is queued, so such a record does not reach AI_IN_SIM
// through this event.
void lf_liveCreated(const SimEvent& event) {
    LiveAircraft* aircraft = gf_findLiveByHexId(event.hexId);
    if (!aircraft)
        return;
    if (event.objectId < 3) {
        gf_logError(fmt::format("{} objectId in liveAIAdded {}", aircraft->callsign, event.objectId));
        return;
    }
    liveAIAdded(*aircraft, event);
    // Locked just for the push: liveAIAdded may take g_simConnectMutex to send the flight plan,
    // and the two locks are not held together here.
    const std::lock_guard lock(g_simEventMutex);
    g_simFollowUps.push_back(event);
}

// The flight plan of a removed aircraft goes with it; a missing file is no
// fault, any other file-system error is.
void lf_deletePlan(const LiveAircraft& aircraft) {
    // The file name is built from the object id, so this must run while the record still exists
    // and carries its id.
    if (aircraft.flightPlanWritten)
        std::filesystem::remove(g_planFolder / gf_planFileName(aircraft.objectId));
}

// Completes a removal. In AI_LIVERY_CHANGE the object went merely to come back with another
// livery: the record stays, loses its object id and returns to AI_NOT_CREATED. Its recreated flag
// later suppresses a second "parks" log line. In any other state the record is erased, live
// records being searched before parked ones.
void lf_objectRemoved(const SimEvent& event) {
    if (LiveAircraft* aircraft = gf_findLiveByObjectId(event.objectId)) {
        if (aircraft->state == AI_LIVERY_CHANGE) {
            aircraft->state = AI_NOT_CREATED;
            aircraft->recreated = true;
            aircraft->throttleStep = 5;
            aircraft->flapsStep = 4;
            aircraft->objectId = 0;
            return;
        }
        lf_deletePlan(*aircraft);
        lf_eraseRecord(g_liveAircraft, aircraft);
    } else if (AiAircraft* parked = gf_findParkedByObjectId(event.objectId)) {
        lf_eraseRecord(g_parkedAircraft, parked);
    }
}

// Takes over the ground report of a live aircraft. In this event hexId is no aircraft number but
// the on-ground flag, valueA is the ground elevation and valueB the height above ground.
void lf_groundData(const SimEvent& event) {
    LiveAircraft* aircraft = lf_findLiveForEvent(event.objectId);
    if (!aircraft)
        return;
    // Runs before the altitude is set: a detected landing sets onGround, so the same event already
    // puts the aircraft on the ground. onGround also keeps later reports from detecting the
    // landing again, and a countdown of 2 or more holds detection off.
    if (event.hexId == 1 && !aircraft->onGround && aircraft->takeOffCountdown <= 1)
        lf_detectLanding(*aircraft);
    aircraft->heightAboveGround = event.valueB;
    // The reference point sits the static CG height above the terrain: ground at 430 ft and a CG
    // height of 12 ft give 442 ft.
    if (aircraft->onGround || aircraft->takeOffCountdown >= 2)
        aircraft->position.altitude = aircraft->staticCgHeightFt + event.valueA;
}

void lf_staticCg(const SimEvent& event) {
    LiveAircraft* aircraft = lf_findLiveForEvent(event.objectId);
    if (!aircraft)
        return;
    // Heights outside 1 to 35 ft are logged and the previous value is kept.
    if (event.valueA < 1.0 || event.valueA > 35.0)
        gf_logError(fmt::format("{}: static CG {:.1F}ft wrong?", gf_aircraftText(*aircraft), event.valueA));
    else
        aircraft->staticCgHeightFt = event.valueA;
    // Pitch is in radians; accepted is more than -1 and up to 2.5 degrees. A reported 3 degrees is
    // replaced by 0.7.
    const bool usable = event.valueB > -1.0 * g_radiansPerDegree && event.valueB <= 2.5 * g_radiansPerDegree;
    aircraft->staticPitch = usable ? event.valueB : 0.7 * g_radiansPerDegree;
}

// A record not yet created is marked for erasing, one in the simulator is removed there. Other
// states, such as a removal under way, are left alone.
void lf_blocked(const SimEvent& event) {
    LiveAircraft* aircraft = gf_findLiveByHexId(event.hexId);
    if (!aircraft)
        return;
    if (aircraft->state == AI_NOT_CREATED) {
        gf_logLine(fmt::format("{} will be removed from buffer while blocked", gf_aircraftText(*aircraft)));
        aircraft->eraseMark = 1;
    } else if (aircraft->state == AI_IN_SIM) {
        gf_logLine(
            fmt::format("{} removed from simulator immediately while blocked", gf_aircraftText(*aircraft)));
        gf_removeAiAircraft(*aircraft);
    }
}

// The record goes before the title is reported: the report may end the
// run (user error 81) and must not leave the aircraft to be created again.
void lf_creationFailed(const SimEvent& event) {
    // A copy, because the pointer is stale once the record is erased and the report still needs
    // the data. Numbers above g_staticHexIdLimit belong to live aircraft, the rest to parked ones.
    AiAircraft failed;
    if (event.hexId > g_staticHexIdLimit) {
        LiveAircraft* aircraft = gf_findLiveByHexId(event.hexId);
        if (!aircraft)
            return;
        failed = *aircraft;
        lf_eraseRecord(g_liveAircraft, aircraft);
    } else {
        AiAircraft* aircraft = gf_findParkedByHexId(event.hexId);
        if (!aircraft)
            return;
        failed = *aircraft;
        lf_eraseRecord(g_parkedAircraft, aircraft);
    }
    gf_recordFailedLivery(failed, failed.title);
}

// Dispatches one event. The index is dropped before the handler runs, so a ground report later in
// the same tick rebuilds it from the changed records.
void lf_handleEvent(const SimEvent& event) {
    if (event.kind != SIM_EVENT_GROUND_DATA && event.kind != SIM_EVENT_STATIC_CG)
        g_liveByObjectIdValid = false;
    switch (event.kind) {
    case SIM_EVENT_LIVE_CREATED:
        lf_liveCreated(event);
        break;
    case SIM_EVENT_STATIC_CREATED: {
        // Parked aircraft have nothing to do on arrival; their record is filled in when the
        // countdown ends.
        const std::lock_guard lock(g_simEventMutex);
        g_simFollowUps.push_back(event);
        break;
    }
    case SIM_EVENT_REMOVED:
        lf_objectRemoved(event);
        break;
    case SIM_EVENT_GROUND_DATA:
        lf_groundData(event);
        break;
    case SIM_EVENT_STATIC_CG:
        lf_staticCg(event);
        break;
    case SIM_EVENT_BLOCKED:
        lf_blocked(event);
        break;
    case SIM_EVENT_CREATE_FAILED:
        lf_creationFailed(event);
        break;
    default:
        gf_logError(fmt::format("unknown simulator event kind {}", event.kind));
        break;
    }
}

// Drops every queued request with this callsign and, through eraseAircraft, the record belonging
// to it; otherwise a record would remain whose creation is no longer asked for. The remaining
// requests keep their order. True when at least one was dropped.
bool lf_cancelIn(std::deque<CreationRequest>& queue, const std::string& callsign,
                 void (*eraseAircraft)(std::uint32_t hexId)) {
    bool dropped = false;
    std::deque<CreationRequest> kept;
    for (CreationRequest& request : queue) {
        if (request.callsign == callsign) {
            dropped = true;
            eraseAircraft(request.hexId);
        } else {
            kept.push_back(std::move(request));
        }
    }
    queue.swap(kept);
    return dropped;
}

const WindowControl* const g_parkingControls[] = {
    &parking_percentage, &INITIAL_LOAD_ONLY,   &PARK_FAKE,  &PARK_SOFT,
    &CUSTOM_MAX_PARK,    &RT_PARKTRAFFIC_ONLY, &MAX_FIT_FL, &WEEK};

} // namespace

// The tick's entry point. Events are handled before the mutex is taken, since the creation
// handlers lock it themselves.
void gf_processSimEvents() {
    gf_takeSimEvents(g_takenEvents);
    g_liveByObjectIdValid = false; // the records changed since the last tick
    for (const SimEvent& event : g_takenEvents)
        lf_handleEvent(event);
    g_takenEvents.clear();
    const std::lock_guard lock(g_simEventMutex);
    bool finished = false;
    // Finished entries are merely marked with negative ticks here and erased in one pass
    // afterwards, so the vector does not change during the loop.
    for (SimEvent& followUp : g_simFollowUps)
        gf_allLightsToggle(finished, followUp);
    if (finished)
        std::erase_if(g_simFollowUps, [](const SimEvent& followUp) { return followUp.followUpTicks < 0; });
}

// Fills the record from the creation event. The object id must be stored first: the plan's file
// name, the gear command and the CG request all use it.
void liveAIAdded(LiveAircraft& aircraft, const SimEvent& event) {
    if (event.objectId < 3) {
        gf_logError(fmt::format("{} objectId in liveAIAdded {}", aircraft.callsign, event.objectId));
        return;
    }
    aircraft.objectId = event.objectId;
    aircraft.heightAboveGround = event.valueB;
    if (!aircraft.samples.empty() && !aircraft.samples.front().airborne) {
        aircraft.onGround = true;
        gf_setGear(aircraft, 1);
        aircraft.altitudeStep = 0.0;
        if (aircraft.phase == PHASE_PARKED) {
            aircraft.parkedSince = gf_loadNowSlot();
            if (LOG.get() && !aircraft.recreated)
                gf_logFormat("{:8}: {:8} parks {}", gf_standText(aircraft.standId), aircraft.callsign,
                             gf_logTimeStamp());
            // The stand now belongs to a live aircraft, so planned static aircraft for it are
            // dropped.
            std::erase_if(g_staticParkingPlan,
                          [&](const StaticParkingEntry& entry) { return entry.standId == aircraft.standId; });
        }
        aircraft.recreated = false;
        aircraft.takeOffCountdown = 1;
    }
    if (!aircraft.origin.empty() && !aircraft.destination.empty())
        lf_sendFlightPlan(aircraft);
    gf_requestStaticCg(aircraft.objectId);
}

// Advances one follow-up by a tick. While counting, a live aircraft's lights are toggled at ticks
// 50 and 100, the second toggle undoing the first. The call after the counter has reached
// g_createdFollowUpTicks does the hand-over, looking the record up by hex id because it may have
// been erased meanwhile.
void gf_allLightsToggle(bool& finished, SimEvent& followUp) {
    if (followUp.followUpTicks < 0)
        return;
    if (followUp.followUpTicks < g_createdFollowUpTicks) {
        ++followUp.followUpTicks;
        if (followUp.kind == SIM_EVENT_LIVE_CREATED &&
            (followUp.followUpTicks == 50 || followUp.followUpTicks == 100) &&
            !gf_sendClientEvent(followUp.objectId, CLIENT_EVENT_ALL_LIGHTS_TOGGLE, 0))
            gf_logError("SimConnect gf_allLightsToggle fails");
        return;
    }
    // An entry whose aircraft is gone is dropped too: a later aircraft may
    // carry the same static number.
    if (followUp.kind == SIM_EVENT_LIVE_CREATED) {
        if (LiveAircraft* aircraft = gf_findLiveByHexId(followUp.hexId))
            lf_finishLiveFollowUp(*aircraft);
    } else if (AiAircraft* aircraft = gf_findParkedByHexId(followUp.hexId)) {
        lf_finishStaticFollowUp(*aircraft, followUp.objectId);
    }
    followUp.followUpTicks = -1;
    finished = true;
}

// Starts a removal. Without a creation under way there is no object, so the record is just marked
// for erasing. Otherwise the stand is freed at once, while the record stays in AI_REMOVING until
// lf_objectRemoved erases it.
void gf_removeAiAircraft(AiAircraft& aircraft) {
    if (aircraft.state == AI_NOT_CREATED) {
        aircraft.eraseMark = 1;
        return;
    }
    lf_clearStandOccupied(aircraft.standId);
    aircraft.state = AI_REMOVING;
    gf_dropSelectedObject(aircraft.objectId, "");
    if (aircraft.objectId != 0) {
        g_removalQueue.push_back(aircraft.objectId);
    } else {
        gf_logError(fmt::format("removing act {} with objectId=0 ?", gf_aircraftText(aircraft)));
        // The creation is under way; the object goes once the simulator
        // names it (end of the follow-up).
        aircraft.removeWhenCreated = 1;
    }
}

// Withdraws a live aircraft still waiting in the creation queue, together with its record. False
// means nothing was queued under this callsign.
bool gf_cancelQueuedCreation(const std::string& callsign) {
    return lf_cancelIn(g_liveCreationQueue, callsign, [](std::uint32_t hexId) {
        if (LiveAircraft* aircraft = gf_findLiveByHexId(hexId))
            lf_eraseRecord(g_liveAircraft, aircraft);
    });
}

bool gf_cancelQueuedParkedCreation(const std::string& callsign) {
    return lf_cancelIn(g_parkedCreationQueue, callsign, [](std::uint32_t hexId) {
        if (AiAircraft* aircraft = gf_findParkedByHexId(hexId))
            lf_eraseRecord(g_parkedAircraft, aircraft);
    });
}

// Locks the parking controls and raises g_parkingBusy; gf_enableParkingControls is the
// counterpart.
void gf_disableParkingControls() {
    g_parkingBusy.store(1);
    gf_setStatusValue(g_statusWindow.parkingBusy, 1, StatusBand::parking);
    for (const WindowControl* control : g_parkingControls)
        gf_enableControl(*control, false);
    gf_enableControl(g_flushStaticButton, false);
    gf_enableControl(g_reReadButton, false);
    gf_clearMessage();
    gf_invalidateBand(StatusBand::parameters);
}

void gf_enableParkingControls() {
    g_parkingBusy.store(0);
    gf_setStatusValue(g_statusWindow.parkingBusy, 0, StatusBand::parking);
    gf_setStatusValue(g_statusWindow.minutesToRenewal, 19, StatusBand::parking);
    // Unlike the disabling, this does not run through g_parkingControls: two of them are enabled
    // directly, then gf_parkTrafficOnlyControls is called.
    gf_enableControl(CUSTOM_MAX_PARK, true);
    gf_enableControl(RT_PARKTRAFFIC_ONLY, true);
    gf_parkTrafficOnlyControls();
    gf_enableControl(g_flushStaticButton, true);
    gf_enableControl(g_reReadButton, true);
    gf_clearMessage();
    gf_invalidateBand(StatusBand::parameters);
}

// Called at the first ground contact lf_groundData sees. An aircraft on approach or in a landing
// stage starts its landing roll; one in neither just gets the ground values at the end. During
// lift-off or removal nothing changes, so onGround stays false.
void lf_detectLanding(LiveAircraft& aircraft) {
    if (aircraft.state == AI_REMOVING || aircraft.phase == PHASE_LIFT_OFF)
        return;
    if (aircraft.landingStage != 0 || aircraft.approach) {
        aircraft.landingRoll = true;
        aircraft.derotation = true;
        aircraft.touchdownHeading = aircraft.position.heading;
        aircraft.approach = false;
        aircraft.landed = true;
        // The origin is logged only for arrivals at the park airport whose route is known.
        const bool home = !aircraft.origin.empty() && !aircraft.destination.empty() &&
                          aircraft.destination == gf_parkAirportPlace().iata;
        gf_logFormat("          {:8} landed{}{} {}", aircraft.callsign, home ? " from " : "",
                     home ? std::string_view(aircraft.origin) : std::string_view(), gf_logTimeStamp());
        if (aircraft.category != CATEGORY_ROTORCRAFT)
            gf_queueClientEvent(aircraft.objectId, CLIENT_EVENT_SPOILERS_SET, kFullSpoilers);
        if (aircraft.category != CATEGORY_LIGHT) {
            // Reverse thrust: FSLTL models take it as a negative lever.
            const double throttle = aircraft.fsltlTitle ? -100.0 : 100.0;
            gf_setAiControls(aircraft.objectId, AiControls{100.0, throttle, throttle});
        }
        const double ticks = aircraft.touchdownTicks;
        // Spreads the levelling over the touchdown ticks: pitch 0.05 towards a static 0.01 in 20
        // ticks gives -0.002 per tick, and bank 0.04 likewise -0.002. The test also keeps a zero
        // count out of the division.
        if (ticks > 0.0) {
            aircraft.pitchStep = (aircraft.staticPitch - aircraft.position.pitch) / ticks;
            aircraft.bankStep = -aircraft.position.bank / ticks;
        } else {
            gf_logLine(fmt::format("{} ! onGround slots {:.1F}", aircraft.callsign, ticks));
            aircraft.pitchStep = aircraft.staticPitch;
            aircraft.bankStep = 0.0;
        }
        g_newLiveIds.push_back(aircraft.hexId);
    }
    aircraft.onGround = true;
    aircraft.altitudeStep = 0.0;
    aircraft.takeOffCountdown = 1;
}

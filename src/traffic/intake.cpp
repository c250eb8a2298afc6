// The batch hand-over, new live aircraft and their livery, and the identity
// update of a known one.
#include "traffic/intake.h"

#include "core/data_base.h"
#include "core/log.h"
#include "core/regcode_lookup.h"
#include "core/settings.h"
#include "liveries/match_statistics.h"
#include "liveries/matcher.h"
#include "traffic/conflicts.h"
#include "traffic/motion.h"
#include "traffic/object_ids.h"
#include "traffic/park_airport.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// A report time this far from the batch's median is not believed; its
// record is due with the median (ticks, one day).
constexpr double kLargestOffsetTicks = 8640000.0;
// A standing aircraft's report is taken at most this often (seconds), as
// the time filter takes the repeats of its position.
constexpr double kStandingRepeatSeconds = 15.0;

// The due tick's offset from the batch's base: tenths of a second,
// truncated toward zero, in ticks of 1/100 s.
std::int64_t lf_offsetTicks(double time, double median) {
    const double tenths = std::trunc(10.0 * (time - median));
    if (!std::isfinite(tenths) || std::fabs(10.0 * tenths) > kLargestOffsetTicks)
        return 0;
    return 10 * static_cast<std::int64_t>(tenths);
}

double lf_medianTime(const std::vector<LiveTrafficRecord>& batch) {
    std::vector<double> times;
    times.reserve(batch.size());
    for (const LiveTrafficRecord& record : batch)
        times.push_back(record.time);
    // NaN sorts nowhere; such a record gets no offset anyway.
    std::sort(times.begin(), times.end(), [](double a, double b) { return a < b; });
    return times[times.size() / 2];
}

void lf_makeLiveAircraft(const LiveTrafficRecord& record) {
    AircraftDescriptor descriptor = record;
    if (descriptor.type.empty())
        descriptor.type = gf_typeOfRegistration(record.registration);
    if (!gf_isKnownType(descriptor.type)) {
        const std::string registered = gf_typeOfRegistration(record.registration);
        if (registered.empty())
            return;
        descriptor.type = registered;
    }
    if (!gf_categoryShown(static_cast<std::uint32_t>(gf_typeCategory(descriptor.type))) ||
        !gf_isAltitudePlausible(record))
        return;
    descriptor.coupledCallsign1 = record.callsign;
    descriptor.coupledCallsign2.clear();
    descriptor.coupledSearched = 0;
    AircraftBase base(descriptor);
    base.hexId = record.hexId;
    gf_setLivePerformance(base);
    g_liveAircraft.emplace_back(gf_sampleOf(record), base, record.time);
}

// The route of an aircraft in the simulator follows the reports; true when
// it changed or a missing part was filled in.
bool lf_updateRoute(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    bool filled = false;
    if (aircraft.destination.empty() && !record.destination.empty()) {
        aircraft.destination = record.destination;
        filled = true;
    }
    if (aircraft.origin.empty() && !record.origin.empty()) {
        aircraft.origin = record.origin;
        filled = true;
    }
    if (filled || record.origin.empty() || record.destination.empty() || record.origin == aircraft.origin ||
        record.destination == aircraft.destination)
        return filled;
    // A return flight reported while the aircraft still stands at the park
    // airport keeps the route it arrived with.
    const std::string iata = gf_parkAirportPlace().iata;
    if (!iata.empty() && aircraft.origin == iata && record.destination == aircraft.origin)
        return false;
    aircraft.origin = record.origin;
    aircraft.destination = record.destination;
    if (aircraft.onGround && aircraft.phase != PHASE_TAXI_TO_STAND && aircraft.phase != PHASE_PARKED) {
        if (aircraft.phase != PHASE_TAXI) {
            aircraft.previousPhase = aircraft.phase;
            aircraft.phase = PHASE_TAXI;
        }
        aircraft.targetHeading = aircraft.position.heading;
    }
    return true;
}

// Answers whether the callsign changed; refused is set when the sample must
// be refused (a ghost of a live aircraft).
bool lf_updateCallsign(LiveAircraft& aircraft, const LiveTrafficRecord& record, bool& refused) {
    const std::string& callsign = record.callsign;
    // An unreported callsign says nothing about the aircraft's own.
    if (callsign.empty() || callsign == aircraft.callsign || callsign == aircraft.registration)
        return false;
    if (callsign.back() == '_') {
        if (gf_isGhostModelAlive(callsign)) {
            refused = true;
            return false;
        }
    } else {
        gf_removeGhost(callsign);
    }
    aircraft.callsign = callsign;
    aircraft.coupledCallsign1 = callsign;
    aircraft.coupledCallsign2.clear();
    return true;
}

// The object is created again under the new identity.
void lf_startLiveryChange(LiveAircraft& aircraft) {
    if (LOG.get())
        gf_logLine(fmt::format("          {}", gf_aircraftText(aircraft)));
    gf_holdPositionForLiveryChange(aircraft);
    aircraft.keptHeading = aircraft.position.heading;
    aircraft.keptHeadingValid = true;
    gf_dropSelectedObject(aircraft.objectId, aircraft.callsign);
    g_removalQueue.push_back(aircraft.objectId);
}

// Whether the sample may be appended after the aircraft's identity followed
// the record.
bool lf_updateIdentity(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (aircraft.takeOffRoll || aircraft.approach)
        return true;
    if (aircraft.state == AI_NOT_CREATED) {
        if (!record.destination.empty() && record.destination != aircraft.destination)
            aircraft.destination = record.destination;
        if (!record.origin.empty() && record.origin != aircraft.origin)
            aircraft.origin = record.origin;
        if (aircraft.registration.empty())
            aircraft.registration = record.registration;
        if (aircraft.callsign.empty())
            aircraft.callsign = record.callsign;
        return true;
    }
    if (aircraft.state != AI_IN_SIM || aircraft.phase < PHASE_TAXI || aircraft.phase == PHASE_NEW)
        return true;
    const bool routeChanged = lf_updateRoute(aircraft, record);
    bool refused = false;
    const bool callsignChanged = lf_updateCallsign(aircraft, record, refused);
    if (refused)
        return false;
    if (!routeChanged && !callsignChanged)
        return true;
    if (!GUID_CHANGES.get())
        return true;
    lf_startLiveryChange(aircraft);
    return false;
}

} // namespace

void gf_takeTrafficBatch(RtTrafficClient& client, std::uint32_t delaySeconds) {
    std::vector<LiveTrafficRecord>& batch = client.live;
    if (batch.empty()) {
        client.timeStamp.store(0.0);
        return;
    }
    const double median = lf_medianTime(batch);
    const std::int64_t base = static_cast<std::int64_t>(g_tick.load()) + std::int64_t{delaySeconds} * 100;
    for (LiveTrafficRecord& record : batch)
        record.dueTick = static_cast<std::uint32_t>(base + lf_offsetTicks(record.time, median));
    if (delaySeconds != g_regularDelaySeconds) {
        // The traffic run start holds the main loop back until the last
        // slice is matched; the lock keeps the exit sequence, which may run
        // meanwhile, out of the lists.
        const std::lock_guard lock(g_trafficMutex);
        for (const LiveTrafficRecord& record : batch)
            gf_matchTrafficItem(record);
    } else {
        const std::lock_guard lock(g_liveItemsMutex);
        // The swap hands the batch over whole and gives the reader the
        // emptied room of the batch before.
        if (g_mainLoopActive && g_pendingLiveItems.empty())
            g_pendingLiveItems.swap(batch);
    }
    batch.clear();
}

void gf_setMainLoopActive(bool active) {
    const std::lock_guard lock(g_liveItemsMutex);
    g_mainLoopActive = active;
}

void gf_matchTrafficItem(const LiveTrafficRecord& record) {
    for (LiveAircraft& aircraft : g_liveAircraft)
        if (lf_takeSampleFor(aircraft, record))
            return;
    if (!record.callsign.empty()) {
        for (const LiveAircraft& aircraft : g_liveAircraft)
            if (aircraft.callsign == record.callsign && aircraft.type == record.type)
                return;
    }
    lf_makeLiveAircraft(record);
}

bool gf_isAltitudePlausible(const LiveTrafficRecord& record) {
    // With a speed (reported, or from the positions) an airborne reading this
    // low is fast: a final approach or a climb-out, not a taxi.
    if (record.altitude >= 10000.0 || record.altitude <= 0.0 || record.groundSpeedKnown)
        return true;
    if (gf_parkAirportPlace().icao.empty())
        return true;
    return std::fabs(record.altitude - g_parkAirportElevation.load()) > 120.0;
}

bool gf_chooseLiveTitle(LiveAircraft& aircraft) {
    if (!aircraft.title.empty())
        return true;
    auto cached = g_liveTitleCache.find(aircraft.hexId);
    if (cached != g_liveTitleCache.end() && lf_isRefusedTitle(cached->second)) {
        g_liveTitleCache.erase(cached);
        cached = g_liveTitleCache.end();
    }
    if (cached != g_liveTitleCache.end()) {
        aircraft.title = cached->second;
        aircraft.fsltlTitle = aircraft.title.find("FSLTL_") != std::string_view::npos ? 1 : 0;
        if (LOG.get() && !aircraft.recreated)
            gf_logLine(fmt::format("          {} =c= {}", gf_aircraftText(aircraft), aircraft.title));
        return true;
    }
    gf_matchLiveLivery(aircraft);
    if (aircraft.title.empty())
        return false;
    g_liveTitleCache[aircraft.hexId] = aircraft.title;
    return true;
}

bool gf_isGhostModelAlive(const std::string& callsign) {
    if (callsign.empty())
        return false;
    const std::string model = callsign.substr(0, callsign.size() - 1);
    return std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& aircraft) {
        return aircraft.callsign == model && aircraft.state != AI_REMOVING;
    });
}

namespace {

// The report after the judgement of its position: the time and motion
// filters, the identity, and the sample.
void lf_takeJudged(LiveAircraft& aircraft, LiveTrafficRecord& record, bool stale) {
    const ReportNews news =
        aircraft.samples.empty() ? ReportNews::New : lf_reportNews(aircraft, record, stale);
    if (news != ReportNews::Jump)
        gf_noteReportedPosition(aircraft, record);
    if (news != ReportNews::New)
        return;
    if (aircraft.state == AI_NOT_CREATED && !gf_isAltitudePlausible(record))
        return;
    if (!lf_updateIdentity(aircraft, record))
        return;
    if (stale)
        lf_dropStaleStop(aircraft);
    gf_noteReport(aircraft, record);
    lf_appendSample(aircraft, gf_sampleOf(record));
}

// A position the aircraft cannot have reached is not flown to: it stands
// where it was last reported, and like a report of its standing there the
// hop keeps it alive, a sample at most every repeat time (the queue would
// run dry behind a run of hops, and the aircraft be removed).
void lf_standThrough(LiveAircraft& aircraft, const LiveTrafficRecord& record) {
    if (aircraft.samples.empty() || !(record.time - aircraft.lastTime > kStandingRepeatSeconds))
        return;
    LiveTrafficRecord standing = record;
    standing.lat = aircraft.lastReportLatitude;
    standing.lon = aircraft.lastReportLongitude;
    TrafficSample sample = gf_sampleOf(standing);
    sample.groundSpeed = 0.0;
    sample.stationary = true;
    aircraft.lastTime = record.time;
    lf_appendSample(aircraft, sample);
}

} // namespace

bool lf_takeSampleFor(LiveAircraft& aircraft, const LiveTrafficRecord& reported) {
    if (aircraft.hexId != reported.hexId)
        return false;
    if (aircraft.state == AI_LIVERY_CHANGE || aircraft.state == AI_REMOVING)
        return true;
    LiveTrafficRecord record = reported;
    lf_groundAltitudeGlitch(aircraft, record);
    GroundMove move = lf_judgeGroundMove(aircraft, record);
    if (move == GroundMove::RunMovedOn) {
        // The run's first report is taken first, as the one after stale
        // repeats; this one is judged from there.
        LiveTrafficRecord first = gf_runFirstRecord(aircraft, record);
        lf_takeJudged(aircraft, first, true);
        move = lf_judgeGroundMove(aircraft, record);
    }
    if (move == GroundMove::Hop)
        lf_standThrough(aircraft, record);
    else
        lf_takeJudged(aircraft, record, move == GroundMove::Stale);
    return true;
}

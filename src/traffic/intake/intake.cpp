// The batch hand-over, new live aircraft and their livery, and the identity
// update of a known one.
#include "traffic/intake/intake.h"

#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/regcode_lookup.h"
#include "core/settings.h"
#include "liveries/match_statistics.h"
#include "liveries/matcher.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/lifecycle/object_ids.h"
#include "traffic/motion/motion.h"
#include "traffic/parking/park_airport.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A standing aircraft's report is taken at most this often (seconds), as
// the time filter takes the repeats of its position.
constexpr double kStandingRepeatSeconds = 15.0;
// A taxi's pace (knots).
constexpr double kTaxiPaceKt = 15.0;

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

void gf_matchBufferedSlices() {
    for (const LiveTrafficRecord& record : gf_takeBufferedSliceItems())
        gf_matchTrafficItem(record);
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
    LiveryMatch match(aircraft, aircraft.category, aircraft.cargo);
    gf_matchLiveLivery(match);
    if (match.title.empty())
        return false;
    aircraft.title = match.title;
    aircraft.fsltlTitle = match.fsltlTitle;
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

// The aircraft was at a reported position (from) when it was first
// reported there and went on from there: the samples queued after that go,
// or those from dueTick on, and the position is taken when it has no sample
// (a report too near the last to be taken, or the feed's repeats of it).
void lf_goOnFrom(LiveAircraft& aircraft, const LiveTrafficRecord& from, std::int32_t dueTick) {
    lf_dropQueuedAfter(aircraft, dueTick);
    const TrafficSample& last = aircraft.samples.back();
    const bool queued = gf_distanceNm(from.lat, from.lon, last.latitude, last.longitude) <= g_positionNoiseNm;
    if (!queued && from.time > aircraft.positionSince) {
        LiveTrafficRecord taken = from;
        double progressKt = 0.0;
        lf_judgeMotion(aircraft, taken, aircraft.positionSince, progressKt);
        gf_noteReport(aircraft, taken);
        lf_appendSample(aircraft, gf_sampleOf(taken));
    } else if (gf_distanceNm(from.lat, from.lon, aircraft.lastReportLatitude, aircraft.lastReportLongitude) >
               g_positionNoiseNm) {
        // The last report taken was after it (the feed's position between).
        gf_noteReport(aircraft, from);
    }
}

// After stale repeats of a position (the stop) the aircraft was there when
// it was first reported and rolled on from there: the samples taken after
// that go (the repeats, and a feed's position between the stop and the
// report after it), and the report is judged from the stop. For a run that
// moved on, the same from the latest position seen before it, but the
// samples queued before the run began stay (the aircraft stood).
void lf_prepareCatchUp(LiveAircraft& aircraft, const LiveTrafficRecord& record, bool run) {
    // At a stand and in a push-back the phase's own tests judge the reports.
    if (aircraft.phase != PHASE_TAXI && aircraft.phase != PHASE_NEW)
        return;
    if (run) {
        // It left as long before the run's first report as a taxi takes
        // to get there, not at once (a creep) nor at the last moment (a
        // dash).
        const LiveTrafficRecord seen = gf_seenRecord(aircraft, record);
        const double travelTicks =
            gf_distanceNm(seen.lat, seen.lon, record.lat, record.lon) / kTaxiPaceKt * g_ticksPerHour;
        const std::int32_t left =
            static_cast<std::int32_t>(record.dueTick) - 1 - static_cast<std::int32_t>(travelTicks);
        lf_goOnFrom(aircraft, seen, std::max(left, static_cast<std::int32_t>(seen.dueTick)));
        return;
    }
    const LiveTrafficRecord stop = gf_stopRecord(aircraft, record);
    gf_backToStop(aircraft);
    lf_goOnFrom(aircraft, stop, static_cast<std::int32_t>(stop.dueTick));
}

// How a report is taken: as it comes; after stale repeats of a position
// (its progress counts from the stop); as the first of a run of reports
// beyond the aircraft's reach that moved on (the same, from the last report
// taken, and the standing samples queued while the run went on go); or as
// the report that showed the run moved on.
enum class Taking { Report, AfterStaleRepeats, RunFirst, RunLast };

// The report after the judgement of its position: the time and motion
// filters, the identity, and the sample.
void lf_takeJudged(LiveAircraft& aircraft, LiveTrafficRecord& record, Taking taking) {
    const bool catchUp = taking == Taking::AfterStaleRepeats || taking == Taking::RunFirst;
    if (catchUp)
        lf_prepareCatchUp(aircraft, record, taking == Taking::RunFirst);
    // A taxiing aircraft's run showed its pace (at a stand and in a
    // push-back the phase's own tests judge the reports).
    const bool shownByRun = (taking == Taking::RunFirst || taking == Taking::RunLast) &&
                            (aircraft.phase == PHASE_TAXI || aircraft.phase == PHASE_NEW);
    const ReportNews news =
        aircraft.samples.empty() ? ReportNews::New : lf_reportNews(aircraft, record, catchUp, shownByRun);
    if (news != ReportNews::Jump)
        gf_noteReportedPosition(aircraft, record);
    if (news != ReportNews::New)
        return;
    if (aircraft.state == AI_NOT_CREATED && !gf_isAltitudePlausible(record))
        return;
    if (!lf_updateIdentity(aircraft, record))
        return;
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
        // The run's first report is taken first, then this one (the run
        // showed where the aircraft went).
        LiveTrafficRecord first = gf_runFirstRecord(aircraft, record);
        lf_takeJudged(aircraft, first, Taking::RunFirst);
        lf_takeJudged(aircraft, record, Taking::RunLast);
        return true;
    }
    if (move == GroundMove::Hop)
        lf_standThrough(aircraft, record);
    else
        lf_takeJudged(aircraft, record,
                      move == GroundMove::Stale ? Taking::AfterStaleRepeats : Taking::Report);
    return true;
}

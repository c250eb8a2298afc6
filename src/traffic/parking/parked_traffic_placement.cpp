/*
 * Turns the traffic client's parked records into entries of g_staticParkingPlan, one record at a
 * time in list order. A record drops out when the wanted number is reached, when it is live, when
 * no usable stand is near, or when a static aircraft there keeps its stand. Each new entry also
 * marks its stand, so earlier records limit the choice of later ones.
 */
#include "traffic/parking/parked_traffic_placement.h"

#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/regcode_lookup.h"
#include "core/settings.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/stand_search.h"
#include "traffic/parking/static_parking.h"
#include "traffic/parking/static_parking_slots.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>

#include <optional>

namespace {

// The set lookups come before the scan of the live aircraft. A record without a callsign counts as
// live and is therefore not placed.
bool lf_isLive(const ParkTrafficRecord& record) {
    if (g_bufferedHexIds.count(record.hexId) != 0)
        return true;
    if (!gf_hasCallsign(record) || g_bufferedCallsigns.count(record.callsign) != 0 ||
        g_bufferedCallsigns.count(record.callsign + "_") != 0)
        return true;
    for (const LiveAircraft& live : g_liveAircraft)
        if (lf_isLiveTwinOfParkTraffic(record, live))
            return true;
    return false;
}

// The cargo flag of the registration's data-base record (first key found).
std::uint8_t lf_cargoOf(const std::string& registration) {
    // Without a registration or a matching record the aircraft counts as no cargo.
    if (registration.empty())
        return 0;
    for (const std::string& key : gf_regcodeCandidates(registration)) {
        std::optional<RegcodeRecord> found;
        if (gf_findRegcodeRecord(found, key))
            return found->cargo ? 1 : 0;
    }
    return 0;
}

// A planned aircraft at a neighbour stand would touch this one.
bool lf_touchesPlannedNeighbour(const Stand& stand, double halfSpan) {
    // Looks at the plan, not at aircraft already parked, and compares the distance between the two
    // stands with the room both aircraft need.
    for (const std::uint32_t neighbour : stand.neighbours) {
        for (const StaticParkingEntry& entry : g_staticParkingPlan) {
            if (entry.standId != neighbour)
                continue;
            const Stand* other = gf_findStandById(neighbour);
            const double distance =
                other == nullptr
                    ? gf_distanceNm(stand.latitude, stand.longitude, 0.0, 0.0)
                    : gf_distanceNm(stand.latitude, stand.longitude, other->latitude, other->longitude);
            if (distance < gf_wingspanOf(entry.type) + halfSpan)
                return true;
            // The first plan entry for a neighbour decides; the search goes on with the next
            // neighbour.
            break;
        }
    }
    return false;
}

} // namespace

bool lf_isLiveTwinOfParkTraffic(const ParkTrafficRecord& record, const LiveAircraft& live) {
    if (live.hexId == record.hexId)
        return true;
    if (!record.callsign.empty() &&
        (live.callsign == record.callsign || live.callsign == record.callsign + "_"))
        return true;
    // The empty check matters here as it does for the callsign: two aircraft without a
    // registration would otherwise match each other.
    return !record.registration.empty() && live.registration == record.registration;
}

// The return value ends the caller's loop, while handled tells it whether to drop the record. When
// the static aircraft gives way, the result is true with handled unchanged, so the record still
// gets the stand. A static aircraft with the record's callsign plus "*" is left alone.
bool lf_settleParkTrafficStand(const Stand& stand, const ParkTrafficRecord& record, bool& handled,
                               AiAircraft& parked) {
    // Only an aircraft in the simulator is settled here: one being removed
    // has its removal queued already (a second one would fail in the
    // simulator), and one still being created meets the next adjustment.
    if (parked.forParkTraffic == 0 || parked.state != AI_IN_SIM || parked.standId != stand.number ||
        parked.callsign == record.callsign + "*")
        return false;
    const HalfHourSlot now = gf_loadNowSlot();
    const HalfHourSlot recordSince = gf_slotMovedBack(now, record.age);
    // A static aircraft parked since 10:00 gives way to a record parked since 11:30. Equal times
    // also go to the record, because only a later slot keeps the stand.
    if (!gf_slotIsLater(parked.parkedSince, recordSince)) {
        lf_giveWay(parked);
        return true;
    }
    // The static aircraft came later and keeps the stand; its entry lets the
    // reconciliation keep it.
    std::string callsign = parked.callsign;
    // Takes off the trailing "*", so "ABC12*" is planned as "ABC12". The check is needed because
    // pop_back on an empty string is undefined.
    if (!callsign.empty())
        callsign.pop_back();
    g_staticParkingPlan.push_back(
        StaticParkingEntry{parked.parkTrafficHexId, gf_parkedAge(parked.parkedSince, now), parked.airline,
                           parked.type, parked.standId, callsign, "", parked.registration, 1, 1});
    handled = true;
    return true;
}

void lf_placeParkTrafficRecord(std::int64_t wanted, const ParkTrafficRecord& record) {
    // Counts plan entries, not records tried: with 3 wanted and an empty plan, a live first record
    // leaves all 3 places to those after it.
    if (!RT_PARKTRAFFIC_ONLY.get() && static_cast<std::int64_t>(g_staticParkingPlan.size()) >= wanted)
        return;
    if (lf_isLive(record))
        return;

    // A copy, so an airline filled in below goes into the plan without changing the client's
    // record.
    AircraftDescriptor descriptor = record;
    if (descriptor.airline.empty() && !gf_airlineFromCallsign(descriptor))
        descriptor.airline = "PVT";
    AircraftBase base(descriptor);
    base.cargo = lf_cargoOf(record.registration);
    // Exists only for the stand search and the neighbour check, which need its size and cargo use;
    // it joins no aircraft list.
    const AiAircraft aircraft(base, 0, 0.0, 0.0, 0.0, 0);

    Stand* stand = gf_freeStandNear(record.lat, record.lon, aircraft, g_parkTrafficStandNm, false);
    if (stand == nullptr) {
        gf_logIndented(fmt::format("[{:10}: {:8x} {:8} {:12} ===> could not find a stand for PT's {}]",
                                   record.stand, record.hexId, record.callsign, record.registration,
                                   gf_latLonText(LatLon{record.lat, record.lon})));
        return;
    }
    // The record is dropped here; no second stand is tried.
    if (stand->blocked != 0 || stand->taken != 0)
        return;
    // A taken neighbour alone does not rule the stand out, only a planned aircraft too close to
    // this one.
    if (stand->neighbourTaken != 0 && lf_touchesPlannedNeighbour(*stand, aircraft.halfWingspanNm))
        return;
    bool handled = false;
    for (AiAircraft& parked : g_parkedAircraft)
        if (lf_settleParkTrafficStand(*stand, record, handled, parked))
            break;
    if (handled)
        return;
    g_staticParkingPlan.push_back(StaticParkingEntry{record.hexId, record.age, descriptor.airline,
                                                     descriptor.type, stand->number, record.callsign, "",
                                                     record.registration, 1, 1});
    // Marked at once, because the next record searches the same stands.
    gf_markStandAssigned(*stand);
}

void lf_placeParkTraffic() {
    const std::int64_t wanted = gf_wantedParkCount();
    // With RT_PARKTRAFFIC_ONLY the wanted number is ignored, so even 0 does not stop the
    // placement.
    if (wanted < 1 && !RT_PARKTRAFFIC_ONLY.get())
        return;
    for (const ParkTrafficRecord& record : g_rtTrafficClient.parked)
        lf_placeParkTrafficRecord(wanted, record);
}

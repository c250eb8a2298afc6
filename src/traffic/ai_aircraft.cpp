/*
 * Derives an aircraft's performance figures from its type and builds the parked and live aircraft
 * objects on them. The type gives a category, and the category selects one entry in each of
 * several small tables. Constructing an AircraftBase fills in the pitch and tick figures, while
 * the ground turn rate, climb step and taxi speed are set separately by gf_setLivePerformance.
 * AiAircraft and LiveAircraft copy the finished base, so they keep its figures instead of deriving
 * them again. A live aircraft also needs a first traffic sample, which gf_sampleOf makes from a
 * received record.
 */
#include "traffic/ai_aircraft.h"

#include "airport_data/stands.h"
#include "core/data_base.h"
#include "core/numeric.h"
#include "traffic_client/traffic_records.h"

#include <stdexcept>
#include <unordered_map>

namespace {

using DegreeTable = std::unordered_map<std::uint32_t, double>;
using TickTable = std::unordered_map<std::uint32_t, std::uint32_t>;

// Pitch of an aircraft on the ground until the simulator reports its own.
constexpr double kDefaultStaticPitchDegrees = 0.7;

// Built at program start; only read afterwards.
const DegreeTable g_rotationPitchTable{{0, -9.0}, {1, -8.0}, {2, -6.0}, {3, -5.0}, {4, -6.0}, {5, -20.0}};
// Degrees, negative for nose up as in the simulator's own pitch convention.
const DegreeTable g_climbPitchTable{{0, -15.0}, {1, -18.0}, {2, -16.5}, {3, -12.5}, {4, -20.0}, {5, -30.0}};
// Differs from the touchdown table only in category 2, with 400 against 350.
const TickTable g_flareTicksTable{{0, 250}, {1, 300}, {2, 400}, {3, 450}, {4, 150}, {5, 100}};
const TickTable g_touchdownTicksTable{{0, 250}, {1, 300}, {2, 350}, {3, 450}, {4, 150}, {5, 100}};
const TickTable g_rotationTicksTable{{0, 100}, {1, 200}, {2, 200}, {3, 250}, {4, 100}, {5, 100}};
const TickTable g_climbPitchTicksTable{{0, 200}, {1, 250}, {2, 300}, {3, 400}, {4, 200}, {5, 100}};

// The live tables are built by the first live record, on whichever thread
// makes it (the Traffic Reader for the buffered slices, else the main loop);
// function-local statics make that first use safe.
const DegreeTable& lf_turnRateTable() {
    static const DegreeTable table{{0, 0.15}, {1, 0.10}, {2, 0.07}, {3, 0.05}, {4, 0.10}, {5, 0.20}};
    return table;
}
const DegreeTable& lf_climbStepTable() {
    static const DegreeTable table{{0, 0.5}, {1, 0.75}, {2, 0.6}, {3, 0.5}, {4, 1.0}, {5, 0.75}};
    return table;
}
const DegreeTable& lf_taxiSpeedTable() {
    static const DegreeTable table{{0, 5.0}, {1, 4.5}, {2, 4.0}, {3, 3.0}, {4, 4.5}, {5, 5.0}};
    return table;
}

// A missing category is a programming error; the text is the one users
// have always seen in the log for it.
template <typename Table>
typename Table::mapped_type lf_at(const Table& table, std::uint32_t category) {
    // The tables are const, so operator[], which would insert a missing key, cannot be used here.
    const auto found = table.find(category);
    if (found == table.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return found->second;
}

} // namespace

// Like the other lookups by category below, this throws for anything outside 0 to 5, so a new
// category needs an entry in every table.
double gf_rotationPitchDegrees(std::uint32_t category) {
    return lf_at(g_rotationPitchTable, category);
}
double gf_climbPitchDegrees(std::uint32_t category) {
    return lf_at(g_climbPitchTable, category);
}
double gf_baseTurnRateDegrees(std::uint32_t category) {
    return lf_at(lf_turnRateTable(), category);
}
double gf_maxClimbStep(std::uint32_t category) {
    return lf_at(lf_climbStepTable(), category);
}
double gf_taxiSpeed(std::uint32_t category) {
    return lf_at(lf_taxiSpeedTable(), category);
}
std::uint32_t gf_flareTicks(std::uint32_t category) {
    return lf_at(g_flareTicksTable, category);
}
std::uint32_t gf_touchdownTicks(std::uint32_t category) {
    return lf_at(g_touchdownTicksTable, category);
}
std::uint32_t gf_rotationTicks(std::uint32_t category) {
    return lf_at(g_rotationTicksTable, category);
}
std::uint32_t gf_climbPitchTicks(std::uint32_t category) {
    return lf_at(g_climbPitchTicksTable, category);
}

AircraftBase::AircraftBase(const AircraftDescriptor& descriptor)
    : AircraftDescriptor(descriptor), category(static_cast<std::uint32_t>(gf_typeCategory(descriptor.type))),
      halfWingspanNm(gf_wingspanOf(descriptor.type)),
      staticPitch(kDefaultStaticPitchDegrees * g_radiansPerDegree) {
    // The percentage is applied in degrees and the result stored in radians: category 2 starts
    // from -6.0 degrees, about -0.105 radians. Copies of this base share the stored value.
    rotationPitch = gf_plusMinusPercent(gf_rotationPitchDegrees(category), 2.5) * g_radiansPerDegree;
    climbPitch = gf_plusMinusPercent(gf_climbPitchDegrees(category), 5.0) * g_radiansPerDegree;
    // The tick counts are taken from the tables unvaried.
    flareTicks = gf_flareTicks(category);
    touchdownTicks = gf_touchdownTicks(category);
    rotationTicks = gf_rotationTicks(category);
    climbPitchTicks = gf_climbPitchTicks(category);
}

// Needs the category already set. All tables have the same keys, so a bad category throws at the
// first lookup, before any field has changed. Calling it again puts the current turn rate back to
// the base rate.
void gf_setLivePerformance(AircraftBase& base) {
    base.baseGroundTurnRate = gf_baseTurnRateDegrees(base.category) * g_radiansPerDegree;
    base.currentGroundTurnRate = base.baseGroundTurnRate;
    base.maxClimbStepFt = gf_maxClimbStep(base.category);
    base.taxiSpeedKt = gf_taxiSpeed(base.category);
}

AiAircraft::AiAircraft(const AircraftBase& base, std::uint32_t standId, double standLatitude,
                       double standLongitude, double standHeading, std::uint8_t standCargo)
    : AircraftBase(base), parkedLatitude(standLatitude), parkedLongitude(standLongitude),
      parkedHeading(standHeading), standId(standId), standCargo(standCargo) {}

// A live aircraft starts with stand id 0 and a zero parked position. The last-report and seen
// fields all start from the first sample, so the next report already has something to be compared
// with.
LiveAircraft::LiveAircraft(const TrafficSample& first, const AircraftBase& base, double timeStamp)
    : AiAircraft(base, 0, 0.0, 0.0, 0.0, 0), lastTime(timeStamp), lastReportLatitude(first.latitude),
      lastReportLongitude(first.longitude), lastReportSpeed(first.groundSpeed), lastReportTrack(first.track),
      lastReportSpeedKnown(first.groundSpeedKnown), lastReportTrackKnown(first.trackKnown),
      lastReportAirborne(first.airborne), positionSince(timeStamp), positionDueTick(first.dueTick),
      speedBeforeRepeats(first.groundSpeed), seenLatitude(first.latitude), seenLongitude(first.longitude),
      seenSince(timeStamp), seenDueTick(first.dueTick), repeatedUntil(timeStamp) {
    // The sample list therefore holds one entry from the start.
    samples.push_back(first);
}

// Copies field by field without converting units; a field added to both types must be added here
// too, or its value is lost.
TrafficSample gf_sampleOf(const LiveTrafficRecord& record) {
    TrafficSample sample;
    sample.latitude = record.lat;
    sample.longitude = record.lon;
    sample.roll = record.roll;
    // The value above is copied even when this flag is false, so readers have to check the flag
    // first.
    sample.rollValid = record.rollValid;
    sample.heading = record.heading;
    sample.headingValid = record.headingValid;
    sample.altitude = record.altitude;
    sample.groundSpeed = record.groundSpeed;
    sample.track = record.track;
    sample.verticalRate = record.verticalRate;
    sample.tas = record.tas;
    // The sample keeps the due tick as a signed 32-bit number.
    sample.dueTick = static_cast<std::int32_t>(record.dueTick);
    sample.airborne = record.airborne;
    sample.stationary = record.stationary;
    sample.trueHeading = record.trueHeading;
    sample.groundSpeedKnown = record.groundSpeedKnown;
    sample.trackKnown = record.trackKnown;
    sample.speedFromPositions = record.speedFromPositions;
    return sample;
}

// Searches the stands in order and returns the first match. Id 0, which live aircraft start with,
// is answered before the search.
std::string gf_standText(std::uint32_t standId) {
    if (standId == 0)
        return "sid==0?";
    for (const Stand& stand : g_stands)
        if (stand.number == standId)
            return stand.id;
    return "unknown";
}

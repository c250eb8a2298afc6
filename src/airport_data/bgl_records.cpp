// Decoders of the BGL records the scan reads: airport, helipad and taxiway
// parking. Offsets in the comments are relative to the start of the record.
#include "airport_data/bgl_records.h"
#include "core/log.h"
#include "core/numeric.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// "{:.6f},{:.6f}", latitude first, as every position of the scan log.
std::string lf_positionText(double latitude, double longitude) {
    return fmt::format("{:.6f},{:.6f}", latitude, longitude);
}

// The airport record's own fields take 68 bytes; its subrecords follow.
constexpr std::uint64_t g_airportHeaderSize = 68;
// A parking entry is 56 bytes, then one 4-byte airline code per code.
constexpr std::uint64_t g_parkingEntrySize = 56;

} // namespace

BglIdentifier lf_decodeIdentifierOrRegionCode(std::uint32_t value) {
    // The upper 27 bits are a number in base 38, most significant digit
    // first: 0 is a blank, 2..11 the digits 0..9, 12..37 the letters A..Z.
    // Digit 1 has no use of its own; it decodes as code 1 + 53, a "6".
    std::uint32_t number = value >> 5;
    std::array<char, 8> reversed{};
    std::size_t length = 0;
    bool blank = false;
    while (number != 0) { // at most 6 digits: 38^6 > 2^27
        const std::uint32_t digit = number % 38;
        number /= 38;
        if (digit == 0) {
            reversed[length++] = ' ';
            blank = true;
        } else if (digit >= 2 && digit <= 11) {
            reversed[length++] = static_cast<char>(digit + 46);
        } else {
            reversed[length++] = static_cast<char>(digit + 53);
        }
    }
    BglIdentifier result;
    result.text.assign(reversed.rbegin() + static_cast<std::ptrdiff_t>(reversed.size() - length),
                       reversed.rend());
    result.valid = length == 4 && !blank;
    return result;
}

std::string lf_parkingNamePrefix(unsigned code) {
    static constexpr std::array<const char*, 12> prefixes{"",   "r",   "p",  "np",  "ep", "sep",
                                                          "sp", "swp", "wp", "nwp", "g",  ""};
    if (code < prefixes.size())
        return prefixes[code];
    // 12..37 are gates A..Z; the 6-bit field allows up to 63, which decodes
    // the same way to the characters after "Z".
    return std::string(1, static_cast<char>(code + 53));
}

// Longitude: code × 360 / (3 × 2^28) − 180. Latitude: 90 − code × 180 / 2^29.
// Both factors are exact in binary, so the products need no rounding care.
double gf_bglLongitude(std::uint32_t code) {
    return code * 4.470348358154297e-07 - 180.0;
}

double gf_bglLatitude(std::uint32_t code) {
    return 90.0 - code * 3.3527612686157227e-07;
}

bool gf_isIncorrectPosition(double latitude, double longitude) {
    if (!(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0))
        return true;
    return latitude >= 0.0 && latitude <= 0.0009 && longitude >= 0.0 && longitude <= 0.05;
}

std::int32_t gf_bglAltitudeFeet(std::int32_t millimetres) {
    // Half-way values round away from zero: -3 m gives -10 ft.
    const long feet = std::lround(millimetres * 3.2808399 / 1000.0);
    // The Dead Sea shore lies near -1,400 ft and the highest airports near
    // 14,500 ft; anything outside is a value the scenery never set.
    if (feet < -1500 || feet > 15000)
        return 0;
    return static_cast<std::int32_t>(feet);
}

bool gf_isUsableStandRadius(double metres) {
    // Written so that NaN fails too.
    return metres > 1.0 && metres < 200.0;
}

void lf_readHelipad(const BglReader& subrecord, BglRecordState& state, BglAirportSink& sink) {
    // Helipad: +12 longitude code, +16 latitude code, +28 size in metres
    // (float; the helipad is square or round, half of it is the radius).
    const std::uint64_t at = subrecord.begin();
    const double longitude = gf_bglLongitude(subrecord.u32(at + 12));
    const double latitude = gf_bglLatitude(subrecord.u32(at + 16));
    const double radius = subrecord.f32(at + 28) / 2.0;
    if (gf_isIncorrectPosition(latitude, longitude)) {
        sink.scanLog("lat/lon helipad incorrect (skipped): " + lf_positionText(latitude, longitude));
        return;
    }
    if (!gf_isUsableStandRadius(radius)) {
        sink.scanLog(
            fmt::format("skipped helipad with radius {:.1F} meters, in {}", radius, subrecord.path()));
        return;
    }
    const std::pair position{latitude, longitude};
    if (std::find(state.helipadPositions.begin(), state.helipadPositions.end(), position) !=
        state.helipadPositions.end()) {
        sink.scanLog("double helipad " + state.airport.name + " (skipped) " +
                     lf_positionText(latitude, longitude));
        return;
    }
    state.helipadPositions.push_back(position);
    BglStand stand;
    stand.name = fmt::format("helipad{}", state.helipadNumber++);
    stand.latitude = latitude;
    stand.longitude = longitude;
    stand.heading = 0.0;
    stand.radius = radius;
    stand.heli = true;
    state.airport.stands.push_back(std::move(stand));
    ++state.airport.helipadCount;
}

namespace {

// The name if it is still free, else the first free one of name + a..f;
// empty when all seven are taken. Marks the chosen name taken.
std::string lf_uniqueName(const std::string& name, BglRecordState& state) {
    if (state.names.insert(name).second)
        return name;
    state.nameClash = true;
    for (char suffix = 'a'; suffix <= 'f'; ++suffix) {
        std::string candidate = name + suffix;
        if (state.names.insert(candidate).second)
            return candidate;
    }
    return {};
}

// One parking entry at offset at of the subrecord; the caller moves on.
void lf_readParkingEntry(const BglReader& entry, std::uint64_t at, std::uint32_t packed,
                         BglRecordState& state, BglAirportSink& sink) {
    // Packed word: bits 0-5 name code, 6-7 push-back (not used), 8-11 type,
    // 12-23 number, 24-31 count of airline codes.
    // +4 radius in metres (float), +8 heading in degrees (float),
    // +12..27 tee offsets (not used), +28 longitude code, +32 latitude code.
    const double radius = entry.f32(at + 4);
    if (!gf_isUsableStandRadius(radius)) {
        sink.scanLog(fmt::format("skipped position with radius {:.1F} meters, in {}", radius, entry.path()));
        return;
    }
    const std::string name = lf_parkingNamePrefix(packed & 0x3F) + std::to_string((packed >> 12) & 0xFFF);
    // Types: 1-7 ramps (5 the cargo ramp), 8-11 gates, 14 a ramp, 15 not;
    // 0 (none), 12 (fuel) and 13 (vehicles) are no places for aircraft.
    const unsigned type = (packed >> 8) & 0xF;
    if (type == 0 || type == 12 || type == 13)
        return;
    const double longitude = gf_bglLongitude(entry.u32(at + 28));
    const double latitude = gf_bglLatitude(entry.u32(at + 32));
    if (gf_isIncorrectPosition(latitude, longitude)) {
        sink.scanLog(fmt::format("lat/lon: {}, incorrect (skipped) ", lf_positionText(latitude, longitude)));
        return;
    }
    const float degrees = entry.f32(at + 8);
    if (!std::isfinite(degrees)) {
        sink.scanLog(fmt::format("skipped position with heading {} degrees, in {}", degrees, entry.path()));
        return;
    }
    std::string unique = lf_uniqueName(name, state);
    if (unique.empty()) {
        sink.scanLog(
            fmt::format("{}Warning more then 6 the same ids {}, in {}", g_errorPrefix, name, entry.path()));
        return;
    }
    BglStand stand;
    stand.duplicateName = unique.size() != name.size();
    stand.name = std::move(unique);
    stand.latitude = latitude;
    stand.longitude = longitude;
    // A heading of exactly 0 is kept as 2π, the form north has in the
    // generated stand files.
    stand.heading = degrees == 0.0f ? g_twoPi : degrees * g_radiansPerDegree;
    stand.radius = radius;
    stand.cargo = type == 5;
    stand.ramp = (type >= 1 && type <= 7) || type == 14;
    state.airport.stands.push_back(std::move(stand));
}

} // namespace

void lf_readTaxiwayParking(const BglReader& subrecord, BglRecordState& state, BglAirportSink& sink) {
    // Taxiway parking: +6 number of entries (16-bit), entries from +8. Each
    // entry must lie inside the subrecord; the count is at most 65535, and
    // every entry moves on by at least 56 bytes, so the loop ends with the
    // subrecord.
    const std::uint64_t begin = subrecord.begin();
    const unsigned count = subrecord.u16(begin + 6);
    std::uint64_t at = begin + 8;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t packed = subrecord.u32(at);
        const std::uint64_t entrySize = g_parkingEntrySize + 4 * std::uint64_t{packed >> 24};
        const BglReader entry = subrecord.record(at, entrySize, "parking entry");
        lf_readParkingEntry(entry, at, packed, state, sink);
        at += entrySize;
    }
}

void lf_orderDuplicateNames(BglAirport& airport) {
    auto& stands = airport.stands;
    for (;;) {
        const auto first =
            std::find_if(stands.begin(), stands.end(), [](const BglStand& s) { return s.duplicateName; });
        if (first == stands.end())
            return;
        first->duplicateName = false;
        // The flagged stand carries a suffix letter; the group is the plain
        // name and every suffixed form of it.
        const std::string base = first->name.substr(0, first->name.size() - 1);
        std::vector<BglStand*> group;
        for (BglStand& stand : stands) {
            const std::string& name = stand.name;
            const bool member =
                name == base || (name.size() == base.size() + 1 && name.compare(0, base.size(), base) == 0 &&
                                 name.back() >= 'a' && name.back() <= 'f');
            if (member) {
                stand.duplicateName = false;
                group.push_back(&stand);
            }
        }
        std::stable_sort(group.begin(), group.end(),
                         [](const BglStand* a, const BglStand* b) { return a->radius > b->radius; });
        // lf_uniqueName never makes more than six suffixed names per name.
        for (std::size_t i = 0; i < group.size(); ++i)
            group[i]->name = i == 0 ? base : base + static_cast<char>('a' + i - 1);
    }
}

void lf_readAirportRecord(const BglReader& record, const std::string& icao, BglAirportSink& sink) {
    // Airport record: +20 altitude in millimetres (signed), +40 identifier,
    // subrecords from +68 to the end of the record.
    const std::uint64_t begin = record.begin();
    if (record.end() - begin < g_airportHeaderSize)
        record.fail(begin, "airport record shorter than its 68-byte header");
    BglRecordState state;
    state.airport.icao = icao;
    state.airport.fileOffset = begin;
    state.airport.altitude = gf_bglAltitudeFeet(record.i32(begin + 20));
    sink.airportBegins(state.airport);

    std::uint64_t at = begin + g_airportHeaderSize;
    while (at < record.end()) {
        const std::uint16_t id = record.u16(at);
        const std::int32_t size = record.i32(at + 2);
        // A size that cannot even hold the header would walk on byte by byte
        // through garbage; it ends the walk like one that does not move on.
        if (size < static_cast<std::int32_t>(g_recordHeaderSize))
            break;
        if (id == g_bglHelipadId) {
            lf_readHelipad(record.record(at, static_cast<std::uint64_t>(size), "helipad record"), state,
                           sink);
        } else if (id == g_bglTaxiwayParkingId) {
            lf_readTaxiwayParking(
                record.record(at, static_cast<std::uint64_t>(size), "taxiway parking record"), state, sink);
            if (state.nameClash)
                lf_orderDuplicateNames(state.airport);
            // Only the first taxiway parking record counts; what follows it
            // in the airport record is not read.
            break;
        }
        at += static_cast<std::uint64_t>(size);
    }
    // The flags never leave the reader, also when no clash was ordered.
    for (BglStand& stand : state.airport.stands)
        stand.duplicateName = false;
    sink.airportRead(state.airport);
}

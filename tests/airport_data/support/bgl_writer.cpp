/*
 * Turns a BglFileSpec into the bytes of a scenery file and puts such bytes on disk. The file is
 * laid down front to back: header, directory, subsection entries, airport records, trailer
 * records. Sizes and offsets that depend on later parts go out as zero and are patched once those
 * parts are written. The record writers nest, airport over subrecord over helipad or parking list,
 * and share one ByteWriter whose current size is the file offset. An override replaces just the
 * number written, so the real bytes stay as they are.
 */
#include "bgl_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test {

namespace {

// Splits values by shifting, low byte first, so the output doesn't depend on the byte order of the
// host.
class ByteWriter {
public:
    std::size_t size() const { return m_bytes.size(); }
    // Keeps the low 16 bits: 0x0056 goes out as 56 00.
    void u16(std::uint32_t value) { bytes(value, 2); }
    void u32(std::uint32_t value) { bytes(value, 4); }
    // Copies the bit pattern instead of converting the value: 20.0f becomes 0x41A00000.
    void f32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void raw(const std::vector<std::uint8_t>& data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    // Overwrites bytes already written and never grows the buffer, so at + 4 must not exceed
    // size().
    void patch32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // Moves the buffer out, so it has to be the last call on a writer.
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    void bytes(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> m_bytes;
};

void writeHelipad(ByteWriter& out, const BglHelipadSpec& helipad) {
    out.u16(0x0026);
    // 6 bytes of header and 30 of body; the number has to follow any change to the fields below.
    out.u32(36);
    out.zeros(6);
    out.u32(bglLongitudeCode(helipad.longitude)); // +12
    out.u32(bglLatitudeCode(helipad.latitude));   // +16
    out.zeros(8);
    out.f32(helipad.size); // +28
    out.zeros(4);
}

void writeParkingList(ByteWriter& out, const BglParkingListSpec& list) {
    // Worked out before writing: 8 bytes of header, 56 per entry and 4 per airline code. Two
    // entries with one code between them give 8 + 112 + 4 = 124.
    std::uint32_t size = 8;
    for (const BglParkingSpec& parking : list.entries)
        size += 56 + 4 * static_cast<std::uint32_t>(parking.airlineCodes.size());
    out.u16(0x00E7);
    out.u32(size);
    // An override changes the count alone; the size above still covers the real entries, so the
    // two can disagree.
    out.u16(list.countOverride.value_or(static_cast<std::uint16_t>(list.entries.size())));
    for (const BglParkingSpec& parking : list.entries) {
        // Packed word: name in bits 0-5, type in 8-11, number in 12-23, count of airline codes
        // from bit 24. The default gate gives 10 + (8 << 8) + (1 << 12) = 0x180A.
        out.u32((parking.nameCode & 0x3F) | ((parking.type & 0xF) << 8) | ((parking.number & 0xFFF) << 12) |
                (static_cast<std::uint32_t>(parking.airlineCodes.size()) << 24));
        out.f32(parking.radius);
        out.f32(parking.heading);
        out.zeros(16);
        out.u32(bglLongitudeCode(parking.longitude)); // +28
        out.u32(bglLatitudeCode(parking.latitude));   // +32
        out.zeros(20);
        for (std::uint32_t code : parking.airlineCodes)
            out.u32(code);
    }
}

void writeSubrecord(ByteWriter& out, const BglSubrecordSpec& subrecord) {
    if (const auto* helipad = std::get_if<BglHelipadSpec>(&subrecord)) {
        writeHelipad(out, *helipad);
    } else if (const auto* list = std::get_if<BglParkingListSpec>(&subrecord)) {
        writeParkingList(out, *list);
    } else {
        const auto& raw = std::get<BglRawSubrecord>(subrecord);
        out.u16(raw.id);
        // Without an override the size is the body plus the 6 header bytes, so 12 for the default
        // body.
        out.u32(static_cast<std::uint32_t>(
            raw.sizeOverride.value_or(6 + static_cast<std::int32_t>(raw.body.size()))));
        out.raw(raw.body);
    }
}

void writeAirport(ByteWriter& out, const BglAirportSpec& airport) {
    // Field offsets in the record count from here, not from the start of the file.
    const std::size_t start = out.size();
    out.u16(0x0056);
    out.u32(0); // size, patched below
    out.zeros(6);
    out.u32(bglLongitudeCode(airport.longitude));                     // +12
    out.u32(bglLatitudeCode(airport.latitude));                       // +16
    out.u32(static_cast<std::uint32_t>(airport.altitudeMillimetres)); // +20
    out.zeros(16);
    out.u32(airport.identifier); // +40
    out.zeros(24);               // to +68
    for (const BglSubrecordSpec& subrecord : airport.subrecords)
        writeSubrecord(out, subrecord);
    const auto size = static_cast<std::int32_t>(out.size() - start);
    // Skips the 2-byte id to reach the size field. The size spans header and subrecords, so an
    // airport without subrecords gets 68.
    out.patch32(start + 2, static_cast<std::uint32_t>(airport.sizeOverride.value_or(size)));
}

} // namespace

// Accepts digits, capital letters and blanks and throws on anything else, lower case included. Up
// to five characters fit in the 27 bits above the shift.
std::uint32_t bglIdentifier(std::string_view code) {
    std::uint32_t number = 0;
    for (char c : code) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0') + 2;
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<std::uint32_t>(c - 'A') + 12;
        else if (c != ' ')
            throw std::invalid_argument("bglIdentifier: " + std::string(code));
        // "EHAM" has the digits 16, 19, 12, 24, which add up to 905868 before the shift.
        number = number * 38 + digit;
    }
    return number << 5;
}

// Counts eastward from 180 degrees west: longitude 0 gives 0x18000000.
std::uint32_t bglLongitudeCode(double longitude) {
    return static_cast<std::uint32_t>(std::llround((longitude + 180.0) / 4.470348358154297e-07));
}

// Counts southward from the north pole, so a larger code lies further south: latitude 0 gives
// 0x10000000.
std::uint32_t bglLatitudeCode(double latitude) {
    return static_cast<std::uint32_t>(std::llround((90.0 - latitude) / 3.3527612686157227e-07));
}

BglAirportSpec bglAirport(std::string_view icao, std::vector<BglParkingSpec> parkings) {
    BglAirportSpec airport;
    airport.identifier = bglIdentifier(icao);
    airport.subrecords.push_back(BglParkingListSpec{std::move(parkings), {}});
    return airport;
}

std::vector<std::uint8_t> buildBgl(const BglFileSpec& recipe) {
    // The airport section, type 3, comes last in the directory.
    std::vector<std::uint32_t> types = recipe.sectionsBefore;
    if (recipe.airportSection)
        types.push_back(3);
    ByteWriter out;
    // Header: +0 magic, +4 header size, +20 directory count; the rest zero.
    out.u32(0x19920201);
    // Just the value of the field: the directory starts at byte 56 whatever it says.
    out.u32(recipe.headerSize);
    out.zeros(12);
    out.u32(recipe.directoryCountOverride.value_or(static_cast<std::uint32_t>(types.size())));
    out.zeros(32);
    // Directory: type, size code, subsection count, subsection offset, size.
    std::vector<std::size_t> subsectionOffsetAt;
    for (std::uint32_t type : types) {
        out.u32(type);
        out.u32(type == 3 ? recipe.sizeCode : 1);
        out.u32(1);
        // The offset isn't known until the whole directory is out, so its place is kept for
        // patching.
        subsectionOffsetAt.push_back(out.size());
        out.u32(0);
        out.u32(16);
    }
    // One subsection entry per section: id, record count, records offset, size.
    std::vector<std::size_t> recordsOffsetAt;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // With the airport section alone, the directory entry fills bytes 56-75, this patch writes
        // 76, and the records start at 92.
        out.patch32(subsectionOffsetAt[i], static_cast<std::uint32_t>(out.size()));
        out.u32(0);
        out.u32(types[i] == 3 ? static_cast<std::uint32_t>(recipe.airports.size()) : 1);
        recordsOffsetAt.push_back(out.size());
        out.u32(0);
        out.u32(0);
    }
    const auto airportsStart = static_cast<std::uint32_t>(out.size());
    for (const BglAirportSpec& airport : recipe.airports)
        writeAirport(out, airport);
    const auto trailerStart = static_cast<std::uint32_t>(out.size());
    for (std::uint32_t size : recipe.trailerRecordSizes) {
        out.u16(0x0032);
        out.u32(size);
        // A size below 6 still gets its 6 header bytes, which makes a record longer than it
        // claims.
        out.zeros(size >= 6 ? size - 6 : 0);
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
        const bool airports = types[i] == 3;
        // Sections of other types all point at the same trailer records.
        out.patch32(recordsOffsetAt[i], airports ? airportsStart : trailerStart);
        out.patch32(recordsOffsetAt[i] + 4, airports ? trailerStart - airportsStart
                                                     : static_cast<std::uint32_t>(out.size()) - trailerStart);
    }
    return out.take();
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that couldn't be opened, since the write then fails too.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

void writeBgl(const std::filesystem::path& path, const BglFileSpec& recipe) {
    writeBytes(path, buildBgl(recipe));
}

} // namespace test

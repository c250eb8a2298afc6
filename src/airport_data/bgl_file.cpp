// The file level of the BGL reader: the quick test, reading a file whole, and
// the walk from the section directory to the airport records.
#include "airport_data/bgl_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <unordered_set>

namespace {

// File header: 56 bytes. +4 header size (56 in the files the scan reads),
// +20 number of section directory entries. The directory follows at 56.
constexpr std::uint64_t g_headerSize = 56;
constexpr std::uint64_t g_directoryCountOffset = 20;
// Section directory entry: 20 bytes. +0 section type, +4 subsection-entry
// size code, +12 file offset of the section's subsection entries.
constexpr std::uint64_t g_directoryEntrySize = 20;
constexpr std::uint32_t g_airportSectionType = 3;
// Subsection entry: 16 bytes; +8 file offset of its first record.
constexpr std::uint64_t g_subsectionRecordsOffset = 8;

std::uint32_t lf_word(const std::uint8_t* bytes) {
    return bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

// The size of a subsection entry from the directory's size code: bit 16
// set gives 20 bytes, clear gives 16; the scan reads only 16-byte entries.
std::uint32_t lf_subsectionEntrySize(std::uint32_t code) {
    return ((code & 0x10000) | 0x40000) >> 14;
}

// Walks the records of one airport section from start to the end of the file
// and reads every airport record with a valid identifier. The records after
// the section's own are other sections' records, read as the same
// id-and-size headers until one does not move on or leaves the file.
void lf_walkAirportRecords(const BglReader& file, std::uint64_t start, BglAirportSink& sink,
                           std::unordered_set<std::uint64_t>& airportsRead, std::uint64_t& stepsLeft) {
    std::uint64_t at = start;
    while (at < file.end()) {
        // Each walk runs to the end of the file, so a directory of many
        // airport sections could walk the file as many times over; all walks
        // of a file together may visit no more records than fit in it.
        if (stepsLeft-- == 0)
            file.fail(at, "the airport sections walk more records than the file can hold");
        const std::uint16_t id = file.u16(at);
        const std::int32_t size = file.i32(at + 2);
        if (size < static_cast<std::int32_t>(g_recordHeaderSize))
            break;
        // +40: the identifier, the airport's ICAO code. A second airport
        // section's walk passes records the first walk has read already.
        if (id == g_bglAirportId && !airportsRead.contains(at)) {
            const BglIdentifier identifier = lf_decodeIdentifierOrRegionCode(file.u32(at + 40));
            if (identifier.valid) {
                airportsRead.insert(at);
                lf_readAirportRecord(file.record(at, static_cast<std::uint64_t>(size), "airport record"),
                                     identifier.text, sink);
            }
        }
        at += static_cast<std::uint64_t>(size);
    }
}

} // namespace

bool lf_hasAirportSection(std::istream& in, std::uint64_t fileSize) {
    if (fileSize < 15)
        return false;
    std::array<std::uint8_t, g_headerSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const std::uint64_t count = lf_word(header.data() + g_directoryCountOffset);
    // 64-bit sums: a count near 2^32 must not wrap into a small size.
    if (count == 0 || fileSize <= g_headerSize + g_directoryEntrySize * count || !in)
        return false;
    // The directory lies inside the file (tested above); read it in slices so
    // a large count costs no large buffer.
    constexpr std::uint64_t sliceEntries = 1024;
    std::array<std::uint8_t, sliceEntries * g_directoryEntrySize> slice;
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t entries = std::min(sliceEntries, count - done);
        in.read(reinterpret_cast<char*>(slice.data()),
                static_cast<std::streamsize>(entries * g_directoryEntrySize));
        if (!in)
            return false;
        for (std::uint64_t i = 0; i < entries; ++i)
            if (lf_word(slice.data() + i * g_directoryEntrySize) == g_airportSectionType)
                return true;
        done += entries;
    }
    return false;
}

bool lf_hasAirportSection(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    std::ifstream in(path, std::ios::binary);
    return in.is_open() && lf_hasAirportSection(in, size);
}

void gf_readBglAirports(std::span<const std::uint8_t> bytes, std::string_view path, BglAirportSink& sink) {
    const BglReader file(bytes, path);
    // The file counts in 32-bit words, a last partial word included. The
    // walks end at the last real byte: files are not padded to whole words.
    const std::uint64_t words = (file.end() + 3) / 4;
    if (words < 2)
        file.fail(0, fmt::format("file of {} bytes is too short for a header", bytes.size()));
    if (file.u32(4) != g_headerSize || words < 15)
        return;
    const std::uint64_t count = file.u32(g_directoryCountOffset);
    // A count the file cannot hold is a broken file, not a loop to run.
    if (g_headerSize + g_directoryEntrySize * count > file.end())
        file.fail(g_directoryCountOffset,
                  fmt::format("section directory of {} entries runs past the end of the file", count));
    std::unordered_set<std::uint64_t> airportsRead;
    std::uint64_t stepsLeft = file.end() / g_recordHeaderSize + 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = g_headerSize + g_directoryEntrySize * i;
        if (file.u32(entry) != g_airportSectionType || lf_subsectionEntrySize(file.u32(entry + 4)) != 16)
            continue;
        // Only the first subsection entry is read: the records of all the
        // section's subsections follow one another from there.
        const std::uint64_t start = file.u32(std::uint64_t{file.u32(entry + 12)} + g_subsectionRecordsOffset);
        lf_walkAirportRecords(file, start, sink, airportsRead, stepsLeft);
    }
}

bool gf_readBglFile(const std::filesystem::path& path, BglAirportSink& sink) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in.is_open())
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error(fmt::format("BGL file {}: size cannot be read", path.string()));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (in.gcount() != size)
        throw std::runtime_error(
            fmt::format("BGL file {}: read failed after {} of {} bytes", path.string(), in.gcount(), size));
    gf_readBglAirports(bytes, path.string(), sink);
    return true;
}

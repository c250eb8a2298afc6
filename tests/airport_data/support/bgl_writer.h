// Builds small BGL scenery files byte by byte for the tests, the fuzz corpus
// and the scan benchmark: header, section directory, one airport section with
// its subsection entry, airport records with helipads, taxiway parking and any
// other subrecord, and the records of a following section. Every value the
// reader looks at can be set, including the ones that make a file broken.
// Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace test {

// The identifier field of an ICAO code: base-38 digits (blank 0, digits
// 2..11, letters 12..37) in bits 5-31.
std::uint32_t bglIdentifier(std::string_view code);
// The coordinate codes of a position in degrees.
std::uint32_t bglLongitudeCode(double longitude);
std::uint32_t bglLatitudeCode(double latitude);

struct BglParkingSpec {
    unsigned nameCode = 10; // "g"
    unsigned number = 1;
    unsigned type = 8; // a gate
    float radius = 20.0f;
    float heading = 90.0f;
    double latitude = 52.30;
    double longitude = 4.76;
    std::vector<std::uint32_t> airlineCodes;
};

struct BglHelipadSpec {
    double latitude = 52.31;
    double longitude = 4.77;
    float size = 30.0f;
};

// Any other subrecord: its id and the bytes after its 6-byte header.
struct BglRawSubrecord {
    std::uint16_t id = 0x0033;
    std::vector<std::uint8_t> body = std::vector<std::uint8_t>(6, 0);
    // Written as the record size instead of the real one.
    std::optional<std::int32_t> sizeOverride;
};

// A taxiway parking subrecord with its entries.
struct BglParkingListSpec {
    std::vector<BglParkingSpec> entries;
    // Written as the entry count instead of the number of entries.
    std::optional<std::uint16_t> countOverride;
};

using BglSubrecordSpec = std::variant<BglHelipadSpec, BglParkingListSpec, BglRawSubrecord>;

struct BglAirportSpec {
    std::uint32_t identifier = bglIdentifier("EHAM");
    std::int32_t altitudeMillimetres = -3000;
    double latitude = 52.308;
    double longitude = 4.764;
    // Written in this order after the 68-byte header.
    std::vector<BglSubrecordSpec> subrecords;
    // Written as the record size instead of the real one.
    std::optional<std::int32_t> sizeOverride;
};

struct BglFileSpec {
    std::uint32_t headerSize = 56;
    // Subsection-entry size code of the airport section (bit 16 clear: 16 bytes).
    std::uint32_t sizeCode = 1;
    // Types of sections listed in the directory before the airport section.
    std::vector<std::uint32_t> sectionsBefore;
    bool airportSection = true;
    std::vector<BglAirportSpec> airports;
    // Written as the directory count instead of the number of entries.
    std::optional<std::uint32_t> directoryCountOverride;
    // Records of another section after the airport records (the reader's
    // walk passes them): each one a record id 0x0032 of this many bytes.
    std::vector<std::uint32_t> trailerRecordSizes{12};
};

// One airport with one parking list and nothing else.
BglAirportSpec bglAirport(std::string_view icao, std::vector<BglParkingSpec> parkings);

std::vector<std::uint8_t> buildBgl(const BglFileSpec& recipe);
void writeBgl(const std::filesystem::path& path, const BglFileSpec& recipe);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace test

// The record decoders of the BGL scenery reader: one small function per
// record type over the checked reader of bgl_binary.h, and the per-record
// state they fill. Used by the file walk (bgl_file.cpp) and by the tests;
// everything else goes through bgl_reader.h.
#pragma once

#include "airport_data/bgl_binary.h"
#include "airport_data/bgl_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// Record ids (16-bit, at offset 0 of every record and subrecord).
inline constexpr std::uint16_t g_bglAirportId = 0x0056;
inline constexpr std::uint16_t g_bglHelipadId = 0x0026;
// Every record and subrecord starts with a 16-bit id and a 32-bit size in
// bytes that counts the 6-byte header too.
inline constexpr std::uint64_t g_recordHeaderSize = 6;
inline constexpr std::uint16_t g_bglTaxiwayParkingId = 0x00E7;

// What reading one airport record holds; made afresh for every record.
struct BglRecordState {
    BglAirport airport;
    std::unordered_set<std::string> names;                   // parking names taken so far
    bool nameClash = false;                                  // a parking name was found taken
    int helipadNumber = 1;                                   // number of the next helipad taken
    std::vector<std::pair<double, double>> helipadPositions; // latitude, longitude
};

struct BglIdentifier {
    std::string text;
    bool valid = false; // exactly four characters, none of them a blank
};

// The ICAO code (or region code) packed into a 32-bit identifier field.
BglIdentifier lf_decodeIdentifierOrRegionCode(std::uint32_t value);
// The name prefix of a parking position's 6-bit name code.
std::string lf_parkingNamePrefix(unsigned code);

// Degrees from the file's unsigned 32-bit coordinate codes.
double gf_bglLongitude(std::uint32_t code);
double gf_bglLatitude(std::uint32_t code);
// Outside the globe, or in the small box just north-east of (0,0) where
// scenery tools leave positions they never set.
bool gf_isIncorrectPosition(double latitude, double longitude);
// Feet from the file's millimetres; 0 outside -1,500..15,000 ft.
std::int32_t gf_bglAltitudeFeet(std::int32_t millimetres);
// Whether a stand radius in metres is usable: above 1 and below 200, not NaN.
bool gf_isUsableStandRadius(double metres);

// Reads the airport record of the given window (its id and size already
// read), hands it to the sink when it begins and when it has been read.
void lf_readAirportRecord(const BglReader& record, const std::string& icao, BglAirportSink& sink);
// One helipad subrecord into the record state.
void lf_readHelipad(const BglReader& subrecord, BglRecordState& state, BglAirportSink& sink);
// The parking entries of one taxiway parking subrecord into the record state.
void lf_readTaxiwayParking(const BglReader& subrecord, BglRecordState& state, BglAirportSink& sink);
// Gives stands that share a name in the file their final names: the largest
// radius keeps the plain name, the smaller ones the suffixes a..f in order of
// decreasing radius (equal radii in list order). Clears every duplicate flag.
void lf_orderDuplicateNames(BglAirport& airport);

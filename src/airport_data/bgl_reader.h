// BGL scenery reader: the airports, helipads and parking positions of the
// simulator's compiled scenery files, for the add-on airport scan.
//
// The scan walks the package folders and gives every BGL file to a task,
// which asks lf_hasAirportSection of it; only a file that passes is read
// whole and its airport records walked (gf_readBglAirports). Each airport record with a
// valid ICAO identifier becomes a BglAirport: its helipads and taxiway parking
// positions are turned into stands with unique names, and the record is handed
// to a BglAirportSink twice: when it begins (before its stands are read, so
// the scan can link the airport and name it) and when it has been read whole.
// What was handed on before a later fault of the same file stays handed on.
//
// Only the fields the program needs are read; everything else is skipped by
// the sizes the file itself gives. Every read goes through the checked reader
// of bgl_binary.h: a truncated or corrupt file throws BglRangeError (a
// std::out_of_range naming the file and the offset), never reads outside the
// buffer, and no count read from the file can start a loop longer than the
// file. Bad values inside a sound structure (positions, radii, headings,
// names taken too often) skip that helipad or parking entry with a line for
// the scan log, and the rest of the record is read.
//
// Threads: each scan task reads its own file with its own sink; nothing here
// is shared between tasks.
#pragma once

#include "airport_data/bgl_binary.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One stand read from the scenery: a helipad or a parking position. The scan
// turns it into a Stand of the airport stand file (radius converted there).
struct BglStand {
    std::string name;
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double heading = 0.0;   // radians; a parking position's heading of 0 is stored as 2π
    double radius = 0.0;    // metres, as in the file (half the size for a helipad)
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
    // Another parking position of the same name was found and this one got a
    // suffix letter. Set and cleared only by the reader; always false once the
    // airport leaves it.
    bool duplicateName = false;
};

// One airport record of a BGL file and what the scan adds to it.
struct BglAirport {
    std::string icao;
    // Filled by the sink when the airport begins (the airports list's name);
    // the reader uses it in its "double helipad" line.
    std::string name;
    std::int32_t altitude = 0; // feet; 0 when the file's value is not plausible
    std::vector<BglStand> stands;
    int helipadCount = 0;         // helipads among the stands
    std::uint64_t fileOffset = 0; // of the airport record, for messages
};

// Receives what the reader finds in one file, in file order.
class BglAirportSink {
public:
    virtual ~BglAirportSink() = default;
    // An airport record with a valid identifier begins; icao, altitude and
    // fileOffset are set, no stand is read yet. The scan links the airport
    // here and sets its name.
    virtual void airportBegins(BglAirport& airport) = 0;
    // The airport record has been read whole; stand names are unique and in
    // file order, duplicates ordered by radius.
    virtual void airportRead(BglAirport& airport) = 0;
    // One line for the scan log.
    virtual void scanLog(std::string line) = 0;
};

// The quick test of the scan's folder walk: whether the file's section
// directory lists an airport section. Reads only the 56-byte header and the
// directory. False when the file cannot be opened, is shorter than 15 bytes,
// has no directory entry, or is too short for the directory it announces.
// Does not look at the header size. Throws nothing but std::bad_alloc.
bool lf_hasAirportSection(const std::filesystem::path& path);
// The same on an open binary stream holding fileSize bytes.
bool lf_hasAirportSection(std::istream& in, std::uint64_t fileSize);

// Reads the file whole and hands its airports to the sink (gf_readBglAirports).
// False, with nothing read and no message, when the file cannot be opened;
// throws BglRangeError for a truncated or corrupt file.
bool gf_readBglFile(const std::filesystem::path& path, BglAirportSink& sink);

// The same on bytes already in memory; path names the file in messages.
// A file whose header size is not 56 or which has fewer than 15 words is not
// read (no message); one of fewer than 2 words throws BglRangeError.
void gf_readBglAirports(std::span<const std::uint8_t> bytes, std::string_view path, BglAirportSink& sink);

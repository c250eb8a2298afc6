// The airport stand file: its XML layout, the writer and the stand reader.
//
// A file holds three top-level elements side by side, with no common root:
//   meta           who wrote it, when, with which version (the meta block)
//   parameters     parameter elements (name, value): airport_name, publisher,
//                  altitude, quality factors, and in learned files the
//                  parking settings in force when they were saved
//   parkpositions  one parkpos per stand (id, position, heading in degrees,
//                  radius in metres, cargo/ramp/heli), each holding one opt
//                  per stand option (reg, airl, type, soft, day, hh, cs)
// Booleans are written "true"/"false" and read as true when they begin with
// 1, t, T, y or Y. Option numbers are not stored; readers number the options
// again in file order. Every option is written with its airline and type,
// so an option whose registration later leaves the data base loses nothing.
//
// Threads: the reader runs on the main-loop thread; the writer also on the
// scan's task threads. Each builds its own document.
#pragma once

#include "airport_data/airport_record.h"
#include "core/file_utils.h"
#include "core/numeric.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

// Writes the record as an airport stand file, as the mode says (through a
// temporary file and a rename unless told otherwise). withParameters: a
// learned file with the current parking settings (the traffic manager's
// save); without: a generated file (the scan). False when the document cannot
// be built or the file cannot be written.
bool gf_saveAirportFile(const AirportRecord& record, const std::filesystem::path& path, bool withParameters,
                        WriteMode mode = WriteMode::replace);

// Reads the top-level parkpositions into new stands and appends them, all at
// once under g_standsMutex, to stands (g_stands by default). A repeated id
// throws orv::UserErrorException 94 and appends nothing. No parkpositions
// element: nothing is appended.
void lf_readParkpositions(const pugi::xml_document& document, std::vector<Stand>& stands = g_stands);

// The value of the parameter of that name in the top-level parameters
// element; no value when there is no such parameter. A missing value
// attribute reads false, 0 or "".
std::optional<bool> lf_readParameterBool(const pugi::xml_document& document, const char* name);
std::optional<std::int32_t> lf_readParameterInt(const pugi::xml_document& document, const char* name);
std::optional<std::string> lf_readParameterText(const pugi::xml_document& document, const char* name);

// The airl and type attributes of an opt element ("" when absent).
std::pair<std::string, std::string> lf_readOptAirlineType(const pugi::xml_node& opt);

// One option from an opt element: callsigns split at the colon, airline and
// type from the data base when it knows the registration (else the file's),
// soft, day and half-hours; number and open flag as given.
StandOption lf_readOption(const pugi::xml_node& opt, std::uint32_t number, bool open);

// Whether the first callsign names a towing vehicle ("TOW " and more), which
// the stand reader skips.
bool gf_isTowCallsign(const std::string& callsign);

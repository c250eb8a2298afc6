// Code fixes and aircraft type codes.
//
// Livery packages often carry type and airline codes that are not ICAO
// codes. input/fixes.xml lists the known wrong type codes with their
// corrections and the airline codes that stand for private (PVT) and
// government (GOV) operators. gf_readFixes fills the three tables once on the
// start-up thread; afterwards any number of scan tasks read them unguarded.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Unit code_fixes; written by gf_readFixes (start-up thread, before any scan),
// read by the scan tasks without a lock.
extern std::unordered_map<std::string, std::string> g_modelFixes; // wrong type -> ICAO type
extern std::set<std::string> g_pvtAirlineCodes;
extern std::set<std::string> g_govAirlineCodes;

// Reads input/fixes.xml. Throws orv::UserErrorException 3 when the file
// cannot be loaded; bad entries are logged and skipped.
void gf_readFixes();
void gf_readFixesFile(const std::filesystem::path& path);
// A known type stays; a wrong type listed in fixes.xml becomes its correction
// (listed in Fixes.txt); anything else is listed as invalid and gives "".
std::string lf_resolveModelCode(const std::string& code, const std::string& cfgPath);
// The ICAO type of one aircraft.cfg: its icao_type_designator, else the stock
// aircraft named by its base_container; "" when the file gives no liveries.
std::string lf_aircraftTypeOfFile(const std::string& cfgPath, const std::vector<std::string>& lines);

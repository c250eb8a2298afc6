// The aircraft and airline data base: known ICAO types and their categories,
// similar-type groups, wingspans, ICAO airline codes, cargo types and
// operators, add-on scenery publishers, the simulator's own and other
// publishers' add-on airports, and the registration records.
//
// It arrives as dbase.zip, is unpacked into input/temp2.xml and read once per
// process by gf_readDataBase on the start-up thread, before any worker thread
// starts; registrations, airline, operator and type codes are restored from
// their coded forms (scrambling.h) while reading. After the read the
// containers are only read, from any thread, without locks. The queries that
// do more than test one container are in regcode_lookup.h and publishers.h
// (the similar-type queries, which also read the installed liveries, are
// the livery database's: liveries/similar_types.h).
#pragma once

#include "core/registration_pool.h"

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Aircraft categories: 0 Light, 1 Buzjets, 2 Large, 3 Heavy, 4 HighPerf,
// 5 Rotorcraft (names: gf_categoryName).
inline constexpr int g_categoryCount = 6;

// What the data base knows of one registration.
struct RegcodeRecord {
    std::string airl; // airline ICAO code, may be empty
    std::string type; // ICAO type designator, may be empty
    std::string opr;  // operator's airline ICAO code, may be empty
    bool cargo = false;
};

// One publisher's list of add-on airports; each entry is an ICAO code directly
// followed by a whole number.
struct ThirdpartyEntry {
    std::string publisher;
    std::vector<std::string> airports;
};

using TypeSet = std::set<std::string, std::less<>>;
// Registration -> record; the nodes live in huge-page regions
// (core/registration_pool.h), which matters for the first read's speed.
using RegistrationMap =
    std::unordered_map<std::string, RegcodeRecord, std::hash<std::string>, std::equal_to<std::string>,
                       RegistrationAllocator<std::pair<const std::string, RegcodeRecord>>>;

// All containers below: unit data_base, written once by gf_readDataBase on the
// start-up thread before the worker threads start, then read by any thread
// without a lock.
extern TypeSet g_aircraftTypes;   // every known ICAO type designator
extern TypeSet g_highPerfTypes;   // category 4
extern TypeSet g_heavyTypes;      // category 3
extern TypeSet g_largeTypes;      // category 2
extern TypeSet g_buzjetTypes;     // category 1
extern TypeSet g_rotorcraftTypes; // category 5
extern TypeSet g_cargoTypes;      // listed as cargo types
// Groups of mutually similar types, each sorted ascending, in data-base order.
extern std::vector<std::vector<std::string>> g_similarTypeGroups;
extern TypeSet g_icaoAirlines;   // airline ICAO codes
extern TypeSet g_cargoOperators; // airline ICAO codes of cargo operators
// One list per publisher: its name first, then the name patterns of its products.
extern std::vector<std::vector<std::string>> g_publishers;
// Type -> half wingspan in nautical miles.
extern std::map<std::string, double, std::less<>> g_wingspans;
// The largest half wingspan read (0 when none).
extern double g_maxHalfSpan;
// Per category: the average half wingspan of its types in g_wingspans; a
// category without any gets g_maxHalfSpan.
extern std::array<double, g_categoryCount> g_categoryWingspans;
extern TypeSet g_simaddonAirports; // ICAO codes of the simulator's own add-on airports
// Index 0: the 2020 simulator's list, 1: the 2024 simulator's.
extern std::array<std::vector<ThirdpartyEntry>, 2> g_thirdpartyAirports;
// Restored registration -> record.
extern RegistrationMap g_registrations;

// Has the data base downloaded into input/temp2.xml, reads it and removes the
// file. Throws orv::SysErrorException 23 when the download fails, and the
// errors of gf_readDataBaseFile.
void gf_readDataBase();
// Reads a data base file into the containers and removes it. Throws
// orv::UserErrorException 60 (not well-formed) and 61 (a required section
// empty), orv::SysErrorException 288 and 299 (wingspans, publishers). A
// malformed item or record is skipped with an error line.
void gf_readDataBaseFile(const std::filesystem::path& path);
// Empties every container (tests and benchmarks read several data bases).
void gf_clearDataBase();

// Simple lookups: they never throw and allocate nothing.
int gf_typeCategory(std::string_view type);
bool gf_isKnownType(std::string_view type);
bool gf_isIcaoAirline(std::string_view code);
// Half the wingspan in nautical miles: the type's own, else its category's.
double gf_wingspanOf(std::string_view type);

// The reference-data maker: turns the readable sources under data/ into the
// files the program reads, in exactly their formats: dbase.zip (temp2.xml with
// its coded fields), AIG-regcodes.zip, input/airports_msfs.xml,
// input/airports_msfs_names.xml and input/fixes.xml. It codes with the
// program's own functions (core/scrambling.h), so coder and decoder share one
// definition. It also makes large synthetic data bases for the benchmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace refdata {

struct TypeFact {
    std::string designator;
    int category = 0;
    double wingspanMetres = 0.0; // 0: no wingspan entry
    bool cargo = false;
    std::string name;
};

struct AirlineFact {
    std::string code;
    bool cargo = false;
    std::string name;
};

struct RegistrationFact {
    std::string registration;
    std::string airline;
    std::string type;
    std::string operatorCode;
    bool cargo = false;
};

struct ThirdpartyFact {
    int simulator = 2020; // 2020 or 2024
    std::string publisher;
    std::vector<std::string> entries; // ICAO code followed by a number
};

struct FixFact {
    std::string kind; // "type", "PVT" or "GOV"
    std::string wrong;
    std::string correct;
};

struct LiveryCodesFact {
    std::string title;
    std::vector<std::string> registrations; // empty: a title not to be used
    bool special = false;
};

struct AirportFact {
    std::string icao, iata, lat, lon, elevation, name; // as written in the source
};

struct ReferenceData {
    std::vector<TypeFact> types;
    std::vector<AirlineFact> airlines;
    std::vector<std::vector<std::string>> similarGroups;
    std::vector<std::string> publishers; // "name,pattern,pattern..."
    std::vector<std::string> simaddonAirports;
    std::vector<ThirdpartyFact> thirdparties;
    std::vector<RegistrationFact> registrations;
    std::vector<FixFact> fixes;
    std::vector<LiveryCodesFact> liveryCodes;
    std::vector<AirportFact> airports;
};

// Reads every source of the data folder. A malformed line throws
// std::runtime_error naming the file and line.
ReferenceData readSources(const std::filesystem::path& dataFolder);
// Appends count synthetic registrations with unique keys, drawn reproducibly
// from seed out of the data's airlines and airliner types.
void addSyntheticRegistrations(ReferenceData& data, std::size_t count, std::uint32_t seed);

// The texts of the files, as the program reads them.
std::string dataBaseXml(const ReferenceData& data);
std::string airportsXml(const ReferenceData& data);
std::string airportNamesXml(const ReferenceData& data);
std::string fixesXml(const ReferenceData& data);
std::string aigRegcodesXml(const ReferenceData& data);

// Writes a zip archive holding one entry (replacing any file at zipPath).
// Throws std::runtime_error when libzip fails.
void writeZip(const std::filesystem::path& zipPath, const std::string& entryName, const std::string& content);
// Writes dbase.zip and AIG-regcodes.zip into outFolder and the three input
// files into outFolder/input.
void writeAll(const ReferenceData& data, const std::filesystem::path& outFolder);

} // namespace refdata

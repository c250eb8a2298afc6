// Builds simulator package folders for the add-on airport scan's tests and
// benchmark: Community and Official packages with or without manifest.json,
// BGL scenery files made by the BGL writer at any depth (".BGL", ".bgl" or
// any other spelling), files below "statics" folders, folders the scan must
// not enter, and files of any size. Depends on nothing but the standard
// library and the BGL writer.
#pragma once

#include "bgl_writer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// A scenery file of a package: where it lies and what it holds.
struct SceneryFile {
    std::filesystem::path relative; // below the package folder, e.g. "scenery/EHAM.bgl"
    BglFileSpec bgl;
    // Raw bytes instead of bgl (a broken file, a text file).
    std::optional<std::vector<std::uint8_t>> bytes;
};

struct SceneryPackage {
    std::string name;                    // the package folder's name
    std::optional<std::string> manifest; // the text of its manifest.json; none: no manifest
    std::vector<SceneryFile> files;
};

// The packages folder: Community/<package> and Official/OneStore/<package>
// (the 2020 simulator's layout, where each package keeps its manifest at its
// root).
struct SceneryTree {
    std::vector<SceneryPackage> community;
    std::vector<SceneryPackage> official;
};

// {"manufacturer": ..., "creator": ...}; a member whose value is none is
// written as null.
std::string manifestJson(std::optional<std::string_view> manufacturer,
                         std::optional<std::string_view> creator);

// A file of one airport whose stands are gates g1, g2, ... around the given
// position, then its helipads.
BglFileSpec bglAirportFile(std::string_view icao, int stands, int helipads = 0, double latitude = 47.0,
                           double longitude = 11.0);

// Writes one package below parent; answers the package folder.
std::filesystem::path writePackage(const std::filesystem::path& parent, const SceneryPackage& package);
// Writes the tree below the packages folder.
void writeSceneryTree(const std::filesystem::path& packagesFolder, const SceneryTree& tree);

// A large tree for the benchmark: files BGL files of about bytesPerFile
// bytes each, airportsPerFile airports of standsPerAirport stands each, in
// packages of filesPerPackage files under Community, each package with a
// manifest. Every airport gets its own ICAO code. Answers the bytes written.
struct BulkTreeSpec {
    int files = 2000;
    std::uint64_t bytesPerFile = 250 * 1024;
    int airportsPerFile = 3;
    int standsPerAirport = 30;
    int filesPerPackage = 20;
};
std::uint64_t writeBulkSceneryTree(const std::filesystem::path& packagesFolder, const BulkTreeSpec& recipe);
// The ICAO code of airport number n (0 .. 26^3 - 1) of a bulk tree: "Z" and
// three letters.
std::string bulkAirportCode(int n);

} // namespace test

/*
 * Builds package folders on disk, either from a described tree or in bulk by numbers. Both ways
 * end in the BGL writer for the scenery files and in manifestJson() or a given text for the
 * manifest. The bulk way derives names, codes and positions from running counters, so the same
 * recipe gives the same tree. Write failures throw.
 */
#include "scenery_tree.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test {

namespace {

// No value gives null, while an empty value gives an empty quoted string.
std::string jsonText(std::optional<std::string_view> value) {
    if (!value)
        return "null";
    std::string text = "\"";
    for (const char c : *value) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            text += escaped;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

void writeText(const fs::path& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

// Records of another section after the airports, until the file has about
// the wanted size; each at most 64 KiB, none shorter than a record header.
void padTo(BglFileSpec& recipe, std::uint64_t bytes) {
    recipe.trailerRecordSizes = {12};
    // A trial build measures the file with one 12-byte trailer; if that already reaches the wanted
    // size, this trailer stays.
    const std::uint64_t base = buildBgl(recipe).size();
    if (bytes <= base)
        return;
    // Room for all trailers together, so the measured 12 bytes are given back first.
    std::uint64_t left = bytes - (base - 12);
    recipe.trailerRecordSizes.clear();
    while (left > 0) {
        // With 65539 bytes left, a full record would leave 3, too few for a header. It shrinks to
        // 65530 and the last record gets 9.
        std::uint64_t size = left < 65536 ? left : 65536;
        // Leave room for a last record of at least a header.
        if (left - size != 0 && left - size < 6)
            size -= 6;
        if (size < 6)
            size = 6;
        recipe.trailerRecordSizes.push_back(static_cast<std::uint32_t>(size));
        // Capped at what is left, because the unsigned value would wrap below zero.
        left -= size < left ? size : left;
    }
}

BglAirportSpec bulkAirport(const std::string& icao, int stands, double latitude, double longitude) {
    BglParkingListSpec list;
    for (int i = 0; i < stands; ++i) {
        BglParkingSpec gate;
        gate.number = static_cast<unsigned>(i + 1);
        // Cycles through 18, 22, 26, 30 and 34.
        gate.radius = 18.0f + static_cast<float>(i % 5) * 4.0f;
        gate.heading = static_cast<float>((i * 37) % 360);
        // Stands step north one by one while the longitude repeats after seven, so no two share a
        // position.
        gate.latitude = latitude + 0.0004 * i;
        gate.longitude = longitude + 0.0002 * (i % 7);
        list.entries.push_back(gate);
    }
    BglAirportSpec airport;
    airport.identifier = bglIdentifier(icao);
    airport.altitudeMillimetres = 120000;
    airport.latitude = latitude;
    airport.longitude = longitude;
    airport.subrecords.push_back(std::move(list));
    return airport;
}

} // namespace

std::string manifestJson(std::optional<std::string_view> manufacturer,
                         std::optional<std::string_view> creator) {
    return "{\n  \"dependencies\": [],\n  \"content_type\": \"SCENERY\",\n  \"title\": \"Test scenery\",\n"
           "  \"manufacturer\": " +
           jsonText(manufacturer) + ",\n  \"creator\": " + jsonText(creator) +
           ",\n  \"package_version\": \"1.0.0\"\n}\n";
}

BglFileSpec bglAirportFile(std::string_view icao, int stands, int helipads, double latitude,
                           double longitude) {
    BglFileSpec recipe;
    BglAirportSpec airport = bulkAirport(std::string(icao), stands, latitude, longitude);
    // Each helipad goes in at the front, so they precede the parking list and the southernmost
    // comes first: for two, 0.002 degrees south, then 0.001, then the stands.
    for (int i = 0; i < helipads; ++i)
        airport.subrecords.insert(airport.subrecords.begin(),
                                  BglHelipadSpec{latitude - 0.001 * (i + 1), longitude, 30.0f});
    recipe.airports.push_back(std::move(airport));
    return recipe;
}

fs::path writePackage(const fs::path& parent, const SceneryPackage& package) {
    const fs::path folder = parent / package.name;
    fs::create_directories(folder);
    if (package.manifest)
        writeText(folder / "manifest.json", *package.manifest);
    for (const SceneryFile& file : package.files) {
        const fs::path path = folder / file.relative;
        fs::create_directories(path.parent_path());
        // Raw bytes win over bgl when both are set.
        if (file.bytes)
            writeBytes(path, *file.bytes);
        else
            writeBgl(path, file.bgl);
    }
    return folder;
}

void writeSceneryTree(const fs::path& packagesFolder, const SceneryTree& tree) {
    // Community exists even for an empty tree; the Official folders appear with their first
    // package.
    fs::create_directories(packagesFolder / "Community");
    for (const SceneryPackage& package : tree.community)
        writePackage(packagesFolder / "Community", package);
    for (const SceneryPackage& package : tree.official)
        writePackage(packagesFolder / "Official" / "OneStore", package);
}

// Counts in base 26 with the last letter fastest: 0 is ZAAA, 27 is ZABB, 676 is ZBAA. From 17576
// on the codes repeat.
std::string bulkAirportCode(int n) {
    std::string code = "Z";
    code += static_cast<char>('A' + n / 676 % 26);
    code += static_cast<char>('A' + n / 26 % 26);
    code += static_cast<char>('A' + n % 26);
    return code;
}

std::uint64_t writeBulkSceneryTree(const fs::path& packagesFolder, const BulkTreeSpec& recipe) {
    std::uint64_t total = 0;
    // Runs on across files, which keeps the codes distinct; the default recipe uses 0 to 5999.
    int airport = 0;
    for (int f = 0; f < recipe.files; ++f) {
        // With 20 files per package, file 45 goes into bulk-scenery-0002. filesPerPackage must not
        // be zero.
        const int package = f / recipe.filesPerPackage;
        char name[32];
        std::snprintf(name, sizeof name, "bulk-scenery-%04d", package);
        const fs::path folder = packagesFolder / "Community" / name;
        // The first file of a package creates its folder and manifest, and the later ones rely on
        // them.
        if (f % recipe.filesPerPackage == 0) {
            fs::create_directories(folder / "scenery" / "world");
            writeText(folder / "manifest.json", manifestJson("Bulk Maker", "Bulk"));
        }
        BglFileSpec file;
        for (int a = 0; a < recipe.airportsPerFile; ++a, ++airport)
            file.airports.push_back(bulkAirport(bulkAirportCode(airport), recipe.standsPerAirport,
                                                -40.0 + 0.01 * airport, 10.0 + 0.02 * a));
        // Comes after the airports are added, as the padding depends on their size.
        padTo(file, recipe.bytesPerFile);
        char fileName[32];
        std::snprintf(fileName, sizeof fileName, "airport_%04d.bgl", f);
        const std::vector<std::uint8_t> bytes = buildBgl(file);
        writeBytes(folder / "scenery" / "world" / fileName, bytes);
        // Counts the real size, which exceeds bytesPerFile when the airports alone need more.
        total += bytes.size();
    }
    return total;
}

} // namespace test

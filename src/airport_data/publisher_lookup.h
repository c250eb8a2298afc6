// Who published a scenery file: the simulator's own airport packages by
// their path, add-on publishers by the data base's publisher lists matched
// against the path, else by the "manufacturer" and "creator" of the
// manifest.json of the package that holds the file.
//
// Many scenery files share one package, so the manifest search keeps, for
// the running scan, which folders hold no manifest and what each manifest
// read gave: every manifest is read once per scan. Values longer than
// g_manifestValueLimit characters are cut before they are matched or stored.
//
// Threads: the scan calls the lookup from its task threads, several at once.
// The cache has its own mutex, held while a folder is searched or a manifest
// read for the first time, so no manifest is read twice; the scan's thread
// empties it when a scan starts and ends. Every message goes to the scan log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct PublisherInfo {
    std::string publisher = "unknown"; // "simaddon" for the simulator's own airports
    std::string manufacturer;          // from manifest.json; empty when none was read
    std::string creator;               // from manifest.json; empty when none was read
};

struct ManifestValues {
    std::string manufacturer;
    std::string creator;
};
// Absent when no manifest was found or read.
using ManifestInfo = std::optional<ManifestValues>;

// Longer manifest values are cut to this many characters.
inline constexpr std::size_t g_manifestValueLimit = 256;
// Larger manifest files are refused unread.
inline constexpr std::uintmax_t g_manifestSizeLimit = 1 << 20;

PublisherInfo lf_publisherOfScenery(const std::string& sceneryPath);
// The manifest of the package that holds the scenery file: the package
// folder under Community first, else the nearest folder upwards that holds
// a readable one. Errors are written to the scan log and give absent.
ManifestInfo lf_searchManifest(const std::string& sceneryPath);
// The folder's own regular file named exactly "manifest.json"; empty when
// the path is no folder or holds none. Other file-system errors throw.
std::filesystem::path lf_findManifestInFolder(const std::filesystem::path& folder);
// Absent when the file cannot be read or is empty. A file that is not a JSON
// object, or whose values are neither strings nor null, throws.
ManifestInfo lf_readManifest(const std::filesystem::path& path);

// Whether the path names one of the simulator's own airport packages
// ("microsoft-airport", "asobo-airport", any case).
bool gf_isSimaddonSceneryPath(std::string_view path);

// Forgets the folders and manifests of an earlier scan.
void gf_clearManifestCache();

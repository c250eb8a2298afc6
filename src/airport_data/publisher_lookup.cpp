// The publisher lookup of the add-on airport scan and its manifest search.
#include "airport_data/publisher_lookup.h"

#include "airport_data/airport_scan.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/publishers.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one manifest read gave: the values, absent, or the error text it
// raised (raised again for every later airport of the package).
struct ManifestRead {
    ManifestInfo info;
    bool failed = false;
    std::string error;
};

// The running scan's knowledge of folders and manifests. Unit
// publisher_lookup; used by the task threads, emptied by the scan's thread
// when a scan starts and ends; guarded by g_manifestCacheMutex.
std::mutex g_manifestCacheMutex;
std::unordered_map<std::string, fs::path> g_manifestOfFolder;  // folder -> manifest, empty when none
std::unordered_map<std::string, ManifestRead> g_manifestReads; // manifest -> what its read gave

// The first limit characters (UTF-8 code points) of the text.
std::string lf_cutText(std::string text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == limit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// A member that is missing or null reads as the empty text.
std::string lf_manifestText(const nlohmann::json& manifest, const char* member, const fs::path& path) {
    const auto found = manifest.find(member);
    if (found == manifest.end() || found->is_null())
        return {};
    if (!found->is_string())
        throw std::runtime_error(fmt::format("{}: \"{}\" is not a text", path.string(), member));
    return lf_cutText(found->get<std::string>(), g_manifestValueLimit);
}

// The cache's mutex is held while a folder is listed or a manifest read for
// the first time: the other tasks wait for that one result.
fs::path lf_cachedManifestInFolder(const fs::path& folder) {
    std::lock_guard lock(g_manifestCacheMutex);
    const auto [entry, inserted] = g_manifestOfFolder.try_emplace(folder.string());
    if (inserted) {
        try {
            entry->second = lf_findManifestInFolder(folder);
        } catch (...) {
            g_manifestOfFolder.erase(entry);
            throw;
        }
    }
    return entry->second;
}

ManifestInfo lf_cachedReadManifest(const fs::path& manifest) {
    ManifestRead read;
    {
        std::lock_guard lock(g_manifestCacheMutex);
        const auto [entry, inserted] = g_manifestReads.try_emplace(manifest.string());
        if (inserted) {
            try {
                entry->second.info = lf_readManifest(manifest);
            } catch (const std::exception& e) {
                entry->second.failed = true;
                entry->second.error = e.what();
            }
        }
        read = entry->second;
    }
    if (read.failed)
        throw std::runtime_error(read.error);
    return read.info;
}

// The package folder of a file in the Community folder: the path up to the
// component after "Community", when a further component follows it
// (.../Community/pkg/scenery/x.bgl gives .../Community/pkg).
fs::path lf_communityPackageFolder(const fs::path& file) {
    fs::path package;
    for (auto part = file.begin(); part != file.end(); ++part) {
        package /= *part;
        if (*part != g_communityName)
            continue;
        const auto next = std::next(part);
        if (next == file.end() || std::next(next) == file.end())
            return {};
        return package / *next;
    }
    return {};
}

// The manifest found in a folder is named in the scan log and read.
ManifestInfo lf_readFoundManifest(const fs::path& manifest) {
    lf_scanLog(manifest.string() + " found");
    return lf_cachedReadManifest(manifest);
}

ManifestInfo lf_searchManifestOrThrow(const fs::path& file) {
    const fs::path package = lf_communityPackageFolder(file);
    if (!package.empty()) {
        // The package's own manifest decides, readable or not. A package
        // folder that is not there has none.
        const fs::path manifest = lf_cachedManifestInFolder(package);
        if (!manifest.empty())
            return lf_readFoundManifest(manifest);
    }
    // Each real ancestor folder of the file, nearest first: a package of the
    // Official folder keeps its manifest at its root.
    for (fs::path folder = file.parent_path(); !folder.empty();) {
        const fs::path manifest = lf_cachedManifestInFolder(folder);
        if (!manifest.empty())
            if (ManifestInfo info = lf_readFoundManifest(manifest))
                return info;
        fs::path up = folder.parent_path();
        if (up == folder)
            break;
        folder = std::move(up);
    }
    return std::nullopt;
}

std::string lf_lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

bool gf_isSimaddonSceneryPath(std::string_view path) {
    // Plain words without pattern characters: a case-blind substring test
    // answers as the pattern match would, without compiling a pattern per
    // airport.
    const std::string lower = lf_lowerAscii(path);
    return lower.find("microsoft-airport") != std::string::npos ||
           lower.find("asobo-airport") != std::string::npos;
}

void gf_clearManifestCache() {
    std::lock_guard lock(g_manifestCacheMutex);
    g_manifestOfFolder.clear();
    g_manifestReads.clear();
}

fs::path lf_findManifestInFolder(const fs::path& folder) {
    std::error_code error;
    const bool isFolder = fs::is_directory(folder, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("is_directory", folder, error);
    if (!isFolder)
        return {};
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() == "manifest.json" && entry.is_regular_file())
            return entry.path();
    return {};
}

ManifestInfo lf_readManifest(const fs::path& path) {
    // A package's manifest is a few hundred bytes; a huge one is no manifest.
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > g_manifestSizeLimit)
        throw std::runtime_error(
            fmt::format("{}: {} bytes, more than a manifest can be", path.string(), size));
    FileLines file{path, {}};
    const std::vector<std::string>* lines = gf_readFile(file, 64);
    if (lines == nullptr)
        return std::nullopt;
    std::string text;
    for (const std::string& line : *lines)
        text += line;
    if (text.empty())
        return std::nullopt;
    const nlohmann::json manifest = nlohmann::json::parse(text);
    if (!manifest.is_object())
        throw std::runtime_error(fmt::format("{}: not a JSON object", path.string()));
    return ManifestValues{lf_manifestText(manifest, "manufacturer", path),
                          lf_manifestText(manifest, "creator", path)};
}

ManifestInfo lf_searchManifest(const std::string& sceneryPath) {
    lf_scanLog("Searching for the manifest file ... ");
    try {
        return lf_searchManifestOrThrow(win32::pathFromText(sceneryPath));
    } catch (const std::exception& e) {
        lf_scanLog(fmt::format("exception in lf_searchManifest: {}", e.what()));
        return std::nullopt;
    }
}

PublisherInfo lf_publisherOfScenery(const std::string& sceneryPath) {
    lf_scanLog(fmt::format("\nTry find publisher in: {}", sceneryPath));
    PublisherInfo answer;
    if (gf_isSimaddonSceneryPath(sceneryPath)) {
        answer.publisher = "simaddon";
        lf_scanLog(fmt::format("from filename => publisher {}", answer.publisher));
        return answer;
    }
    if (std::string publisher = gf_publisherOf(sceneryPath); publisher != "unknown") {
        lf_scanLog(fmt::format("publisher \"{}\" found", publisher));
        answer.publisher = std::move(publisher);
        return answer;
    }
    const ManifestInfo manifest = lf_searchManifest(sceneryPath);
    if (!manifest) {
        lf_scanLog(fmt::format("{}No publisher found", g_errorPrefix));
        return answer;
    }
    answer.manufacturer = manifest->manufacturer;
    answer.creator = manifest->creator;
    if (!answer.manufacturer.empty()) {
        if (std::string publisher = gf_publisherOf(answer.manufacturer); publisher != "unknown") {
            lf_scanLog(fmt::format("from manifest.json: manufacturer \"{}\" => publisher \"{}\"",
                                   answer.manufacturer, publisher));
            answer.publisher = std::move(publisher);
            return answer;
        }
    }
    if (!answer.creator.empty()) {
        if (std::string publisher = gf_publisherOf(answer.creator); publisher != "unknown") {
            lf_scanLog(fmt::format("from manifest.json creator \"{}\" => publisher \"{}\"", answer.creator,
                                   publisher));
            answer.publisher = std::move(publisher);
            return answer;
        }
    }
    lf_scanLog(fmt::format("no valid info found in manifest about publisher, manufacturer:\"{}\", "
                           "creator:\"{}\"\\n  {}",
                           answer.manufacturer, answer.creator, sceneryPath));
    return answer;
}

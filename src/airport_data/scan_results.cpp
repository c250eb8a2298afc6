// The link step and the generation step of the add-on airport scan.
#include "airport_data/scan_results.h"

#include "airport_data/airport_file.h"
#include "airport_data/airport_folders.h"
#include "airport_data/airport_locator.h"
#include "airport_data/airport_scan.h"
#include "airport_data/publisher_lookup.h"
#include "core/data_base.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/publishers.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "core/write_failure.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Blanks of a publisher's name are written "%20" in archive names.
std::string lf_escapeBlanks(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        if (c == ' ')
            escaped += "%20";
        else
            escaped += c;
    }
    return escaped;
}

// Writes the one line of a link file. A failure is the scan log's error
// line: the airport then counts as not linked and gets a generated file.
bool lf_writeLinkFile(const fs::path& folder, const std::string& icao, const std::string& archiveName) {
    const fs::path path = folder / gf_airportTxtName(icao);
    bool written = false;
    {
        std::lock_guard lock(gf_airportFileMutex(icao));
        written = gf_writeFile(archiveName, path, true, WriteMode::createInPlace);
    }
    if (written)
        return true;
    const std::string text = fmt::format("Linking {} to {} did not succeed", path.string(), archiveName);
    lf_scanLog(g_errorPrefix + gf_withWriteCause(text));
    gf_reportWriteFailure(text);
    return false;
}

} // namespace

std::mutex& gf_airportFileMutex(std::string_view icao) {
    // Enough locks that tasks writing different airports rarely wait.
    static std::array<std::mutex, 64> mutexes;
    return mutexes[std::hash<std::string_view>{}(icao) % mutexes.size()];
}

std::optional<std::string> lf_simaddonArchiveName(const std::string& icao) {
    if (g_simaddonAirports.contains(icao))
        return "archive/simaddon/" + gf_airportXmlName(icao);
    lf_scanLog(fmt::format("{} does not exist as simaddon", icao));
    return std::nullopt;
}

bool lf_linkSimaddon(const std::string& icao) {
    const std::optional<std::string> name = lf_simaddonArchiveName(icao);
    if (!name || !lf_writeLinkFile(gf_mySimaddonFolder(), icao, *name))
        return false;
    lf_scanLog(fmt::format("{} airport {} linked to {}", "simaddon", icao, *name));
    return true;
}

std::optional<std::string> lf_thirdpartyArchiveName(const std::string& publisher, const std::string& icao,
                                                    std::int32_t& archivedStands) {
    const std::string name =
        "archive/thirdparty/" + lf_escapeBlanks(publisher) + "/" + gf_airportXmlName(icao);
    const auto& entries = g_thirdpartyAirports[MSFS_2020.get() ? 0 : 1];
    for (const ThirdpartyEntry& entry : entries) {
        if (entry.publisher != publisher)
            continue;
        for (const std::string& airport : entry.airports) {
            // A publisher may list thousands of airports: the first letter
            // passes over most of them before the full test.
            if (airport.empty() || icao.empty() || airport.front() != icao.front() ||
                !gf_thirdpartyEntryMatches(publisher, icao, archivedStands, airport))
                continue;
            // The link file is read back as an archive name; a publisher's
            // name that cannot be one would only be refused there.
            if (!gf_isArchiveName(name)) {
                lf_scanLog(fmt::format("{}{} cannot be an archive name", g_errorPrefix, name));
                return std::nullopt;
            }
            return name;
        }
    }
    lf_scanLog(fmt::format("thirdparty {}{} does not exist", publisher, icao));
    return std::nullopt;
}

bool lf_linkThirdparty(const std::string& publisher, const std::string& icao, std::int32_t& archivedStands) {
    const std::optional<std::string> name = lf_thirdpartyArchiveName(publisher, icao, archivedStands);
    if (!name || !lf_writeLinkFile(gf_myThirdpartyFolder(), icao, *name))
        return false;
    lf_scanLog(fmt::format("thirdparty airport {} linked to {}", icao, *name));
    return true;
}

LinkResult lf_linkAirport(AirportRecord& record, const std::string& sceneryPath) {
    LinkResult result;
    record.BGLpath = sceneryPath;
    PublisherInfo info = lf_publisherOfScenery(sceneryPath);
    record.publisher = std::move(info.publisher);
    record.manufacturer = std::move(info.manufacturer);
    record.creator = std::move(info.creator);
    if (record.publisher == "unknown")
        return result;
    if (record.publisher == "simaddon")
        result.linked = lf_linkSimaddon(record.ICAO);
    else
        result.linked = lf_linkThirdparty(record.publisher, record.ICAO, result.archivedStands);
    if (result.linked)
        g_scanChanged.store(true);
    return result;
}

void lf_generateAirportFile(AirportRecord& record) {
    if (record.stands.empty())
        return;
    const fs::path folder = record.publisher == "simaddon" ? gf_mySimaddonFolder() : gf_myThirdpartyFolder();
    const auto count = static_cast<long long>(record.stands.size());
    const auto helipads = static_cast<long long>(std::count_if(record.stands.begin(), record.stands.end(),
                                                               [](const Stand& s) { return s.heli != 0; }));
    const std::string helipadText =
        helipads > 0 ? fmt::format(", of which {} helipad{}", helipads, gf_pluralS(helipads)) : std::string();
    lf_scanLog(fmt::format("Generated {}: {} position{}{}", gf_airportXmlName(record.ICAO), count,
                           gf_pluralS(count), helipadText));
    // Byte-wise: A1, A10, A2.
    std::sort(record.stands.begin(), record.stands.end(),
              [](const Stand& a, const Stand& b) { return a.id < b.id; });
    const fs::path path = folder / gf_airportXmlName(record.ICAO);
    bool saved = false;
    {
        // Two scenery files of one airport may both generate its file; the
        // writes take turns and the last one stays.
        std::lock_guard lock(gf_airportFileMutex(record.ICAO));
        fs::create_directories(folder);
        saved = gf_saveAirportFile(record, path, false, WriteMode::createInPlace);
    }
    if (saved) {
        g_scanChanged.store(true);
        return;
    }
    const std::string text = fmt::format("Generating {} did not succeed", path.string());
    lf_scanLog(g_errorPrefix + gf_withWriteCause(text));
    gf_reportWriteFailure(text);
}

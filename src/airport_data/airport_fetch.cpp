/*
 * Turns archive names into server addresses, fetches the files, and answers questions from the XML
 * they hold. Every transfer goes through lf_download, which checks the name before it makes a
 * handle. The two look-ups at the end parse the fetched file in memory through
 * lf_downloadToTemporary, so their results do not depend on a file left on disk.
 */
#include "airport_data/airport_fetch.h"

#include "airport_data/airport_file.h"
#include "airport_data/airport_folders.h"
#include "airport_data/airport_locator.h"
#include "core/downloader.h"
#include "core/file_utils.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/updates.h"
#include "core/xml_attributes.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;

const std::string g_onlineDownloadError = "error downloading from on line";

namespace {

// The error_code overload reports a failed removal without throwing. A path that does not exist is
// no error for it, so the call also suits a download that wrote nothing.
void lf_removeTemporary(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error)
        gf_logError(fmt::format("could not remove \"{}\": {}", path.string(), error.message()));
}

bool lf_download(const std::string& archiveName, const fs::path& target, DownloadFailure* failure = nullptr) {
    if (!gf_isArchiveName(archiveName)) {
        gf_logError(fmt::format("\"{}\" refused: not an archive file name", archiveName));
        // The downloader never runs for a refused name, so the reason has to be set here.
        if (failure != nullptr)
            *failure = DownloadFailure::other;
        return false;
    }
    const CurlHandle handle = gf_newTransferHandle();
    return gf_downloadFile(handle.get(), lf_archiveUrl(archiveName), target, false, failure);
}

} // namespace

// The match is on any part of the name, folders included: "archive/stock/" before a file name is
// enough to select the 2020 base.
std::string lf_archiveUrl(const std::string& archiveName) {
    // Stock and simaddon files exist once, in the 2020 simulator's folder.
    const bool force2020 =
        archiveName.find("simaddon") != std::string::npos || archiveName.find("stock") != std::string::npos;
    return gf_downloadBaseForSim(force2020) + archiveName;
}

std::string lf_readFileFromOnline(const std::string& archiveName, const fs::path& targetPath) {
    if (lf_download(archiveName, targetPath))
        return {};
    gf_log(fmt::format("lf_readFileFromOnline, downloading \"{}\" failed", lf_archiveUrl(archiveName)));
    return g_onlineDownloadError;
}

bool lf_downloadToTemporary(const std::string& archiveName, pugi::xml_document* document,
                            DownloadFailure* failure) {
    // Only the last component is passed on: "archive/stock/x.xml" gives "x.xml".
    const fs::path temporary = gf_temporaryPathFor(win32::pathFromText(archiveName).filename());
    bool ok = lf_download(archiveName, temporary, failure);
    // Without a document the call is a plain probe, and the transfer alone decides the result.
    if (ok && document) {
        ok = static_cast<bool>(document->load_file(temporary.c_str()));
        if (!ok && failure != nullptr)
            *failure = DownloadFailure::other;
    }
    // Reached after a failed transfer or load as well as after success, so neither leaves the file
    // behind.
    lf_removeTemporary(temporary);
    return ok;
}

double gf_readDestApfForClosestStand(const std::string& icao, double latitude, double longitude,
                                     std::string& standName) {
    try {
        const std::string source = gf_findAirportFile(icao);
        if (source.empty())
            return 100.0;
        pugi::xml_document document;
        // rfind from position 0 can match only at the start. A source beginning with "airports" is
        // loaded as a local path; any other is an archive name to download.
        if (source.rfind("airports", 0) == 0) {
            if (!document.load_file(source.c_str()))
                return 100.0;
        } else if (!lf_downloadToTemporary(source, &document)) {
            return 100.0;
        }
        // The start value is also the search limit: a stand 120 miles away never replaces it.
        // Distances 0.8, 0.3 and 0.3 give 0.3 and the second stand's id.
        double best = 100.0;
        for (pugi::xml_node parkpos : document.child("parkpositions").children("parkpos")) {
            const double distance =
                gf_distanceNm(latitude, longitude, gf_attributeDouble(parkpos, "latitude"),
                              gf_attributeDouble(parkpos, "longitude"));
            if (distance < best) {
                best = distance;
                standName = parkpos.attribute("id").value();
            }
        }
        return best;
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in gf_readDestApfForClosestStand: {}", e.what()));
        return 100.0;
    }
}

bool gf_fitForOfflineLearning(const std::string& icao, DownloadFailure* failure) {
    // Set first because a refused icao skips the download, which would otherwise supply the
    // reason.
    if (failure != nullptr)
        *failure = DownloadFailure::other;
    pugi::xml_document document;
    if (!gf_isPlainName(icao) ||
        !lf_downloadToTemporary("archive/stock/" + gf_airportXmlName(icao), &document, failure)) {
        gf_logError(fmt::format("{} Not suitable for offline learning", icao));
        return false;
    }
    // With -1 for a missing factor, one factor is enough: Qf_real absent and Qf_soft 0 goes on to
    // the WEEK test.
    const std::int32_t real = lf_readParameterInt(document, "Qf_real").value_or(-1);
    const std::int32_t soft = lf_readParameterInt(document, "Qf_soft").value_or(-1);
    if (real < 0 && soft < 0)
        return false;
    const std::optional<std::int32_t> week = lf_readParameterInt(document, "WEEK");
    return week && *week >= 6;
}

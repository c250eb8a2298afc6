// The problem lists on disk: removed before a rescan, written after the walk,
// and the data-base corrections that form one of them.
#include "liveries/scan_lists.h"

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/regcode_lookup.h"
#include "core/text_utils.h"
#include "core/write_failure.h"

#include <fmt/format.h>

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::string lf_fullPath(const fs::path& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path.string() : full.string();
}

bool lf_errorListsEmpty() {
    return g_invalidAirlineCodes.empty() && g_invalidModelCodes.empty() && g_codeFixes.empty() &&
           g_invalidCfgFiles.empty() && g_incompleteSections.empty();
}

// A list that cannot be written is told with its cause; its summary, which
// would send the user to it, is then left out.
bool lf_writeList(const std::vector<std::string>& lines, const fs::path& path) {
    if (gf_writeLines(lines, path))
        return true;
    gf_reportWriteFailure(fmt::format("could not write {}", lf_fullPath(path)));
    return false;
}

// Sorted, written to output/errors, then announced; an empty list is passed over.
void lf_writeErrorList(std::list<std::string>& list, const fs::path& path, const std::string& summary) {
    if (list.empty())
        return;
    list.sort();
    fs::create_directories(g_outputErrorsFolder);
    if (gf_writeListLines(list, path))
        gf_logLine(summary);
}

std::string lf_flagText(bool flag) {
    return flag ? "true" : "false";
}

} // namespace

bool gf_writeListLines(const std::list<std::string>& lines, const fs::path& path) {
    return lf_writeList(std::vector<std::string>(lines.begin(), lines.end()), path);
}

void lf_deleteScanResults() {
    const fs::path files[] = {
        g_emptyCfgFilesPath,  g_skippedOnPriorityPath,   g_liveriesScannedPath,
        g_inlineRegcodesPath, g_invalidAirlineCodesPath, g_invalidModelCodesPath,
        g_codeFixesPath,      g_invalidCfgFilesPath,     g_incompleteSectionsPath,
    };
    try {
        for (const auto& file : files)
            lf_removeIfExists(file);
        // Removing a folder that still holds files of the user's own fails,
        // and that failure is the one logged below.
        if (fs::exists(g_outputErrorsFolder))
            fs::remove(g_outputErrorsFolder);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("problems with removing previous files: {}", e.what()));
    }
}

void lf_writeScanLists() {
    try {
        gf_logLine(lf_errorListsEmpty() ? "\nNo errors" : "\nErrors:");
        const auto n1 = g_invalidAirlineCodes.size();
        lf_writeErrorList(g_invalidAirlineCodes, g_invalidAirlineCodesPath,
                          fmt::format("{} invalid airline code{}, see {}", n1, gf_pluralS(n1),
                                      lf_fullPath(g_invalidAirlineCodesPath)));
        const auto n2 = g_invalidModelCodes.size();
        lf_writeErrorList(g_invalidModelCodes, g_invalidModelCodesPath,
                          fmt::format("{} invalid model code{}, see {}", n2, gf_pluralS(n2),
                                      lf_fullPath(g_invalidModelCodesPath)));
        if (!g_codeFixes.empty()) {
            // In the order the fixes were made, unlike the other lists.
            fs::create_directories(g_outputErrorsFolder);
            if (lf_writeList(g_codeFixes, g_codeFixesPath))
                gf_logLine(
                    fmt::format("{} code fixes, see {}", g_codeFixes.size(), lf_fullPath(g_codeFixesPath)));
        }
        lf_writeErrorList(g_invalidCfgFiles, g_invalidCfgFilesPath,
                          fmt::format("{} invalid aircraft.cfg files, see {}", g_invalidCfgFiles.size(),
                                      lf_fullPath(g_invalidCfgFilesPath)));
        lf_writeErrorList(g_incompleteSections, g_incompleteSectionsPath,
                          fmt::format("{} incomplete [fltsim.x] sections, see {}",
                                      g_incompleteSections.size(), lf_fullPath(g_incompleteSectionsPath)));

        gf_logLine("\nInformation:");
        if (!g_emptyCfgFiles.empty()) {
            g_emptyCfgFiles.sort();
            if (gf_writeListLines(g_emptyCfgFiles, g_emptyCfgFilesPath))
                gf_logLine(fmt::format("{} empty aircraft.cfg files, see {}", g_emptyCfgFiles.size(),
                                       lf_fullPath(g_emptyCfgFilesPath)));
        }
        if (!g_dbaseUpdates.empty() && lf_writeList(g_dbaseUpdates, g_dbaseUpdatesPath))
            gf_logLine(fmt::format("{} liveries updated with real live data from dbase, see {}",
                                   g_dbaseUpdates.size(), lf_fullPath(g_dbaseUpdatesPath)));
        if (!g_skippedOnPriority.empty()) {
            const auto n = g_skippedOnPriority.size();
            gf_logLine(fmt::format("{} liverie{} skipped on priority, see {}", n, n > 1 ? "s" : "",
                                   lf_fullPath(g_skippedOnPriorityPath)));
            g_skippedOnPriority.sort();
            gf_writeListLines(g_skippedOnPriority, g_skippedOnPriorityPath);
        }
    } catch (const std::exception&) {
        // A list that cannot be written leaves the rest unwritten; the scan
        // itself has succeeded and goes on.
    }
}

void lf_updateLiveryFromDbase(LiveryData& livery) {
    if (livery.atcId.empty())
        return;
    std::optional<RegcodeRecord> record;
    for (const auto& key : gf_regcodeCandidates(livery.atcId))
        if (gf_findRegcodeRecord(record, key))
            break;
    if (!record)
        return;
    if (record->cargo != livery.cargo) {
        g_dbaseUpdates.push_back(fmt::format("{:80} {} cargo {} => {}", livery.title, livery.atcId,
                                             lf_flagText(livery.cargo), lf_flagText(record->cargo)));
        livery.cargo = record->cargo;
    }
    // A record without an airline or a type says nothing about it: only
    // filled values replace the livery's.
    const std::string& airline = record->opr.empty() ? record->airl : record->opr;
    if (!airline.empty() && airline != livery.airline) {
        g_dbaseUpdates.push_back(
            fmt::format("{:80} {} airl {} => {}", livery.title, livery.atcId, livery.airline, airline));
        livery.airline = airline;
    }
    if (!record->type.empty() && record->type != livery.type) {
        g_dbaseUpdates.push_back(
            fmt::format("{:80} {} model {} => {}", livery.title, livery.atcId, livery.type, record->type));
        livery.type = record->type;
    }
}

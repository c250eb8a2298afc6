// The single entry into the livery database at start-up: load the last scan
// or rescan the installed liveries, then build the livery index.
#include "liveries/liveries.h"

#include "core/exceptions.h"
#include "core/exit_flags.h"
#include "core/folders.h"
#include "core/install_detection.h"
#include "core/log.h"
#include "core/message_line.h"
#include "liveries/folder_walk.h"
#include "liveries/liveries_scanned.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"

#include <fmt/format.h>

namespace {

void lf_addAutomaticFolders(std::vector<std::string>& folders) {
    const std::filesystem::path community = gf_simInstallSubPath(g_communityName);
    if (community.empty())
        return;
    std::vector<std::string> packages;
    lf_findAiPackages(community, packages);
    if (packages.empty()) {
        folders.push_back(community.string());
        gf_logLine(fmt::format("Automatic scan found folder: \"{}\"", community.string()));
        return;
    }
    folders.insert(folders.end(), packages.begin(), packages.end());
}

} // namespace

bool gf_runLiveryScan(bool rescan, bool automatic, bool prioritize, std::vector<std::string>& folders) {
    if (!rescan) {
        lf_readLiveriesScanned();
        lf_processScannedLiveries();
        g_liveries.clear();
        return true;
    }
    g_liveries.clear();
    // A rescan that an exit cut short (a restart) kept its claimed titles
    // and problem lists; this one must not refuse those titles as repeats.
    lf_clearLiveryScanLists();
    lf_deleteScanResults();
    lf_readDontUseTitles();
    if (automatic)
        lf_addAutomaticFolders(folders);
    std::int32_t folderIndex = 0;
    std::int64_t total = 0;
    std::uint64_t previousSize = 0;
    for (const auto& folder : folders)
        lf_scanFolderIfValid(folderIndex, total, previousSize, folder);
    if (g_exitInProgress.load() || g_userClosed.load())
        return true;
    if (g_liveries.empty()) {
        lf_showLiveryCount(0);
        lf_clearLiveryScanLists();
        gf_clearMessage();
        throw orv::UserErrorException(53, "no liveries found");
    }
    if (folders.size() >= 2)
        gf_logLine(fmt::format("{} in total", total));
    for (auto& livery : g_liveries)
        lf_updateLiveryFromDbase(livery);
    if (prioritize)
        lf_skipOnPriority();
    lf_writeScanLists();
    lf_sortAndDeduplicate(g_liveries);
    lf_clearLiveryScanLists();
    gf_clearMessage();
    lf_writeLiveriesScanned();
    lf_processScannedLiveries();
    g_liveries.clear();
    return true;
}

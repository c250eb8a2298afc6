#include "liveries/folder_walk.h"

#include "core/log.h"
#include "core/tasks.h"
#include "core/text_utils.h"
#include "liveries/cfg_scan.h"
#include "liveries/ivao_scan.h"
#include "liveries/scan_lists.h"
#include "shell/exit_flags.h"

#include <fmt/format.h>
#include <pthread.h>

#include <array>
#include <future>
#include <thread>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// One started scan task: its result and its thread, joined together.
struct PendingScan {
    std::future<CfgScanResult> result;
    std::jthread thread;
};

bool lf_contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Waits for the oldest task and splices its liveries onto the store.
void lf_joinOldest(std::list<PendingScan>& pending, std::list<LiveryData>& store, const char* where) {
    PendingScan scan = std::move(pending.front());
    pending.pop_front();
    if (!scan.result.valid()) {
        if (std::string_view(where) == "inner")
            gf_logError("futs #1 not yet valid ? ...");
        else
            gf_logLine("futs #1 not yet valid ...");
        return;
    }
    try {
        CfgScanResult result = scan.result.get();
        lf_takeScanResult(result, store);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search aborted, futs {}, {}", where, e.what()));
    }
}

// Starts the scan task of one aircraft.cfg. The task is counted in before
// its thread starts; a thread that cannot start is counted out again and
// reported, never waited for.
void lf_startScanTask(std::list<PendingScan>& pending, std::int32_t folderIndex, const fs::path& cfgPath,
                      const std::string& pathText) {
    gf_waitForTaskSlot();
    const bool ivao = lf_contains(pathText, "ivao_x-csl") || lf_contains(pathText, "IVAO_MTL");
    std::packaged_task<CfgScanResult()> task([ivao, folderIndex, cfgPath] {
        return ivao ? lf_searchIvaoLiveriesInFile(folderIndex, cfgPath)
                    : lf_searchLiveriesinFile(folderIndex, cfgPath);
    });
    PendingScan scan;
    scan.result = task.get_future();
    g_runningTasks.fetch_add(1);
    try {
        scan.thread = std::jthread([work = std::move(task)]() mutable {
            pthread_setname_np(pthread_self(), "LiveryScan");
            work(); // the task's own exception travels in its future
        });
    } catch (...) {
        gf_taskFinished();
        throw;
    }
    pending.push_back(std::move(scan));
}

} // namespace

bool lf_isSkippedFolder(const std::string& pathText) {
    static const std::array<const char*, 9> words = {"airport",  "lvfr",        "mkstudios",
                                                     "simwings", "fsdreamteam", "navigraph",
                                                     "flytampa", "inibuilds",   "_CVT_"};
    if (pathText.size() >= 250)
        return true;
    for (const char* word : words)
        if (lf_contains(pathText, word))
            return true;
    return false;
}

bool lf_isAircraftCfgName(const fs::path& path) {
    return gf_upperAscii(path.extension().string()) == ".CFG" &&
           gf_upperAscii(path.stem().string()) == "AIRCRAFT";
}

void lf_findAiPackages(const fs::path& community, std::vector<std::string>& found) {
    for (const auto& entry : fs::directory_iterator(community)) {
        const std::string pathText = entry.path().string();
        const bool aig = lf_contains(pathText, "aig-aitraffic-oci") && !lf_contains(pathText, "_CVT_");
        const bool fsltl = lf_contains(pathText, "fsltl-traffic-base");
        const bool justFlight = lf_contains(pathText, "justflight-aircraft-traffic-fleet");
        for (const bool match : {aig, fsltl, justFlight}) {
            if (!match)
                continue;
            gf_logLine(fmt::format("Automatic scan found: \"{}\"", pathText));
            found.push_back(pathText);
        }
    }
}

void lf_scanLiveryFolder(std::int32_t folderIndex, const fs::path& folder, std::list<LiveryData>& store) {
    std::list<PendingScan> pending;
    const auto options =
        fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, options, ec);
    if (ec)
        gf_logError(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                folder.string(), ec.message()));
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        std::string pathText;
        try {
            pathText = path.string();
            if (lf_isSkippedFolder(pathText))
                it.disable_recursion_pending();
            if (!lf_isAircraftCfgName(path) || !it->is_regular_file())
                continue;
            lf_startScanTask(pending, folderIndex, path, pathText);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("liveries search in {} aborted, cause: {}", pathText, e.what()));
        }
        if (pending.size() > static_cast<std::size_t>(g_taskLimit.load()))
            lf_joinOldest(pending, store, "inner");
    }
    if (ec)
        gf_logError(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                folder.string(), ec.message()));
    while (!pending.empty())
        lf_joinOldest(pending, store, "outer");
}

void lf_scanFolderIfValid(std::int32_t& folderIndex, std::int64_t& total, std::uint64_t& previousSize,
                          const std::string& folder) {
    if (folder.empty())
        return;
    const fs::path path(folder);
    if (!fs::exists(path)) {
        gf_logLine(folder + " does not exist, skipped!");
        return;
    }
    if (!fs::is_directory(path)) {
        gf_logLine(folder + " is not a folder name, skipped!");
        return;
    }
    if (folderIndex < 10)
        ++folderIndex;
    const std::string foundIn = "found in " + folder;
    if (g_exitInProgress.load() || g_userClosed.load())
        return;
    lf_scanLiveryFolder(folderIndex, path, g_liveries);
    if (g_liveries.empty()) {
        gf_logLine(fmt::format("No liveries {}", foundIn));
        return;
    }
    const std::uint64_t added = g_liveries.size() - previousSize;
    gf_logLine(fmt::format("{} liverie{} {}", added, added == 1 ? "" : "s", foundIn));
    total += static_cast<std::int64_t>(added);
    previousSize = g_liveries.size();
}

std::size_t lf_skipOnPriority() {
    // The lowest folder index per airline and type, then one pass that
    // removes every livery from a higher one: linear in the store.
    auto keyOf = [](const LiveryData& livery) { return livery.airline + '\n' + livery.type; };
    std::unordered_map<std::string, std::int32_t> lowest;
    for (const auto& livery : g_liveries) {
        const auto [entry, added] = lowest.emplace(keyOf(livery), livery.folderIndex);
        if (!added && livery.folderIndex < entry->second)
            entry->second = livery.folderIndex;
    }
    std::size_t removed = 0;
    for (auto it = g_liveries.begin(); it != g_liveries.end();) {
        if (it->folderIndex > lowest.at(keyOf(*it))) {
            g_skippedOnPriority.push_back(fmt::format("{:3} {:4} \"{}\"", it->airline, it->type, it->title));
            it = g_liveries.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

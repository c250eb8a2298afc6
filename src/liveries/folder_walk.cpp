#include "liveries/folder_walk.h"

#include "core/exit_flags.h"
#include "core/log.h"
#include "core/tasks.h"
#include "core/text_utils.h"
#include "liveries/cfg_scan.h"
#include "liveries/ivao_scan.h"
#include "liveries/scan_lists.h"
#include "liveries/scan_workers.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// One started scan task: its result and the code fixes it made.
struct PendingScan {
    std::future<CfgScanResult> result;
    std::shared_ptr<std::vector<std::string>> fixes;
};

bool lf_contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Waits for the oldest task and splices its liveries onto the store. A
// task that failed loses its file's liveries.
void lf_joinOldest(std::list<PendingScan>& pending, std::list<LiveryData>& store) {
    PendingScan scan = std::move(pending.front());
    pending.pop_front();
    if (!scan.result.valid()) {
        gf_logLine("futs #1 not yet valid ...");
        return;
    }
    try {
        CfgScanResult result = scan.result.get();
        lf_takeScanResult(result, store);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search aborted, futs outer, {}", e.what()));
    }
    // The task has ended (its future is ready): its fixes are complete.
    lf_appendCodeFixes(*scan.fixes);
}

// Hands the scan task of one aircraft.cfg to the workers. The worker that
// takes it waits for a task slot and counts the task in right before it
// starts it; the task counts itself out when it ends. A task that starts
// after an exit began reads nothing: the walk no longer waits for it, and
// the workers, which the walk's own thread joins, must end soon.
void lf_queueScanTask(ScanWorkers& workers, std::list<PendingScan>& pending, std::int32_t folderIndex,
                      const fs::path& cfgPath, const std::string& pathText) {
    const bool ivao = lf_contains(pathText, "ivao_x-csl") || lf_contains(pathText, "IVAO_MTL");
    auto fixes = std::make_shared<std::vector<std::string>>();
    auto task = std::make_shared<std::packaged_task<CfgScanResult()>>([ivao, folderIndex, cfgPath, fixes] {
        if (gf_exitRequested()) {
            gf_taskFinished();
            return CfgScanResult{};
        }
        const TaskCodeFixes ownFixes(*fixes);
        return ivao ? lf_searchIvaoLiveriesInFile(folderIndex, cfgPath)
                    : lf_searchLiveriesinFile(folderIndex, cfgPath);
    });
    PendingScan scan{task->get_future(), fixes};
    workers.run([task] {
        gf_waitForTaskSlot();
        g_runningTasks.fetch_add(1);
        (*task)(); // the task's own exception travels in its future
    });
    pending.push_back(std::move(scan));
}

struct CfgFile {
    fs::path path;
    std::string text;
};

// The aircraft.cfg files below the folder, in the order the walk meets
// them. The walk does not descend into folders of airports and scenery
// publishers, converted packages, or paths of 250 characters or more. An
// exit ends it.
std::vector<CfgFile> lf_findCfgFiles(const fs::path& folder) {
    std::vector<CfgFile> files;
    const auto options =
        fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, options, ec);
    for (; !ec && it != fs::recursive_directory_iterator() && !gf_exitRequested(); it.increment(ec)) {
        const fs::path& path = it->path();
        std::string pathText;
        try {
            pathText = path.string();
            if (lf_isSkippedFolder(pathText))
                it.disable_recursion_pending();
            if (lf_isAircraftCfgName(path) && it->is_regular_file())
                files.push_back({path, std::move(pathText)});
        } catch (const std::exception& e) {
            gf_logError(fmt::format("liveries search in {} aborted, cause: {}", pathText, e.what()));
        }
    }
    if (ec)
        gf_logError(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                folder.string(), ec.message()));
    return files;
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
    const std::vector<CfgFile> files = lf_findCfgFiles(folder);
    if (files.empty())
        return;
    std::optional<ScanWorkers> workers;
    try {
        workers.emplace(std::min(g_taskLimit.load(), static_cast<int>(files.size())));
    } catch (const std::exception& e) {
        gf_logError(fmt::format("liveries search in {} aborted, cause: {}", folder.string(), e.what()));
        return;
    }
    std::list<PendingScan> pending;
    for (const auto& file : files) {
        if (gf_exitRequested())
            break;
        try {
            lf_queueScanTask(*workers, pending, folderIndex, file.path, file.text);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("liveries search in {} aborted, cause: {}", file.text, e.what()));
        }
    }
    // An exit leaves the rest unclaimed: the tasks still queued read
    // nothing, and the workers are joined as this returns.
    while (!pending.empty() && !gf_exitRequested())
        lf_joinOldest(pending, store);
}

void lf_scanFolderIfValid(std::int32_t& folderIndex, std::int64_t& total, std::uint64_t& previousSize,
                          const std::string& folder) {
    if (folder.empty())
        return;
    const fs::path path = win32::pathFromText(folder);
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
    if (gf_exitRequested())
        return;
    lf_scanLiveryFolder(folderIndex, path, g_liveries);
    // A count cut short by an exit would mislead.
    if (gf_exitRequested())
        return;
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

// The driver of the add-on airport scan: folders, the walk, the tasks and
// their outcomes, the scan log.
#include "airport_data/airport_scan.h"

#include "airport_data/airport_folders.h"
#include "airport_data/bgl_reader.h"
#include "airport_data/publisher_lookup.h"
#include "airport_data/scan_results.h"
#include "core/exception_reporter.h"
#include "core/exit_flags.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/install_detection.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/tasks.h"
#include "core/write_failure.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <iterator>
#include <stop_token>
#include <thread>

namespace fs = std::filesystem;

std::vector<std::string> g_scanLog;
std::mutex g_scanLogMutex;
std::atomic<bool> g_scanChanged{false};

namespace {

// Folders of content without airports of their own: the simulator's base
// and tutorials, aircraft, AI traffic packages, ground services, challenges.
constexpr std::array<std::string_view, 14> g_excludedWords{
    "fs-base",    "tutorials",       "aircraft",      "bushtrip",           "discovery", "point-of-interest",
    "simobjects", "vcockpits",       "aig-aitraffic", "justflight-aicraft", "fsltl",     "gsx-pro",
    "gsx-world",  "landingchallenge"};
// BGL files below these hold no usable airports: placed objects, airport
// corrections for the stock scenery, heliport packs.
constexpr std::array<std::string_view, 3> g_skippedFileParts{"statics", "AFCAD Updates", "_heliports"};
// Paths from this length on are not entered (the simulator's own limit).
constexpr std::size_t g_pathLengthLimit = 250;

fs::path lf_scanLogPath() {
    return g_outputInfoFolder / "AirportsScanLog.txt";
}

// Characters as the simulator counts them: UTF-16 code units.
std::size_t lf_utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++units;
        if ((byte & 0xF8) == 0xF0) // four bytes: a surrogate pair
            ++units;
    }
    return units;
}

bool lf_isSkippedFilePath(std::string_view path) {
    for (const std::string_view part : g_skippedFileParts)
        if (path.find(part) != std::string_view::npos)
            return true;
    return false;
}

// The tasks of one walk: named worker threads that run the tasks in start
// order, and the futures of the outstanding tasks, oldest first. Of the
// g_taskLimit tasks the walk may start, one fewer than the limit run at once
// (one at least): the next task then waits ready when a worker ends one, and
// the walk keeps a hardware thread to feed the workers. With as many workers
// as slots, every worker that ended a task waited for the walking thread to
// wake, often behind busy workers, and the scan ran a sixth slower. Whatever
// ends the walk, the pool is not left before every task has ended: the tasks
// use the scan log, the airport names and the result folders of this scan.
class TaskPool {
public:
    TaskPool() {
        const int workers = std::max(1, g_taskLimit.load() - 1);
        m_workers.reserve(static_cast<std::size_t>(workers));
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this](std::stop_token stop) { work(stop); });
    }
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;
    ~TaskPool() {
        for (std::future<void>& future : m_futures)
            if (future.valid())
                future.wait();
        for (std::jthread& worker : m_workers)
            worker.request_stop();
        m_queued.notify_all();
    }

    std::size_t size() const { return m_futures.size(); }
    bool empty() const { return m_futures.empty(); }

    // Hands the file to the next free worker. The caller has waited for a
    // task slot; the task is counted in g_runningTasks before it can count
    // itself out.
    void start(const fs::path& path) {
        std::packaged_task<void()> task([path] { lf_toParkingPositions(path); });
        m_futures.push_back(task.get_future());
        g_runningTasks.fetch_add(1);
        try {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(task));
        } catch (...) {
            m_futures.pop_back();
            gf_taskFinished();
            throw;
        }
        m_queued.notify_one();
    }

    // Waits for the oldest task and takes it off the list; rethrows its error.
    void takeOldest() {
        std::future<void> oldest = std::move(m_futures.front());
        m_futures.pop_front();
        oldest.get();
    }

private:
    void work(std::stop_token stop) {
        pthread_setname_np(pthread_self(), "AirportScan");
        try {
            for (;;) {
                std::packaged_task<void()> task;
                {
                    std::unique_lock lock(m_mutex);
                    m_queued.wait(lock, stop, [this] { return !m_queue.empty(); });
                    if (m_queue.empty())
                        return; // stopped
                    task = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                // The task's own errors go into its future.
                task();
            }
        } catch (...) {
            gf_reportException("AirportScan");
        }
    }

    std::deque<std::future<void>> m_futures; // walking thread only
    std::mutex m_mutex;                      // guards m_queue
    std::condition_variable_any m_queued;
    std::deque<std::packaged_task<void()>> m_queue;
    std::vector<std::jthread> m_workers; // last: stopped and joined first
};

// Starts the entry's task when it is a BGL file that the path tests let
// through; the task itself looks for an airport section first. False when
// the exit flags stop the walk.
bool lf_handleEntry(const fs::directory_entry& entry, TaskPool& tasks) {
    // The type the directory listing gave, unless the entry is a link.
    std::error_code error;
    const bool regular = entry.is_regular_file(error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("status", entry.path(), error);
    const fs::path& path = entry.path();
    if (!regular || !lf_isBglExtension(path.extension().string()) || lf_isSkippedFilePath(path.string()))
        return true;
    if (gf_exitRequested())
        return false;
    gf_waitForTaskSlot();
    tasks.start(path);
    if (tasks.size() > static_cast<std::size_t>(g_taskLimit.load())) {
        try {
            tasks.takeOldest();
        } catch (const std::exception& e) {
            lf_scanLog(fmt::format("{} airports search aborted, futs inner, \n{}\n{}\n{}", g_errorPrefix,
                                   e.what(), tasks.size() + 1, path.string()));
        }
    }
    return true;
}

void lf_waitForAll(TaskPool& tasks, const fs::path& folder) {
    while (!tasks.empty()) {
        try {
            tasks.takeOldest();
        } catch (const std::exception& e) {
            lf_scanLog(fmt::format("{} airports search in {} aborted, futs outer error: {}", g_errorPrefix,
                                   folder.string(), e.what()));
        }
    }
}

void lf_removePreviousScanLog() {
    try {
        if (lf_removeIfExists(lf_scanLogPath()))
            return;
    } catch (const std::exception&) {
    }
    gf_logLine("problems with removing previous files (maybe still open?)");
}

void lf_writeScanLog() {
    const fs::path path = lf_scanLogPath();
    bool written = false;
    {
        std::lock_guard lock(g_scanLogMutex);
        written = gf_writeLines(g_scanLog, path);
        g_scanLog.clear();
    }
    if (written)
        gf_log(path.string() + " written");
    else
        gf_reportWriteFailure(fmt::format("{} could not be written", path.string()));
}

void lf_appendFolder(std::vector<std::string>& folders, const fs::path& folder) {
    if (!folder.empty())
        folders.push_back(folder.string());
}

} // namespace

namespace {

// The block the calling thread gathers its lines in; null when none.
thread_local ScanLogBlock* t_scanLogBlock = nullptr;

} // namespace

ScanLogBlock::ScanLogBlock() : m_outer(t_scanLogBlock) {
    t_scanLogBlock = this;
}

ScanLogBlock::~ScanLogBlock() {
    t_scanLogBlock = m_outer;
    // Runs during unwinding too: nothing may leave it.
    try {
        if (m_outer != nullptr) {
            for (std::string& line : m_lines)
                m_outer->m_lines.push_back(std::move(line));
            return;
        }
        std::lock_guard lock(g_scanLogMutex);
        g_scanLog.insert(g_scanLog.end(), std::make_move_iterator(m_lines.begin()),
                         std::make_move_iterator(m_lines.end()));
    } catch (const std::exception& e) {
        gf_logError(fmt::format("scan log lines lost: {}", e.what()));
    }
}

void lf_scanLog(std::string line) {
    if (ScanLogBlock* block = t_scanLogBlock) {
        block->m_lines.push_back(std::move(line));
        return;
    }
    std::lock_guard lock(g_scanLogMutex);
    g_scanLog.push_back(std::move(line));
}

bool lf_isExcludedPath(std::string_view path) {
    if (lf_utf16Length(path) >= g_pathLengthLimit)
        return true;
    for (const std::string_view word : g_excludedWords)
        if (path.find(word) != std::string_view::npos)
            return true;
    return false;
}

bool lf_isBglExtension(std::string_view extension) {
    return extension == ".BGL" || extension == ".bgl";
}

void lf_scanFolder(const fs::path& folder) {
    lf_scanLog(fmt::format("Scanning for addon airports in {}", folder.string()));
    TaskPool tasks;
    std::error_code error;
    fs::recursive_directory_iterator it(folder,
                                        fs::directory_options::follow_directory_symlink |
                                            fs::directory_options::skip_permission_denied,
                                        error);
    // An exit ends the walk at any entry, not only at the next BGL file: a
    // large folder may hold none for a long while.
    for (; !error && it != fs::recursive_directory_iterator() && !gf_exitRequested(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        if (lf_isExcludedPath(entry.path().string())) {
            it.disable_recursion_pending();
            continue;
        }
        try {
            if (!lf_handleEntry(entry, tasks))
                break;
        } catch (const std::exception& e) {
            lf_scanLog(fmt::format("{} airports search in folder {} aborted, cause: {}", g_errorPrefix,
                                   folder.string(), e.what()));
        }
    }
    if (error)
        lf_scanLog(fmt::format("{} airports search in folder {} aborted because of iterator problem: {}",
                               g_errorPrefix, folder.string(), error.message()));
    lf_waitForAll(tasks, folder);
}

void lf_scanAddonFolder(const std::string& folder) {
    if (folder.empty())
        return;
    const fs::path path = win32::pathFromText(folder);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("status", path, error);
    if (!fs::exists(status)) {
        gf_showMessage(folder + " does not exist, skipped!", true);
        return;
    }
    if (!fs::is_directory(status)) {
        gf_showMessage(folder + " is not a folder name, skipped!", true);
        return;
    }
    lf_scanFolder(path);
}

void gf_countAddonAirportFiles() {
    gf_setStatusValue(g_statusWindow.simaddonCount, gf_countFiles(gf_mySimaddonFolder()), StatusBand::status);
    gf_setStatusValue(g_statusWindow.thirdpartyCount, gf_countFiles(gf_myThirdpartyFolder()),
                      StatusBand::status);
}

bool gf_scanAddonAirports(std::vector<std::string>& folders) {
    lf_removePreviousScanLog();
    // Each scan answers for itself: a restart's rescan that finds nothing
    // new must not report the earlier scan's files.
    g_scanChanged.store(false);
    g_tbloCount.store(0);
    gf_setStatusValue(g_statusWindow.offlineLearningCount, 0u, StatusBand::parameters);
    gf_clearManifestCache();
    {
        std::lock_guard lock(g_scanLogMutex);
        g_scanLog.clear();
        if (g_scanLog.capacity() < 2048)
            g_scanLog.reserve(2048);
    }
    if (MSFS_2020.get())
        lf_appendFolder(folders, gf_simInstallSubPath(g_officialName));
    lf_appendFolder(folders, gf_simInstallSubPath(g_communityName));
    try {
        for (const std::string& folder : folders)
            lf_scanAddonFolder(folder);
    } catch (...) {
        // The lines gathered so far still tell what was found.
        lf_writeScanLog();
        gf_clearManifestCache();
        throw;
    }
    lf_writeScanLog();
    gf_clearMessage();
    gf_clearManifestCache();
    // A scan cut short by an exit has nothing complete to hand on.
    if (gf_exitRequested())
        return g_scanChanged.load();
    lf_copyForOfflineLearning();
    gf_countAddonAirportFiles();
    if (g_scanChanged.load())
        gf_log("Airports scan successful");
    return g_scanChanged.load();
}

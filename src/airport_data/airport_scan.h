// The add-on airport scan: which airport stand file each add-on airport of
// the simulator's packages gets.
//
// When SCAN_AIRPORTS is on, the start-up runs gf_scanAddonAirports once
// before the traffic run. It walks the package folders (Official of the 2020
// simulator, then Community), skips the folders of aircraft, AI traffic and
// the simulator's base content, and hands every BGL scenery file to a task
// (lf_toParkingPositions), which reads the file whole only when its section
// directory lists an airport section; so the walk's thread never waits on
// file contents. A task reads its file with the BGL reader (bgl_reader.h);
// for each airport it finds, the result step (scan_results.h) links the
// airport to an archived stand file on the maker's server or generates a
// stand file from the scenery's stands.
// After the last task the scan writes its log, output/info/AirportsScanLog.txt,
// and copies generated files that are fit for offline learning aside.
//
// Threads: the driver and the folder walk run on the calling (start-up)
// thread. Each walk runs its tasks on g_taskLimit named worker threads
// ("AirportScan"), so never more at once than g_taskLimit (core/tasks.h),
// each worker reusing its read buffer from file to file; the walk takes their outcomes in start order and
// waits for every one of them before a walk returns, also after an error, so the scan log, the
// offline-learning step and the caller's clean-up (the airport names) only start once no task runs. Tasks
// share g_scanLog (under g_scanLogMutex), the manifest cache of the publisher lookup (its own mutex), the
// writes of link and generated files (a lock per airport file, scan_results.h), and g_scanChanged (atomic).
// Each airport's scan-log lines are gathered on its task's thread and appended as one block, so the lines of
// airports read at the same time never interleave. Lock order: an airport file's lock or the manifest
// cache's, then g_scanLogMutex, then g_logMutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The lines of the running scan's log, in the order they were added. Unit
// airport_scan; appended by the walk and the tasks under g_scanLogMutex,
// written to the file and emptied by the scan's thread after the last task.
extern std::vector<std::string> g_scanLog;
// Guards g_scanLog. Taken before g_logMutex, after any other lock of the scan.
extern std::mutex g_scanLogMutex;
// A link file or a generated airport file was written by the running scan.
// Unit airport_scan; cleared by the scan's thread when a scan starts, set by
// the tasks; the scan returns it.
extern std::atomic<bool> g_scanChanged;

// The whole scan. Appends the folders it scans to folders (the caller passes
// an empty list) and answers whether it wrote any link or generated file.
// Errors of the folder tests and of the offline-learning step reach the
// caller; by then every task has ended.
bool gf_scanAddonAirports(std::vector<std::string>& folders);

// Sets the status window's counts of the files in my_simaddon[2024] and
// my_thirdparty[2024] (a missing folder counts 0). The scan calls it at its
// end; the start-up after every scan decision.
void gf_countAddonAirportFiles();

// One folder of the list: a message when it is missing or not a folder,
// else the walk. A failing existence or type test other than "not there"
// throws std::filesystem::filesystem_error.
void lf_scanAddonFolder(const std::string& folder);
// The recursive walk of one folder with its tasks; errors are written to the
// scan log and the walk goes on where it can.
void lf_scanFolder(const std::filesystem::path& folder);

// Paths the walk does not enter or read: 250 characters or longer, or
// containing a folder word of aircraft, AI traffic, tutorials or the base
// content (case-sensitive).
bool lf_isExcludedPath(std::string_view path);
// ".BGL" or ".bgl", nothing in between.
bool lf_isBglExtension(std::string_view extension);

// Appends one line to g_scanLog under g_scanLogMutex, or to the block this
// thread is gathering. Any thread.
void lf_scanLog(std::string line);

// While one lives on a thread, that thread's scan-log lines are gathered and
// then appended to g_scanLog together when it ends (also during unwinding).
// Blocks nest; an inner block's lines join the outer block.
class ScanLogBlock {
public:
    ScanLogBlock();
    ~ScanLogBlock();
    ScanLogBlock(const ScanLogBlock&) = delete;
    ScanLogBlock& operator=(const ScanLogBlock&) = delete;

private:
    friend void lf_scanLog(std::string line);
    std::vector<std::string> m_lines;
    ScanLogBlock* m_outer;
};

// The body of one scan task: when the BGL file lists an airport section,
// reads it and hands its airports to the result step. Lowers g_runningTasks as its last action; an error is
// logged ("Exception in lf_toParkingPositions: ...") and rethrown into the
// task's future.
void lf_toParkingPositions(const std::filesystem::path& path);

// The livery scan's problem lists: what a rescan refused or changed, written
// as plain text files for the user (output/errors, output/info) after the
// walk, and emptied right after.
//
// The scan tasks append to the mutex-guarded lists from their worker threads,
// one append under one list's mutex, never two mutexes at once. The start-up
// thread reads and writes them only after every task of the scan has been
// joined, so the writer needs no lock.
#pragma once

#include "liveries/livery_data.h"

#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <vector>

// Unit scan_lists. Writers: the scan tasks (under the list's mutex), the
// start-up thread after the walk. Readers: the start-up thread after the walk.
extern std::list<std::string> g_invalidAirlineCodes; // InvalidAirlineCodes.txt
extern std::mutex g_invalidAirlineCodesMutex;
extern std::list<std::string> g_invalidModelCodes; // InvalidAircraftCodes.txt
extern std::mutex g_invalidModelCodesMutex;
extern std::vector<std::string> g_codeFixes; // Fixes.txt
extern std::mutex g_codeFixesMutex;
extern std::list<std::string> g_invalidCfgFiles; // InvalidAircraftCfgFiles.txt
extern std::mutex g_invalidCfgFilesMutex;
extern std::list<std::string> g_incompleteSections; // IncompleFltsimSections.txt
extern std::mutex g_incompleteSectionsMutex;
extern std::list<std::string> g_emptyCfgFiles; // AircraftCfgWithNoFltsimSection.txt
extern std::mutex g_emptyCfgFilesMutex;
// Start-up thread only, no lock: the data-base corrections and the priority
// filter's removals.
extern std::vector<std::string> g_dbaseUpdates;    // AirlineModelConversions.txt
extern std::list<std::string> g_skippedOnPriority; // LiveriesSkippedOnPriority.txt

// The files of the lists.
extern const std::filesystem::path g_invalidAirlineCodesPath;
extern const std::filesystem::path g_invalidModelCodesPath;
extern const std::filesystem::path g_codeFixesPath;
extern const std::filesystem::path g_invalidCfgFilesPath;
extern const std::filesystem::path g_incompleteSectionsPath;
extern const std::filesystem::path g_emptyCfgFilesPath;
extern const std::filesystem::path g_dbaseUpdatesPath;
extern const std::filesystem::path g_skippedOnPriorityPath;
extern const std::filesystem::path g_inlineRegcodesPath;  // written by the index build
extern const std::filesystem::path g_offlineRegcodesPath; // written by the regcode sources

// The appenders of the scan tasks; each takes its list's mutex for one append.
// "Fix: {} found in {} changed into {}"; on a thread that holds a
// TaskCodeFixes the line goes to that task's own list instead.
void lf_addCodeFix(std::string line);

// The fixes of one scan task, while that task runs on this thread. Fixes.txt
// keeps the order in which the fixes were made, and tasks finish in any
// order: the walk appends each task's fixes to g_codeFixes when it takes the
// task's result, in the order it started the tasks, so the file is the same
// whatever the number of workers.
class TaskCodeFixes {
public:
    explicit TaskCodeFixes(std::vector<std::string>& fixes);
    ~TaskCodeFixes();
    TaskCodeFixes(const TaskCodeFixes&) = delete;
    TaskCodeFixes& operator=(const TaskCodeFixes&) = delete;

private:
    std::vector<std::string>* m_previous;
};
// Appends a finished task's fixes to g_codeFixes under its mutex.
void lf_appendCodeFixes(std::vector<std::string>& fixes);
// "{:16} in {}"
void lf_addInvalidModelCode(const std::string& code, const std::string& cfgPath);
// "{:12} in {} " followed by the section's header line
void lf_addInvalidAirlineCode(const std::string& code, const std::string& cfgPath, const std::string& header);
void lf_addInvalidCfgFile(std::string line);
void lf_addIncompleteSection(std::string line);
void lf_addEmptyCfgFile(std::string cfgPath);

// Empties the problem lists, the scan's claimed titles, the don't-use titles
// and the priority list. Start-up thread, no scan task running.
void lf_clearLiveryScanLists();

// Writes the texts one per line (CR LF), replacing the file; false, with the
// user told why, when it cannot be written.
bool gf_writeListLines(const std::list<std::string>& lines, const std::filesystem::path& path);

// Removes the previous rescan's result and problem files before a rescan.
void lf_deleteScanResults();
// Writes the problem lists and logs their summary lines.
void lf_writeScanLists();
// Corrects cargo flag, airline and type of a livery from the data base's
// record of its registration.
void lf_updateLiveryFromDbase(LiveryData& livery);

/*
 * Holds the problem lists of a livery scan and the paths of their files, and gives the scan tasks
 * their appenders. Most appenders lock one list and add a line at once. A code fix instead goes
 * first to the running task's own vector, found through a thread-local pointer, and reaches
 * g_codeFixes when lf_appendCodeFixes is called with that vector.
 */
#include "liveries/scan_lists.h"

#include "liveries/regcode_sources.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

std::list<std::string> g_invalidAirlineCodes;
std::mutex g_invalidAirlineCodesMutex;
std::list<std::string> g_invalidModelCodes;
std::mutex g_invalidModelCodesMutex;
std::vector<std::string> g_codeFixes;
std::mutex g_codeFixesMutex;
std::list<std::string> g_invalidCfgFiles;
std::mutex g_invalidCfgFilesMutex;
std::list<std::string> g_incompleteSections;
std::mutex g_incompleteSectionsMutex;
std::list<std::string> g_emptyCfgFiles;
std::mutex g_emptyCfgFilesMutex;
std::vector<std::string> g_dbaseUpdates;
std::list<std::string> g_skippedOnPriority;

// Relative paths, resolved against the working directory of the process.
const fs::path g_invalidAirlineCodesPath = "output/errors/InvalidAirlineCodes.txt";
const fs::path g_invalidModelCodesPath = "output/errors/InvalidAircraftCodes.txt";
const fs::path g_codeFixesPath = "output/errors/Fixes.txt";
const fs::path g_invalidCfgFilesPath = "output/errors/InvalidAircraftCfgFiles.txt";
const fs::path g_incompleteSectionsPath = "output/errors/IncompleFltsimSections.txt";
const fs::path g_emptyCfgFilesPath = "output/info/AircraftCfgWithNoFltsimSection.txt";
const fs::path g_dbaseUpdatesPath = "output/info/AirlineModelConversions.txt";
const fs::path g_skippedOnPriorityPath = "output/info/LiveriesSkippedOnPriority.txt";
const fs::path g_inlineRegcodesPath = "output/errors/InlineRegcodes.txt";
const fs::path g_offlineRegcodesPath = "output/info/OfflineRegcodes.txt";

namespace {

// The fix list of the scan task running on this thread; null outside one.
thread_local std::vector<std::string>* t_taskCodeFixes = nullptr;

} // namespace

// Keeps the pointer it replaces, so a guard nested on the same thread hands back to the outer one.
// Only the address of fixes is stored: the vector must outlive the guard, and the guard must be
// destroyed on the thread that made it.
TaskCodeFixes::TaskCodeFixes(std::vector<std::string>& fixes) : m_previous(t_taskCodeFixes) {
    t_taskCodeFixes = &fixes;
}

TaskCodeFixes::~TaskCodeFixes() {
    t_taskCodeFixes = m_previous;
}

void lf_addCodeFix(std::string line) {
    if (t_taskCodeFixes != nullptr) {
        t_taskCodeFixes->push_back(std::move(line));
        return;
    }
    std::lock_guard lock(g_codeFixesMutex);
    g_codeFixes.push_back(std::move(line));
}

// One lock spans the whole batch, so no other line lands between the fixes of one task. The
// moved-from strings stay in the vector until clear removes them.
void lf_appendCodeFixes(std::vector<std::string>& fixes) {
    std::lock_guard lock(g_codeFixesMutex);
    for (std::string& line : fixes)
        g_codeFixes.push_back(std::move(line));
    fixes.clear();
}

void lf_addInvalidModelCode(const std::string& code, const std::string& cfgPath) {
    // Formatted before the lock is taken, so other tasks wait only for the append. The width pads
    // but does not cut: "B738" gets 12 spaces, a longer code than 16 stays whole.
    std::string line = fmt::format("{:16} in {}", code, cfgPath);
    std::lock_guard lock(g_invalidModelCodesMutex);
    g_invalidModelCodes.push_back(std::move(line));
}

void lf_addInvalidAirlineCode(const std::string& code, const std::string& cfgPath,
                              const std::string& header) {
    std::string line = fmt::format("{:12} in {} {}", code, cfgPath, header);
    std::lock_guard lock(g_invalidAirlineCodesMutex);
    g_invalidAirlineCodes.push_back(std::move(line));
}

void lf_addInvalidCfgFile(std::string line) {
    std::lock_guard lock(g_invalidCfgFilesMutex);
    g_invalidCfgFiles.push_back(std::move(line));
}

void lf_addIncompleteSection(std::string line) {
    std::lock_guard lock(g_incompleteSectionsMutex);
    g_incompleteSections.push_back(std::move(line));
}

void lf_addEmptyCfgFile(std::string cfgPath) {
    std::lock_guard lock(g_emptyCfgFilesMutex);
    g_emptyCfgFiles.push_back(std::move(cfgPath));
}

// Takes no mutex. It also empties the don't-use titles, so a rescan must call it before
// lf_readDontUseTitles, and after lf_writeScanLists, which still needs the lists.
void lf_clearLiveryScanLists() {
    g_dbaseUpdates.clear();
    g_invalidAirlineCodes.clear();
    g_invalidModelCodes.clear();
    g_codeFixes.clear();
    g_incompleteSections.clear();
    g_emptyCfgFiles.clear();
    g_invalidCfgFiles.clear();
    g_scannedTitles.clear();
    g_dontUseTitles.clear();
    g_dontUseTitleSet.clear();
    g_skippedOnPriority.clear();
}

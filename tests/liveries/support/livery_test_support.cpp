/*
 * Puts the global livery state and the data base into a known condition and runs the section
 * readers on text held in memory. The scan helpers split the text, read the lines into a
 * CfgScanResult and take that into a local list, so a test gets the liveries as a return value
 * instead of through g_liveries. The other helpers handle small files and single status values.
 */
#include "liveries/support/livery_test_support.h"

#include "core/data_base.h"
#include "core/exit_flags.h"
#include "core/status_values.h"
#include "liveries/cfg_scan.h"
#include "liveries/code_fixes.h"
#include "liveries/ivao_scan.h"
#include "liveries/livery_index.h"
#include "liveries/match_statistics.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"
#include "liveries/support/livery_tree.h"
#include "support/test_folders.h"

#include <sstream>

namespace test {

void useLiveryDataBase() {
    gf_clearDataBase();
    gf_addGeneratedCodesToDataBase();
    // SR22 goes into no category set, which leaves it light. A20N has its category from the
    // generator's codes added above, and inserting it again changes nothing.
    for (const char* type : {"B737", "A319", "A332", "R44", "SR22", "F16", "C208", "A20N", "B748"})
        g_aircraftTypes.insert(type);
    g_largeTypes.insert("B737");
    g_largeTypes.insert("A319");
    g_largeTypes.insert("C208");
    g_heavyTypes.insert("A332");
    g_heavyTypes.insert("B748");
    g_rotorcraftTypes.insert("R44");
    g_highPerfTypes.insert("F16");
    for (const char* airline : {"MPH", "TRA", "EWG", "CFG", "ABC"})
        g_icaoAirlines.insert(airline);
}

void resetLiveryState() {
    gf_clearLiveryIndex();
    lf_clearLiveryScanLists();
    gf_clearDataBase();
    g_liveries.clear();
    g_regcodeReport.clear();
    g_modelFixes.clear();
    g_pvtAirlineCodes.clear();
    g_govAirlineCodes.clear();
    g_uncreatableLiveries.clear();
    g_uncreatableTitleSet.clear();
    g_failedLiveryKeys.clear();
    g_unmatchedKeys.clear();
    g_matchStepCounts = {};
    // -1 cannot be a real count, so a shown count of 0 can be told from one not yet set.
    g_statusWindow.liveryCount.store(-1);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // A last line without a line end still counts, and a line end at the close of the text adds no
    // empty line. "a\r\n\r\nb" gives a, an empty line and b; empty text gives no lines.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::list<LiveryData> scanCfgText(const std::string& cfgPath, const std::string& text, int folderIndex) {
    CfgScanResult result = lf_scanCfgLines(folderIndex, cfgPath, linesOf(text));
    std::list<LiveryData> store;
    lf_takeScanResult(result, store);
    return store;
}

std::list<LiveryData> scanIvaoText(const std::string& cfgPath, const std::string& text, int folderIndex) {
    CfgScanResult result = lf_scanIvaoLines(folderIndex, cfgPath, linesOf(text));
    std::list<LiveryData> store;
    lf_takeScanResult(result, store);
    return store;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, text);
}

std::vector<std::string> fileLines(const std::filesystem::path& path) {
    // A missing file and an empty one both give no lines, so a test that must tell them apart has
    // to check the path itself.
    if (!std::filesystem::exists(path))
        return {};
    return linesOf(readFile(path));
}

std::int64_t shownLiveryCount() {
    return g_statusWindow.liveryCount.load();
}

void setExitRequested(bool requested) {
    // resetLiveryState has no line for this flag, so a test that raises it has to lower it again.
    g_exitInProgress.store(requested ? 1 : 0);
}

} // namespace test

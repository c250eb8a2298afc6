/*
 * Puts the global state the add-on airport scan works on into a known condition and reads back the
 * log file it leaves. SetUp() builds the folders, fills the publisher, airport and name lists, and
 * resets caches, counters and the log, because these are globals that outlive a test. The
 * simulator is selected last, once the packages folder is known.
 */
#include "scan_test.h"

#include "airport_data/airport_folders.h"
#include "airport_data/airport_scan.h"
#include "airport_data/publisher_lookup.h"
#include "airport_data/scan_results.h"
#include "core/airports.h"
#include "core/data_base.h"
#include "core/folders.h"
#include "core/publishers.h"
#include "core/settings.h"
#include "core/tasks.h"
#include "core/text_utils.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace test {

void ScanTest::SetUp() {
    AirportServerTest::SetUp();
    m_packages = folders.root() / "packages";
    fs::create_directories(m_packages);
    fs::create_directories(g_outputInfoFolder);
    for (const char* folder : {"my_simaddon", "my_simaddon2024", "my_thirdparty", "my_thirdparty2024"})
        fs::create_directories(g_airportsFolder / folder);
    // Publisher lists: the name first, then what names its products.
    g_publishers = {{"FlyTampa", "flytampa"}, {"Some Maker", "somemaker-"}, {"TropicalSim", "tropicalsim"}};
    // Has to follow the assignment above, since the patterns come from the publisher list.
    gf_compilePublisherPatterns();
    g_simaddonAirports = {"LOWI"};
    // Every list in the collection gets the same entries, so the expected data doesn't depend on
    // which one a test uses.
    for (auto& list : g_thirdpartyAirports)
        list = {{"FlyTampa", {"EKCH40", "LOWW3", "KMCI2"}}, {"Some Maker", {"EHAM2"}}};
    g_airportNames = {{"EHAM", "Amsterdam Schiphol"}, {"LOWW", "Vienna"}, {"EKCH", "Copenhagen Kastrup"}};
    {
        std::lock_guard lock(g_scanLogMutex);
        g_scanLog.clear();
    }
    gf_clearManifestCache();
    g_scanChanged.store(false);
    g_tbloCount.store(0);
    gf_setTaskLimit(4);
    g_runningTasks.store(0);
    selectSimulator(false);
}

void ScanTest::TearDown() {
    gf_clearDataBase();
    g_airportNames.clear();
    AirportServerTest::TearDown();
}

void ScanTest::selectSimulator(bool msfs2020) {
    // Only the selected simulator's install path is set; the other keeps its value.
    MSFS_2020.store(msfs2020);
    (msfs2020 ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH).store(m_packages.string());
}

std::vector<std::string> ScanTest::scanLogLines() {
    std::vector<std::string> lines;
    std::string text = readFile(g_outputInfoFolder / "AirportsScanLog.txt");
    std::size_t start = 0;
    // "a\r\nb\r\n" gives a and b: a closing line break adds no empty line, while blank lines in
    // between are kept. A last line without a break counts too.
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Compares whole lines, not parts of them, and reads the file afresh on each call.
bool ScanTest::scanLogHas(std::string_view text) {
    const std::vector<std::string> lines = scanLogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

void ScanTest::serveLearnedStockFile(const std::string& icao) {
    // The file has the three parameters but no stand positions.
    server.put(
        "MSFS/archive/stock/" + icao + ".xml",
        airportFile(parameter("Qf_real", "50") + parameter("Qf_soft", "20") + parameter("WEEK", "6"), ""));
}

} // namespace test

// Fuzzes the lists users keep by hand and the AIG list that comes with
// them: my_park_airports.txt, the registration-code files of
// input/my_regcodes (codes, special codes, don't-use titles) and the AIG
// registration-code data. Any file is read, its bad lines logged, never a
// crash or a hang; what the readers keep holds their promises; and the park
// airports file that the program writes back keeps every airport of it.
//
// The first byte chooses the list: 0 the park airports, 1 the user's code
// files (two, cut at the file separator), 2 the AIG data.
#include "core/airports.h"
#include "core/folders.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_sources.h"
#include "support/fuzz_support.h"
#include "support/temp_folders.h"
#include "traffic/parking/park_airports.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

// Airports the list knows, in code order.
const char* const kAirports[] = {"EDDF", "EGLL", "EHAM", "KJFK", "LFPG"};
// Liveries the index holds: some of them named by the project's own AIG
// data, so that its list reaches the code readers.
const char* const kTitles[] = {"FSLTL A320 Lufthansa D-AIPX", "FSLTL B738 KLM PH-BXA",
                               "FSLTL A320 Test Livery", "Salty Boeing 747-8i Boeing House", "Special One"};

std::map<std::string, std::string> lf_parkAirports() {
    std::map<std::string, std::string> airports;
    const std::lock_guard lock(g_parkAirportsMutex);
    for (const ParkAirport& airport : g_parkAirports) {
        check(gf_findAirport(airport.icao).has_value(), "a park airport is known");
        check(airports.emplace(airport.icao, airport.reservedStand).second, "a park airport is listed once");
        check(airport.reservedStand.find(',') == std::string::npos, "a reserved stand holds no comma");
    }
    return airports;
}

// The simulator link saves the stand at which the user's flight ended as
// the first park airport's reserved stand; the file written then must keep
// every airport with its stand.
void lf_parkAirportsFile(std::string_view file) {
    test::writeFile(g_myParkAirportsPath, file);
    gf_readParkAirports();
    std::map<std::string, std::string> airports = lf_parkAirports();
    if (airports.empty())
        return;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirports.front().reservedStand = "Z9";
        airports[g_parkAirports.front().icao] = "Z9";
        gf_saveReservedStand();
    }
    gf_readParkAirports();
    check(lf_parkAirports() == airports, "the saved park airports file keeps every airport with its stand");
}

bool lf_isIndexed(std::string_view title) {
    const std::string_view stored = lf_findIndexedTitle(title);
    return !stored.empty() && stored.data() == title.data();
}

void lf_checkCodes() {
    for (const auto& [code, title] : g_regcodeLiveries) {
        check(!code.empty() && code.size() <= 12, "a registration code has 1 to 12 characters");
        check(lf_isIndexed(title), "a code names a stored livery title");
    }
    for (std::string_view title : g_specialLiveries)
        check(lf_isIndexed(title) && g_specialTitleSet.count(title) == 1,
              "a special livery is a stored title");
    check(g_dontUseTitleSet.size() <= g_dontUseTitles.size(), "every don't-use title is listed");
    for (const std::string& title : g_dontUseTitles)
        check(!title.empty() && g_dontUseTitleSet.count(title) == 1, "a don't-use title is named");
}

void lf_forgetCodes() {
    g_regcodeLiveries.clear();
    g_specialLiveries.clear();
    g_specialTitleSet.clear();
    g_regcodeReport.clear();
    g_dontUseTitles.clear();
    g_dontUseTitleSet.clear();
}

void lf_userCodeFiles(std::string_view input) {
    fs::remove_all(g_myRegcodesFolder);
    const auto files = fuzz::splitFiles(input, 2);
    test::writeFile(g_myRegcodesFolder / "my codes.txt", files[0]);
    if (files.size() == 2)
        test::writeFile(g_myRegcodesFolder / "More.TXT", files[1]);
    lf_readOfflineRegcodes();
    const std::size_t before = g_dontUseTitles.size();
    lf_readTxtDontUse();
    for (std::size_t i = before; i < g_dontUseTitles.size(); ++i)
        check(g_dontUseTitles[i].size() >= 9, "a don't-use title of a user's file has 9 characters or more");
    lf_checkCodes();
}

void lf_aigData(std::string_view input) {
    test::writeFile(g_regcodesXmlPath, input);
    lf_readAigRegcodes(g_regcodesXmlPath);
    lf_readAigDontUse(g_regcodesXmlPath);
    lf_checkCodes();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    double lat = 50.0;
    for (const char* code : kAirports)
        g_airports.push_back(Airport{code, "", lat += 0.5, 4.0, 0.0});
    g_airportsLoaded = true;
    fs::create_directories(g_airportsFolder);
    for (const char* title : kTitles)
        g_airlineLiveries["DLH"]["A320"].push_back(LiveryEntry{title, false});
    for (const LiveryEntry& entry : g_airlineLiveries["DLH"]["A320"])
        g_indexedTitles.emplace(entry.title, entry.title);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input = fuzz::text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        lf_parkAirportsFile(input);
        break;
    case 1:
        lf_userCodeFiles(input);
        break;
    default:
        lf_aigData(input);
        break;
    }
    lf_forgetCodes();
    return 0;
}

/*
 * Keeps the list of park airports and writes what was learned about its first entry back to the
 * text file. A save reads the existing lines, replaces or appends the one for that entry, sorts
 * them and writes the whole file again. The list in memory is only read here, under the lock the
 * caller already holds.
 */
#include "traffic/park_airports.h"

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

std::vector<ParkAirport> g_parkAirports;
std::mutex g_parkAirportsMutex;

namespace {

constexpr const char* kFileName = "my_park_airports.txt";

// "code" or "code,stand".
std::string lf_entryLine(const ParkAirport& airport) {
    return airport.reservedStand.empty() ? airport.icao : airport.icao + "," + airport.reservedStand;
}

// The whole first field has to equal the code, so "EDDF" and "EDDF,B20" both belong to EDDF, while
// a longer code that merely begins the same way does not.
bool lf_isLineOf(const std::string& line, const std::string& icao) {
    const std::vector<std::string> fields = gf_splitComma(line);
    return !fields.empty() && fields.front() == icao;
}

} // namespace

void gf_saveReservedStand() {
    if (g_parkAirports.empty())
        return;
    const ParkAirport& first = g_parkAirports.front();
    std::error_code error;
    const bool exists = std::filesystem::exists(g_myParkAirportsPath, error);

    FileLines file{g_myParkAirportsPath, {}};
    std::vector<std::string> lines;
    if (exists) {
        // A null result is accepted only when the file's size is 0: the lines then stay empty and
        // the entry is appended below. If the size itself cannot be read, file_size returns its
        // maximum value, which is not 0, so the save stops in that case too.
        if (std::vector<std::string>* read = gf_readFile(file, 64)) {
            lines = std::move(*read);
        } else if (std::filesystem::file_size(g_myParkAirportsPath, error) != 0) {
            // Rewriting a file that could not be read would lose its airports.
            gf_logError(
                fmt::format("could not read {}, reserved stand not saved", g_myParkAirportsPath.string()));
            return;
        }
    }
    if (!exists) {
        lines.push_back(lf_entryLine(first));
        gf_log(fmt::format("{} created with {}", kFileName, lines.back()));
    } else if (auto it = std::find_if(lines.begin(), lines.end(),
                                      [&](const std::string& line) { return lf_isLineOf(line, first.icao); });
               it != lines.end()) {
        // The comma stays for an empty stand; it reads back as none.
        *it = first.icao + "," + first.reservedStand;
        gf_log(fmt::format("{}:{},{} updated stand", kFileName, first.icao, first.reservedStand));
    } else {
        lines.push_back(lf_entryLine(first));
        gf_log(fmt::format("{}:{} new entry", kFileName, lines.back()));
    }
    std::sort(lines.begin(), lines.end());
    if (!gf_writeLines(lines, g_myParkAirportsPath))
        gf_logError(fmt::format("could not write {}", g_myParkAirportsPath.string()));
}

/*
 * Keeps the ordered park airport list in memory and in step with my_park_airports.txt. A read
 * builds a new list, the file's lines first and the add-on folder's airports after them, and swaps
 * it in under g_parkAirportsMutex. Changes flow back one entry at a time: a caller holding the
 * mutex alters the front entry, and gf_saveReservedStand merges it into the lines on disk. The
 * order of preference lives in memory, because the saved file is sorted by line text.
 */
#include "traffic/parking/park_airports.h"

#include "airport_data/airport_folders.h"
#include "airport_data/nearest_stand.h"
#include "core/airports.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/status_values.h"
#include "core/text_utils.h"
#include "core/write_failure.h"
#include "sim_link/user_aircraft.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

std::vector<ParkAirport> g_parkAirports;
std::mutex g_parkAirportsMutex;

namespace {

// For log lines and messages; the file itself is opened through g_myParkAirportsPath.
constexpr const char* kFileName = "my_park_airports.txt";
// The user aircraft stands at its stand at this speed or slower (knots).
constexpr double kStandingSpeedKt = 2.0;

// "code" or "code,stand".
std::string lf_entryLine(const ParkAirport& airport) {
    return airport.reservedStand.empty() ? airport.icao : airport.icao + "," + airport.reservedStand;
}

// Compares the whole first field, so the code "EHA" does not match the line "EHAM,B12".
bool lf_isLineOf(const std::string& line, const std::string& icao) {
    const std::vector<std::string> fields = gf_splitComma(line);
    return !fields.empty() && fields.front() == icao;
}

} // namespace

// Works on the file's own lines instead of dumping g_parkAirports, so airports that came from the
// add-on folder do not spill into the user's file. It takes no lock: the callers already hold
// g_parkAirportsMutex, and a std::mutex locked twice by one thread would hang.
void gf_saveReservedStand() {
    if (g_parkAirports.empty())
        return;
    const ParkAirport& first = g_parkAirports.front();
    std::error_code error;
    const bool exists = std::filesystem::exists(g_myParkAirportsPath, error);

    FileLines file{g_myParkAirportsPath, {}};
    std::vector<std::string> lines;
    if (exists) {
        // A null result is accepted for a file of zero bytes, which then gets its first line. On
        // an error file_size returns its largest value, not 0, so a file whose size cannot be told
        // counts as unreadable too.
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
    // The read takes an airport's first usable line and skips the later
    // ones; sorted, a later one could come first and take its place.
    std::vector<std::string> codes;
    // Example: the file holds "EHAM,C4" and later "EHAM,B12", and C4 is being saved. Sorting alone
    // would put B12 first and the next read would take it; dropping the later line keeps C4. The
    // codes are captured by reference, so copies of the predicate share one list.
    std::erase_if(lines, [&codes](const std::string& line) {
        const std::vector<std::string> fields = gf_splitComma(line);
        // Empty lines and lines of three or more fields are kept as the user wrote them. They
        // claim no code, since the read skips them as well.
        if (fields.empty() || fields.size() >= 3)
            return false;
        if (std::find(codes.begin(), codes.end(), fields.front()) != codes.end())
            return true;
        codes.push_back(fields.front());
        return false;
    });
    std::sort(lines.begin(), lines.end());
    // A failed write is reported, but the list in memory keeps the new stand.
    if (!gf_writeLines(lines, g_myParkAirportsPath))
        gf_reportWriteFailure(fmt::format("could not write {}", g_myParkAirportsPath.string()));
}

namespace {

// One line of the file into the list; false for an unknown airport.
bool lf_readParkAirportLine(const std::string& line, std::vector<ParkAirport>& airports) {
    // Only an unknown airport gives false. Empty, malformed and repeated lines are skipped with
    // true, so they do not make the whole read count as failed.
    const std::vector<std::string> fields = gf_splitComma(line);
    if (fields.empty())
        return true;
    if (fields.size() >= 3) {
        gf_logError(fmt::format("{}:{} wrong syntax, skipped", kFileName, line));
        return true;
    }
    const std::optional<Airport> airport = gf_findAirport(fields.front());
    if (!airport) {
        gf_showMessage(fmt::format("airport {} is unknown", fields.front()), true);
        return false;
    }
    if (std::any_of(airports.begin(), airports.end(),
                    [&](const ParkAirport& listed) { return listed.icao == airport->code; })) {
        gf_logError(fmt::format("{}:{} double, skipped", kFileName, airport->code));
        return true;
    }
    airports.push_back(ParkAirport{airport->code, fields.size() == 2 ? fields[1] : std::string(),
                                   airport->lat, airport->lon, 0.0});
    return true;
}

// The airports of the user's add-on folder (generated and link files, named
// by their ICAO code) that are not listed yet.
void lf_addThirdpartyAirports(std::vector<ParkAirport>& airports) {
    const std::filesystem::path folder = gf_myThirdpartyFolder();
    if (!std::filesystem::is_directory(folder))
        return;
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // A directory iterator has no defined order; sorting gives these airports the same order of
    // preference on each read.
    std::sort(files.begin(), files.end());
    std::size_t added = 0;
    for (const std::filesystem::path& file : files) {
        const std::string code = file.stem().string();
        const std::optional<Airport> airport = gf_findAirport(code);
        // A file name that is no known airport is passed over silently, unlike an unknown code in
        // the list file.
        if (!airport || std::any_of(airports.begin(), airports.end(),
                                    [&](const ParkAirport& listed) { return listed.icao == code; }))
            continue;
        airports.push_back(ParkAirport{airport->code, "", airport->lat, airport->lon, 0.0});
        ++added;
    }
    if (added > 0)
        gf_log(
            fmt::format("{} park airport{} added from my_thirdparty folder(-s) ", added, gf_pluralS(added)));
}

// The file's lines; false when it is missing or cannot be read. A file that
// opens but fails at its first byte (a folder of that name) is no list
// either, which the first read tells.
bool lf_readListLines(std::vector<std::string>& lines) {
    std::ifstream in(g_myParkAirportsPath, std::ios::binary);
    if (!in.is_open())
        return false;
    // Forces the first real read. An empty file merely reaches its end here, which does not set
    // the bad bit, so it counts as a readable list without lines.
    in.peek();
    if (in.bad())
        return false;
    // Removes the end-of-file state that peek leaves on an empty file.
    in.clear();
    lines.reserve(64);
    gf_readLines(in, lines);
    return true;
}

} // namespace

void gf_rememberStandAtFlightEnd() {
    if (g_userPositionValid.load() == 0 || g_userState.load().groundSpeed > kStandingSpeedKt)
        return;
    const UserState state = g_userStateCache.load();
    const std::string name = gf_nearestStandName(state.latitude, state.longitude, g_userOnGround.load() != 0);
    if (name.empty())
        return;
    // Fetched before the lock below. gf_reReadParkAirports asks for the place while it holds
    // g_parkAirportsMutex, so this thread must not hold the two locks in the opposite order.
    const std::string parkAirport = gf_parkAirportPlace().icao;
    std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirports.empty() || g_parkAirports.front().icao != parkAirport)
        return;
    // An unchanged stand causes no rewrite of the file.
    if (g_parkAirports.front().reservedStand != name) {
        g_parkAirports.front().reservedStand = name;
        gf_saveReservedStand();
    }
}

// Works on a local list, so an exception from the folder walk leaves the old list in place and the
// lock is not held during file access.
bool gf_readParkAirports() {
    std::vector<ParkAirport> airports;
    bool known = true;
    std::vector<std::string> lines;
    if (!lf_readListLines(lines))
        gf_log(g_myParkAirportsPath.string() + " not found");
    // The call stands left of the &&, so the lines after an unknown airport are still read.
    for (const std::string& line : lines)
        known = lf_readParkAirportLine(line, airports) && known;
    if (!airports.empty())
        gf_log(fmt::format("{} park airport{} read from \"{}\"", airports.size(), gf_pluralS(airports.size()),
                           kFileName));
    // Counts the file's airports alone, as the add-on folder is read afterwards; 3000 pass, 3001
    // bring the warning.
    if (airports.size() > g_manyParkAirports)
        gf_showMessage(
            fmt::format("Warning: There are a lot of airports ({}) in {}, that will cost ORVL much cpu "
                        "time, and may give stutters",
                        airports.size(), kFileName),
            true);
    lf_addThirdpartyAirports(airports);
    const std::lock_guard lock(g_parkAirportsMutex);
    // The swap happens even when known is false: the unknown airports are missing, the others take
    // effect.
    g_parkAirports = std::move(airports);
    gf_forgetParkAirportDistances();
    return known;
}

// On false the message stays untouched, though the new list is already in use. Callers pass
// message empty, since text left in it would replace the "okay" answer.
bool gf_reReadParkAirports(bool applyReserved, std::string& message) {
    if (!gf_readParkAirports())
        return false;
    std::string newStand;
    if (applyReserved && g_userPositionValid.load() != 0 && g_parkingBusy.load() == 0 &&
        gf_statusText(&StatusWindowState::userStand).empty()) {
        const std::lock_guard lock(g_parkAirportsMutex);
        if (!g_parkAirports.empty() && g_parkAirports.front().icao == gf_parkAirportPlace().icao)
            newStand = g_parkAirports.front().reservedStand;
    }
    // Compared with the stand in force, not with the old list entry. An empty stand in the file
    // changes nothing here.
    if (!newStand.empty() && newStand != g_reservedStand) {
        message = fmt::format("reserved stand changed from \"{}\" to \"{}\"", g_reservedStand, newStand);
        gf_log(message);
        // The old stand is released first, or it would stay blocked after the name changes. The
        // new name must be in g_reservedStand before gf_freeReservedStand, which takes no
        // argument.
        if (const auto old = gf_findStandByName(g_reservedStand); old != g_stands.end())
            old->blocked = 0;
        g_reservedStand = newStand;
        gf_freeReservedStand();
        const auto reserved = gf_findStandByName(newStand);
        // A name that matches no stand still becomes the reserved stand, but nothing is blocked
        // and the status flag shows 0.
        if (reserved != g_stands.end())
            reserved->blocked = 1;
        gf_setStatusText(&StatusWindowState::reservedStand, newStand, StatusBand::parking);
        gf_setStatusValue(g_statusWindow.reservedStandValid, reserved != g_stands.end() ? 1 : 0,
                          StatusBand::parking);
    }
    if (message.empty())
        message = "park airports and stands are okay";
    return true;
}

void gf_addParkAirportFirst(const std::string& icao, double latitude, double longitude) {
    const std::lock_guard lock(g_parkAirportsMutex);
    const auto listed = std::find_if(g_parkAirports.begin(), g_parkAirports.end(),
                                     [&](const ParkAirport& airport) { return airport.icao == icao; });
    if (listed != g_parkAirports.end()) {
        // Moves one entry to the front and keeps the order of the rest: A, B, C with C chosen
        // becomes C, A, B. Nothing is saved, since the sorted file cannot hold this order.
        std::rotate(g_parkAirports.begin(), listed, listed + 1);
        return;
    }
    g_parkAirports.insert(g_parkAirports.begin(), ParkAirport{icao, "", latitude, longitude, 0.0});
    gf_saveReservedStand();
}

// Takes the lock itself, so it must not be called with g_parkAirportsMutex held.
bool gf_isParkAirport(const std::string& icao) {
    const std::lock_guard lock(g_parkAirportsMutex);
    return std::any_of(g_parkAirports.begin(), g_parkAirports.end(),
                       [&](const ParkAirport& airport) { return airport.icao == icao; });
}

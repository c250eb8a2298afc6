/*
 * Builds the names of airport files and folders by joining text, without touching the disk.
 * Suffixed names read the setting anew on each call, so a kept result goes stale when the
 * simulator setting changes.
 */
#include "airport_data/airport_folders.h"

#include "core/folders.h"
#include "core/settings.h"

namespace fs = std::filesystem;

std::string gf_simFolderSuffix() {
    return MSFS_2020.get() ? "" : "2024";
}

fs::path gf_myThirdpartyFolder() {
    return g_airportsFolder / ("my_thirdparty" + gf_simFolderSuffix());
}

fs::path gf_mySimaddonFolder() {
    return g_airportsFolder / ("my_simaddon" + gf_simFolderSuffix());
}

fs::path gf_learnedFolder() {
    return g_airportsFolder / ("learned" + gf_simFolderSuffix());
}

fs::path gf_tbloFolder() {
    // A relative path of its own, not below g_airportsFolder.
    return fs::path("TBLO" + gf_simFolderSuffix());
}

fs::path gf_parkAirportDownloadPath() {
    return g_airportsFolder / "park_airport.xml";
}

std::string gf_airportXmlName(std::string_view icao) {
    return std::string(icao) + ".xml";
}

std::string gf_airportTxtName(std::string_view icao) {
    return std::string(icao) + ".txt";
}

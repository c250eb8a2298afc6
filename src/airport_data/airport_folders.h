// Folders and names of airport stand files.
//
// Everything lies under the working folder. The folders of the add-on
// airports and of the learned files come in two generations: the plain name
// for the 2020 simulator and the name with "2024" for the 2024 simulator,
// chosen by the setting MSFS_2020 each time a name is asked for.
//
//   airports/my_thirdparty[2024]  generated files and link files of add-on publishers
//   airports/my_simaddon[2024]    the same for the simulator's own airports
//   airports/learned[2024]        learned files: stock/, simaddon/, thirdparty/<publisher>/
//   TBLO[2024]                    copies for offline learning (for the maker)
//
// Any thread; the names are built from constants and one setting read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// "" when the program works for the 2020 simulator, else "2024".
std::string gf_simFolderSuffix();

std::filesystem::path gf_myThirdpartyFolder(); // airports/my_thirdparty[2024]
std::filesystem::path gf_mySimaddonFolder();   // airports/my_simaddon[2024]
std::filesystem::path gf_learnedFolder();      // airports/learned[2024]
// "TBLO" or "TBLO2024".
std::filesystem::path gf_tbloFolder();
// Where a downloaded park-airport file is kept: airports/park_airport.xml.
std::filesystem::path gf_parkAirportDownloadPath();

// ICAO + ".xml": the airport stand file's name.
std::string gf_airportXmlName(std::string_view icao);
// ICAO + ".txt": the link file's name.
std::string gf_airportTxtName(std::string_view icao);

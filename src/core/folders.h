// Where the program's files live.
//
// Three places: the working folder (the program's own folder, which must hold
// docs/; every relative path below resolves against it), the data folder
// "ORVL" under the roaming application-data folder (parameters.xml, the AI
// flight plans), and the simulator's package folders (found at start-up).
#pragma once

#include <filesystem>
#include <string>

// Paths in the working folder.
extern const std::filesystem::path g_docsFolder;           // proves the working folder
extern const std::filesystem::path g_inputFolder;          // reference data
extern const std::filesystem::path g_airportsListPath;     // input/airports_msfs.xml
extern const std::filesystem::path g_airportNamesPath;     // input/airports_msfs_names.xml
extern const std::filesystem::path g_dataBasePath;         // input/temp2.xml, from dbase.zip
extern const std::filesystem::path g_regcodesXmlPath;      // input/temp.xml, from AIG-regcodes.zip
extern const std::filesystem::path g_fixesPath;            // input/fixes.xml
extern const std::filesystem::path g_obsoleteRegcodesPath; // input/AIG-regcodes.xml, removed at start-up
extern const std::filesystem::path g_myRegcodesFolder;     // input/my_regcodes
extern const std::filesystem::path g_outputFolder;
extern const std::filesystem::path g_liveriesScannedPath; // output/LiveriesScanned.xml
extern const std::filesystem::path g_outputInfoFolder;    // output/info
extern const std::filesystem::path g_outputErrorsFolder;  // output/errors
extern const std::filesystem::path g_callsignFilePath;    // Callsign2ObjectId.txt
extern const std::filesystem::path g_versionFilePath;     // version.json, removed after reading
extern const std::filesystem::path g_installerPath;       // install_new_version.exe
extern const std::filesystem::path g_airportsFolder;      // airports
extern const std::filesystem::path g_myParkAirportsPath;  // airports/my_park_airports.txt
extern const std::string g_archiveName;                   // "archive"
// Names inside the simulator's packages folder.
extern const std::string g_communityName;    // "Community"
extern const std::string g_officialName;     // "Official" (2020)
extern const std::string g_official2024Name; // "Official2024"
// The program's short name, also the data folder's name.
extern const std::string g_shortName; // "ORVL"

// The data folder and the settings file in it. Set by gf_initFolders at
// program start (and by the test set-up); read-only afterwards.
extern std::filesystem::path g_dataFolder;
extern std::filesystem::path g_parametersPath;

// Answers the shell folder's path (26 roaming, 28 local application data);
// empty when the shell does not know it.
std::filesystem::path gf_shellFolderPath(int folderId);
// Computes g_dataFolder and g_parametersPath from the roaming folder.
void gf_initFolders();
// Creates the data folder when it is missing; false when that fails.
bool gf_createDataFolder();

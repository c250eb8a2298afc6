/*
 * Defines the program's fixed paths and names as constants, and computes at run time the two paths
 * that depend on the user's profile. gf_initFolders must run first: it asks the shell for the
 * roaming folder and fills g_dataFolder and g_parametersPath, which are empty until then.
 * gf_createDataFolder then makes that folder on disk.
 */
#include "core/folders.h"
#include "platform/win32/shell_folders.h"

#include <system_error>

namespace fs = std::filesystem;

const fs::path g_docsFolder = "docs";
const fs::path g_inputFolder = "input";
const fs::path g_airportsListPath = "input/airports_msfs.xml";
const fs::path g_airportNamesPath = "input/airports_msfs_names.xml";
const fs::path g_dataBasePath = "input/temp2.xml";
const fs::path g_regcodesXmlPath = "input/temp.xml";
const fs::path g_fixesPath = "input/fixes.xml";
const fs::path g_obsoleteRegcodesPath = "input/AIG-regcodes.xml";
const fs::path g_myRegcodesFolder = "input/my_regcodes";
const fs::path g_outputFolder = "output";
const fs::path g_liveriesScannedPath = "output/LiveriesScanned.xml";
const fs::path g_outputInfoFolder = "output/info";
const fs::path g_outputErrorsFolder = "output/errors";
const fs::path g_callsignFilePath = "Callsign2ObjectId.txt";
const fs::path g_versionFilePath = "version.json";
const fs::path g_installerPath = "install_new_version.exe";
const fs::path g_airportsFolder = "airports";
const fs::path g_myParkAirportsPath = "airports/my_park_airports.txt";
const std::string g_archiveName = "archive";
const std::string g_communityName = "Community";
const std::string g_officialName = "Official";
const std::string g_official2024Name = "Official2024";
const std::string g_shortName = "ORVL";

fs::path g_dataFolder;
fs::path g_parametersPath;

fs::path gf_shellFolderPath(int folderId) {
    return win32::SHGetFolderPath(folderId);
}

void gf_initFolders() {
    g_dataFolder = gf_shellFolderPath(win32::CSIDL_APPDATA) / g_shortName;
    g_parametersPath = g_dataFolder / "parameters.xml";
}

bool gf_createDataFolder() {
    std::error_code ec;
    fs::create_directories(g_dataFolder, ec);
    // create_directories answers false for a folder that is already there, so its result is
    // ignored and the folder's presence decides. With ec passed, a file-system error gives false
    // instead of an exception.
    return fs::is_directory(g_dataFolder, ec);
}

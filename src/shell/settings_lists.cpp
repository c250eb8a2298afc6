#include "shell/settings_lists.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/version.h"
#include "core/write_failure.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <span>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keys of parameters.xml that no version reads any more.
constexpr std::array<const char*, 17> kObsoleteKeys = {"AFG_AUTOMATIC",
                                                       "afolder0",
                                                       "afolder1",
                                                       "afolder2",
                                                       "afolder3",
                                                       "afolder4",
                                                       "afolder5",
                                                       "afolder6",
                                                       "afolder7",
                                                       "afolder8",
                                                       "afolder9",
                                                       "ARCHIVE_VERSION",
                                                       "AIG_VERSION",
                                                       "DBASE_VERSION",
                                                       "DATA_CHECKED_AT_DATE",
                                                       "AUTO_RANGE_FLIGHT_LEVEL",
                                                       "DEFAULT_PARKING_PERCENTAGR"};

// The add-on airport data set of the 2024 simulator, rebuilt by versions 10
// and later.
const fs::path kSimaddon2024Folder = "airports/my_simaddon2024";

void lf_recordRunningVersion() {
    gf_setStringParameter(PROGRAM_VERSION, gf_formatVersion(g_programVersion));
}

// First run: take over the key file of the service's own application when
// there is one, else leave a template for the user to fill in. A copy that
// cannot be written is told and leaves nothing behind; the key is then read
// from the service's folder, where it still is.
void lf_provideServiceKeyFile() {
    const fs::path keyFile = gf_localServiceKeyPath();
    if (fs::exists(keyFile))
        return;
    const fs::path source = gf_appServiceKeyPath();
    if (!fs::exists(source)) {
        gf_writeServiceKeyTemplate();
        return;
    }
    if (gf_copyFile(source, keyFile))
        gf_logLine(fmt::format("copied your \"{}\" to here", source.string()));
    else
        gf_reportWriteFailure(fmt::format("could not copy your \"{}\" to here", source.string()));
}

void lf_removeOldVersionFiles(const Version& stored) {
    if (fs::exists(g_installerPath))
        fs::remove(g_installerPath);
    if (stored.major < 10) {
        if (fs::exists(kSimaddon2024Folder))
            fs::remove_all(kSimaddon2024Folder);
        // Rescan both, so this run finds the liveries and airports again.
        gf_setBoolParameter(SCAN_LIVERIES, true);
        gf_setBoolParameter(SCAN_AIRPORTS, true);
    }
    for (const char* key : kObsoleteKeys)
        gf_removeParameter(key);
    if (MAX_LIVE.get() == 300) {
        gf_setIntParameter(MAX_LIVE, -1);
        gf_showIntParameter(MAX_LIVE);
        gf_logLine("Changed the old default Max Live value 300 into the new default value of -1");
    }
}

// The load only stores the values; the window shows them from here, after
// the settings file is released.
void lf_showLoadedSettings(std::span<CheckBoxParameter* const> bools,
                           std::span<TextBoxIntParameter* const> ints,
                           std::span<TextBoxStringParameter* const> strings) {
    for (const CheckBoxParameter* setting : bools)
        gf_showCheckBox(*setting);
    for (const TextBoxIntParameter* setting : ints)
        gf_showIntParameter(*setting);
    for (const TextBoxStringParameter* setting : strings)
        gf_showStringParameter(*setting);
}

} // namespace

void lf_loadSettingsLists() {
    BoolParameter* const plainBools[] = {&COLLISION_LIVE_PARKED_GND};
    CheckBoxParameter* const shownBools[] = {&SIM_TIME,
                                             &KEEP_SIM_TIME_PAR,
                                             &RT_PARKTRAFFIC_ONLY,
                                             &MSFS_2020,
                                             &CALLSIGN_OBJECTIDS,
                                             &COLLISION_USER_AIR,
                                             &COLLISION_USER_GND,
                                             &COLLISION_LIVE_PARKED_GND,
                                             &SUPPRESS_STUB,
                                             &LOG,
                                             &ALWAYS_ON_TOP,
                                             &SCAN_LIVERIES,
                                             &LIG_AUTOMATIC,
                                             &LIG_PRIORITIZE,
                                             &SCAN_AIRPORTS,
                                             &LIGHT_AIRCRAFT,
                                             &HELICOPTERS,
                                             &HIGH_PERF_AIRCRAFT,
                                             &NAV_LIGHTS_WHILE_PARKED,
                                             &AUTO_RANGE,
                                             &LEARN_SOFT,
                                             &PARK_SOFT,
                                             &PARK_FAKE,
                                             &WEEK,
                                             &INITIAL_LOAD_ONLY,
                                             &GUID_CHANGES};
    // MAX_FIT has no box of its own (the window shows it as MAX_FIT_FL), so
    // it is read with the plain integers.
    IntParameter* const plainInts[] = {
        &CUSTOM_PARKING_PERCENTAGE, &CUSTOM_MAX_PARK, &MAIN_WINDOW_X, &MAIN_WINDOW_Y,
        &LAST_EPOCH_TIME,           &MAX_FIT};
    TextBoxIntParameter* const shownInts[] = {
        &MATCHING_DEPTH, &LATERAL_RANGE,   &AUTO_RANGE_ABOVE_HEIGHT, &MAX_LIVE,         &AIRPORT_RANGE,
        &AIRPORT_HEIGHT, &CUSTOM_MAX_PARK, &TIME_SHIFT_DAYS,         &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS};
    std::vector<StringParameter*> plainStrings = {&PROGRAM_VERSION, &MSFS_INSTALL_PATH};
    plainStrings.insert(plainStrings.end(), std::begin(g_liveryFolders), std::end(g_liveryFolders));
    plainStrings.insert(plainStrings.end(), {&PROGRAM_INSTALL_PATH, &ZORUVOZODO24_VERSION,
                                             &MSFS_2024_INSTALL_PATH, &DESTINATION});
    TextBoxStringParameter* const shownStrings[] = {&BLOCK_CALLSIGN};

    gf_loadParameters(plainBools, shownBools, plainInts, shownInts, plainStrings, shownStrings);
    lf_showLoadedSettings(shownBools, shownInts, shownStrings);
    lf_migrateVersion();
    gf_setLateralRange(LATERAL_RANGE.get());
}

void lf_migrateVersion() {
    if (PROGRAM_VERSION.get() == PROGRAM_VERSION.defaultValue) {
        lf_recordRunningVersion();
        lf_provideServiceKeyFile();
        return;
    }
    // A text that is no version reads as 0.0.0 (or the parts before the
    // fault), so it is taken as an old version and the update steps run.
    const Version stored = gf_parseVersion(PROGRAM_VERSION.get());
    if (stored != g_programVersion)
        lf_recordRunningVersion();
    if (!(g_programVersion > stored)) {
        if (!fs::exists(gf_localServiceKeyPath()))
            gf_writeServiceKeyTemplate();
        return;
    }
    gf_logLine(fmt::format("This is a version update from {} -> {}", gf_formatVersion(stored),
                           gf_formatVersion(g_programVersion)));
    lf_removeOldVersionFiles(stored);
}

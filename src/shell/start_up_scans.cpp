// The two scans of the start-up: the installed liveries (loaded from the
// last scan's file or rescanned) and the add-on airport scenery.
#include "airport_data/airport_folders.h"
#include "airport_data/airport_scan.h"
#include "core/airports.h"
#include "core/exceptions.h"
#include "core/exit_flags.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "liveries/liveries.h"
#include "shell/start_up.h"
#include "shell/status_window.h"

#include <string>
#include <vector>

namespace {

// Switches a scan request off once its scan has run, so the next start
// loads instead of scanning again.
void lf_scanDone(CheckBoxParameter& request) {
    gf_setBoolParameter(request, false);
    gf_invalidateBand(StatusBand::parameters);
}

} // namespace

void lf_liveriesScan(bool rescan) {
    if (!rescan) {
        gf_logLine("\n++++++++++++++++++++++++ liveries scan starts ++++++++++++++++++++++++++++++++");
    } else {
        const bool prioritized = LIG_PRIORITIZE.get() && !LIG_AUTOMATIC.get();
        gf_showMessage(std::string("Scanning ") + (prioritized ? "prioritized " : "") + "for liveries ...",
                       false);
        gf_logLine(std::string("\n++++++++++++++++++++++++ liveries scan ") +
                   (LIG_AUTOMATIC.get() ? "automatic" : "manual") +
                   " starts ++++++++++++++++++++++++++++++++");
    }
    std::vector<std::string> folders;
    folders.reserve(10);
    if (rescan && !LIG_AUTOMATIC.get()) {
        for (const StringParameter* folder : g_liveryFolders)
            if (const std::string value = folder->get(); !value.empty())
                folders.push_back(value);
        if (folders.empty())
            throw orv::UserErrorException(48,
                                          "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 "
                                          "(or check Liveries automatic)");
    }
    gf_runLiveryScan(rescan, LIG_AUTOMATIC.get(), LIG_PRIORITIZE.get(), folders);
    if (rescan)
        lf_scanDone(SCAN_LIVERIES);
    gf_logLine("-------------------------- liveries scan ends   --------------------------------\n");
}

void lf_airportsScan() {
    gf_showMessage("Scanning for addon airports ...", false);
    gf_logLine("\n++++++++++++++++++++++++ airports scan starts +++++++++++++++++++++++++++++");
    // The names are only needed by the scan; they go whatever its outcome.
    struct NamesRelease {
        ~NamesRelease() { g_airportNames.clear(); }
    } namesRelease;
    gf_readAirportNames();
    if (MSFS_2020.get())
        gf_removeFilesInFolder(g_airportsFolder / "my_simaddon");
    gf_removeFilesInFolder(gf_myThirdpartyFolder());
    std::vector<std::string> texts;
    texts.reserve(10);
    // A scan that an exit cut short found what it found; it is no warning.
    if (!gf_scanAddonAirports(texts) && !gf_exitRequested())
        gf_showMessage("Warning: Scan has not found any add-on airports", true);
    lf_scanDone(SCAN_AIRPORTS);
    gf_logLine("-------------------------- airports scan ends    ----------------------------\n");
}

// The offline-learning step at the end of the add-on airport scan: the
// generated files of add-on publishers whose stock archive file carries
// learned weeks are copied into TBLO[2024], for the user to mail to the
// maker, who learns them offline.
#include "airport_data/airport_fetch.h"
#include "airport_data/airport_file_info.h"
#include "airport_data/airport_folders.h"
#include "airport_data/scan_results.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "shell/status_window.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

std::atomic<std::int32_t> g_tbloCount{0};
const std::string g_makerSupportAddress = "support@orvl.example";

namespace {

std::vector<std::string> lf_generatedFiles(const fs::path& folder) {
    if (!fs::is_directory(folder))
        return {};
    return gf_listXmlFiles(folder);
}

// One generated file: true when it was copied.
bool lf_copyOne(const std::string& name, const fs::path& folder, const fs::path& tblo) {
    const fs::path source = folder / gf_airportXmlName(name);
    // This publisher's KMCI scenery gives a file the maker cannot use.
    if (name == "KMCI" && gf_airportFilePublisher(source) == "TropicalSim") {
        lf_removeIfExists(source);
        return false;
    }
    if (!gf_fitForOfflineLearning(name) || !gf_makerInfoProblem(source).empty())
        return false;
    const fs::path target = tblo / gf_airportXmlName(name);
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing)) {
        gf_logError(fmt::format("\"{}\" failed to copy \"{}\"", source.string(), target.string()));
        return false;
    }
    gf_log(fmt::format("{} copied to {}", name, target.string()));
    // With a link file the archived file stays the airport's source; the
    // copy in TBLO is the generated file's only place.
    if (fs::exists(folder / gf_airportTxtName(name)))
        fs::remove(source);
    return true;
}

void lf_showCopies(std::int32_t count, const fs::path& tblo) {
    gf_setStatusText(&StatusWindowState::offlineLearningFolder, tblo.string(), StatusBand::parameters);
    gf_setStatusValue(g_statusWindow.offlineLearningCount, static_cast<std::uint32_t>(count),
                      StatusBand::parameters);
}

} // namespace

void lf_copyForOfflineLearning() {
    const fs::path folder = gf_myThirdpartyFolder();
    const fs::path tblo = gf_tbloFolder();
    const std::vector<std::string> names = lf_generatedFiles(folder);
    // Only the selected simulator's copies go; the other simulator's copies
    // may still wait to be mailed.
    fs::remove_all(tblo);
    if (names.empty())
        return;
    fs::create_directories(tblo);
    std::int32_t copied = 0;
    for (const std::string& name : names)
        if (lf_copyOne(name, folder, tblo))
            ++copied;
    if (copied == 0) {
        gf_log("All your third party airports are done, no off line learning needed.");
        fs::remove_all(tblo);
        return;
    }
    g_tbloCount.fetch_add(copied);
    lf_showCopies(g_tbloCount.load(), tblo);
    gf_log("\n");
    gf_logError(fmt::format("zip folder \"{}\", and mail to \"{}\" please!\\n", tblo.string(),
                            g_makerSupportAddress));
}

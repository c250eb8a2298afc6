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
#include "core/status_values.h"
#include "core/write_failure.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

std::atomic<std::int32_t> g_tbloCount{0};
const std::string g_makerSupportAddress = "support@orvl.example";

namespace {

// Every generated file asks the maker's server about its airport. After this
// many questions in a row that could not reach the server the rest are not
// asked: with the server down, each would wait for its connect time-out.
constexpr int g_unreachableLimit = 3;

// The copies of either simulator, whichever is selected (gf_tbloFolder
// names the selected one's).
const fs::path kTblo2020 = "TBLO";
const fs::path kTblo2024 = "TBLO2024";

// The questions of one offline-learning step to the maker's server.
struct ServerQuestions {
    int unreachableInRow = 0;
    bool givenUp() const { return unreachableInRow >= g_unreachableLimit; }
};

std::vector<std::string> lf_generatedFiles(const fs::path& folder) {
    if (!fs::is_directory(folder))
        return {};
    return gf_listXmlFiles(folder);
}

// Whether the maker can learn the airport offline; unasked (false) once the
// server could not be reached too often.
bool lf_askFit(const std::string& name, ServerQuestions& questions) {
    if (questions.givenUp())
        return false;
    DownloadFailure failure = DownloadFailure::none;
    const bool fit = gf_fitForOfflineLearning(name, &failure);
    questions.unreachableInRow = failure == DownloadFailure::unreachable ? questions.unreachableInRow + 1 : 0;
    if (questions.givenUp())
        gf_logError(fmt::format("the download server could not be reached {} times in a row; the airports "
                                "after {} are not checked for offline learning",
                                g_unreachableLimit, name));
    return fit;
}

// One generated file: true when it was copied.
bool lf_copyOne(const std::string& name, const fs::path& folder, const fs::path& tblo,
                ServerQuestions& questions) {
    const fs::path source = folder / gf_airportXmlName(name);
    // This publisher's KMCI scenery gives a file the maker cannot use.
    if (name == "KMCI" && gf_airportFilePublisher(source) == "TropicalSim") {
        lf_removeIfExists(source);
        return false;
    }
    if (!lf_askFit(name, questions) || !gf_makerInfoProblem(source).empty())
        return false;
    const fs::path target = tblo / gf_airportXmlName(name);
    if (!gf_copyFile(source, target)) {
        gf_reportWriteFailure(fmt::format("\"{}\" failed to copy \"{}\"", source.string(), target.string()));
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
    // Both simulators' copies of an earlier scan go: what this scan finds
    // fit is gathered anew, and an old copy is not mailed twice.
    fs::remove_all(kTblo2020);
    fs::remove_all(kTblo2024);
    if (names.empty())
        return;
    fs::create_directories(tblo);
    std::int32_t copied = 0;
    ServerQuestions questions;
    for (const std::string& name : names)
        if (lf_copyOne(name, folder, tblo, questions))
            ++copied;
    if (copied == 0) {
        // Unasked airports are not done: the next scan asks again.
        if (!questions.givenUp())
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

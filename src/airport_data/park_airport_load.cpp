/*
 * Loads the airport file of the park airport and fills the stand list from it. gf_readApf settles
 * where the file is, fetching it first unless the source starts with "airports"; lf_readLoadedFile
 * takes parameters and stands from the document and then lets a learned file adjust them.
 * lf_publishLoad numbers the finished list and shows it. A file that cannot be used goes through
 * lf_refuse; a user error is also rethrown, while other failures come back as text, with an empty
 * text meaning success.
 */
#include "airport_data/park_airport_load.h"

#include "airport_data/airport_fetch.h"
#include "airport_data/airport_file.h"
#include "airport_data/airport_folders.h"
#include "airport_data/airport_locator.h"
#include "airport_data/learned_file.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "core/meta.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;

std::atomic<bool> g_apfHandmade{false};
std::atomic<std::uint32_t> g_rtTrafficWeek{0};
std::atomic<bool> g_parkAirportLoaded{false};

namespace {

void lf_logLabelled(std::string_view label, const std::string& value) {
    gf_logIndented(fmt::format("{:24}: {}", label, value));
}

// No learned file: the parking percentage is the program's own again and
// cannot be typed for this airport.
void lf_defaultParkingPercentage() {
    parking_percentage.store(30);
    gf_enableControl(parking_percentage, false);
    gf_showIntParameter(parking_percentage);
    gf_logIndented(fmt::format("{:24}: {}%", "parking_percentage", 30));
}

// What follows a complete read: numbering, neighbours, the log and the
// window. Answers the number of stands.
std::size_t lf_publishLoad(const std::string& source, const fs::path& learnedPath, const ApfSummary& summary,
                           QualityWord quality, const ApfLoadFrame& frame, std::vector<Stand>& stands) {
    const std::size_t count = stands.size();
    gf_setStatusValue(g_statusWindow.standCount, count, StatusBand::parking);
    {
        // Numbers and neighbours are worked out only here, once learned and handmade stands are in
        // the list, and under one lock, so that another holder of g_standsMutex does not see the
        // work half done.
        std::lock_guard lock(g_standsMutex);
        gf_numberStands(stands);
        lf_computeStandNeighbours(stands);
    }
    const bool handmade = g_apfHandmade.load();
    gf_log(fmt::format("Airport file read from \"{}\" for {}", handmade ? learnedPath.string() : source,
                       summary.name));
    gf_setStatusText(&StatusWindowState::parkAirportPublisher, summary.publisher, StatusBand::parking);
    gf_setStatusValue(g_statusWindow.handmadeFile, handmade ? 1 : 0, StatusBand::parking);

    const std::string qualityText = lf_qualityFactorText(gf_realQuality(quality), gf_softQuality(quality));
    lf_logLabelled("publisher", summary.publisher);
    gf_logIndented(fmt::format("{:24}: {} ft", "altitude", summary.altitude));
    lf_logLabelled("num_parkpos", std::to_string(count));
    lf_logLabelled("quality factor", qualityText);
    lf_logLabelled("RT traffic week", std::to_string(g_rtTrafficWeek.load()));
    gf_setStatusText(&StatusWindowState::qualityText, qualityText, StatusBand::parking);
    gf_setStatusValue(g_statusWindow.trafficWeek, g_rtTrafficWeek.load(), StatusBand::parking);

    // Raised after numbering and neighbours are finished; a load that found no stands also gets
    // here.
    g_parkAirportLoaded.store(true);
    gf_setStatusValue(g_statusWindow.parkAirportLoaded, 1, StatusBand::parking);
    gf_enableControl(g_flushStaticButton, true);
    if (frame.loaded)
        frame.loaded();
    gf_invalidateBand(StatusBand::parking);
    return count;
}

// Steps from the loaded document on; throws what the readers throw.
std::string lf_readLoadedFile(const std::string& source, const pugi::xml_document& document,
                              ApfSummary& summary, QualityWord& quality, const ApfLoadFrame& frame,
                              std::vector<Stand>& stands) {
    if (!gf_checkMeta(document))
        return fmt::format("{} but refused to load, copyright problem", source);

    g_rtTrafficWeek.store(
        static_cast<std::uint32_t>(lf_readParameterInt(document, "RT_traffic_week").value_or(0)));
    summary.publisher = lf_readParameterText(document, "publisher").value_or("");
    // Altitude is the one parameter here without a fallback: its absence raises an error that
    // gf_readApf passes on after refusing the file.
    const std::optional<std::int32_t> altitude = lf_readParameterInt(document, "altitude");
    if (!altitude)
        throw orv::UserErrorException(65, "Parameter altitude not found");
    summary.altitude = *altitude;
    if (frame.elevationRead)
        frame.elevationRead(static_cast<double>(*altitude));
    // Must be set before lf_readLearned, which compares it with the name in the learned file.
    summary.name = lf_readParameterText(document, "airport_name").value_or("");

    lf_readParkpositions(document, stands);
    quality = gf_qualityWord(lf_readParameterInt(document, "Qf_real").value_or(-1),
                             lf_readParameterInt(document, "Qf_soft").value_or(-1));

    // Depends on the publisher read above, so it cannot move ahead of that step.
    const fs::path learnedPath = lf_learnedFilePath(source, summary.publisher);
    summary.learnedFile = learnedPath.string();
    if (learnedPath.empty() || !fs::exists(learnedPath)) {
        lf_defaultParkingPercentage();
    } else {
        lf_readLearned(learnedPath, summary, stands, g_apfHandmade, frame);
        // The learned file may have changed or replaced the stands, so the quality read from the
        // airport file gives way to one computed from the list.
        quality = lf_QualityFactor(stands);
        if (g_apfHandmade.load())
            gf_log("A handmade airport file overruled the archived file!");
    }
    // An empty list is still published before it is reported; gf_readApf returns this text without
    // refusing the file.
    return lf_publishLoad(source, learnedPath, summary, quality, frame, stands) == 0 ? "no stands found" : "";
}

// A file that cannot be used leaves no stands behind, and the log names it.
void lf_refuse(const std::string& source, const std::string& reason, std::vector<Stand>& stands) {
    gf_clearStands(stands);
    gf_logError(fmt::format("airport file \"{}\" not loaded: {}", source, reason));
}

} // namespace

std::string gf_readApf(const std::string& source, ApfSummary& summary, QualityWord& quality,
                       const ApfLoadFrame& frame, std::vector<Stand>& stands) {
    if (!frame.parkAirportSet)
        return "gf_readApf, no park airport set";
    // Cleared first, because a load without a learned file does not touch the flag again and would
    // otherwise keep the previous airport's answer.
    g_apfHandmade.store(false);

    fs::path path = win32::pathFromText(source);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix:
    // "airports/x.xml" is opened where it is, and other sources are fetched into the download
    // path.
    if (source.rfind("airports", 0) != 0) {
        path = gf_parkAirportDownloadPath();
        if (std::string result = lf_readFileFromOnline(source, path); !result.empty()) {
            lf_refuse(source, result, stands);
            return result;
        }
    }
    try {
        pugi::xml_document document;
        if (const pugi::xml_parse_result loaded = document.load_file(path.c_str()); !loaded) {
            std::string result = fmt::format("{} could not be loaded: {}", source, loaded.description());
            lf_refuse(source, loaded.description(), stands);
            return result;
        }
        std::string result = lf_readLoadedFile(source, document, summary, quality, frame, stands);
        if (!result.empty() && result != "no stands found")
            lf_refuse(source, result, stands);
        return result;
    } catch (const orv::UserErrorException& e) {
        // The stands are cleared before rethrowing, so the caller that handles the error does not
        // find a half-read list.
        lf_refuse(source, e.what(), stands);
        throw;
    } catch (const std::exception& e) {
        lf_refuse(source, e.what(), stands);
        return fmt::format("exception in readApf: {}", e.what());
    }
}

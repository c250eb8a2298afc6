// The park airport's change: taking an airport, loading its stands, and
// leaving it with what was learned there saved.
#include "airport_data/airport_file.h"
#include "airport_data/airport_folders.h"
#include "airport_data/airport_locator.h"
#include "airport_data/airport_record.h"
#include "airport_data/nearest_stand.h"
#include "airport_data/park_airport_load.h"
#include "airport_data/quality_factor.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/text_utils.h"
#include "core/write_failure.h"
#include "platform/win32/calendar.h"
#include "platform/win32/path_text.h"
#include "sim_link/user_aircraft.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A stand list this good teaches more than soft learning would.
constexpr std::int32_t kGoodQuality = 45;
constexpr std::size_t kGoodStandCount = 20;

// The computer's local time of day, "hh:mm:ss".
std::string lf_localClockText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    win32::localCalendar(now, local);
    return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

// Step 3 of the load: soft learning only where the stand list knows little.
void lf_setSoftLearning(QualityWord quality) {
    if (gf_realQuality(quality) >= kGoodQuality && g_stands.size() >= kGoodStandCount) {
        g_softLearningAllowed = 0;
        if (LEARN_SOFT.get()) {
            // In memory only: parameters.xml keeps the user's choice.
            LEARN_SOFT.store(false);
            gf_showCheckBox(LEARN_SOFT);
            g_parkingChanged.store(true);
        }
        gf_enableControl(LEARN_SOFT, false);
    } else {
        g_softLearningAllowed = 1;
        gf_enableControl(LEARN_SOFT, true);
    }
}

// Step 4: the stand under the user aircraft becomes the airport's reserved
// stand, and the airport the first park airport.
void lf_rememberUserStand(const ParkAirportPlace& place) {
    if (g_userPositionValid.load() == 0)
        return;
    const UserState user = g_userState.load();
    const std::string stand = gf_nearestStandName(user.latitude, user.longitude, g_userOnGround.load() != 0);
    const std::lock_guard lock(g_parkAirportsMutex);
    if (!g_parkAirports.empty() && g_parkAirports.front().icao == place.icao) {
        if (!stand.empty() && stand != g_parkAirports.front().reservedStand) {
            g_parkAirports.front().reservedStand = stand;
            gf_saveReservedStand();
        }
        return;
    }
    const auto listed = std::find_if(g_parkAirports.begin(), g_parkAirports.end(),
                                     [&](const ParkAirport& airport) { return airport.icao == place.icao; });
    if (listed != g_parkAirports.end()) {
        // Listed further down: it moves up with the reserved stand it has, so
        // an empty stand name never overwrites the one in the file.
        std::rotate(g_parkAirports.begin(), listed, listed + 1);
        if (stand.empty() || stand == g_parkAirports.front().reservedStand)
            return;
        g_parkAirports.front().reservedStand = stand;
    } else {
        g_parkAirports.insert(g_parkAirports.begin(),
                              ParkAirport{place.icao, stand, place.latitude, place.longitude});
    }
    gf_saveReservedStand();
}

// Step 6: the first park airport's reserved stand, when it names a stand here.
void lf_takeReservedStand(const ParkAirportPlace& place) {
    std::string reserved;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        if (!g_parkAirports.empty() && g_parkAirports.front().icao == place.icao)
            reserved = g_parkAirports.front().reservedStand;
    }
    const bool valid = !reserved.empty() && gf_findStandByName(reserved) != g_stands.end();
    g_reservedStand = valid ? reserved : std::string();
    gf_setStatusText(&StatusWindowState::reservedStand, g_reservedStand, StatusBand::parking);
    gf_setStatusValue(g_statusWindow.reservedStandValid, valid ? 1 : 0, StatusBand::parking);
}

// The learned file's folder: stock, simaddon or thirdparty/<publisher>; empty
// when the publisher's name would lead out of the learned folder.
fs::path lf_learnedFolderFor(const std::string& publisher) {
    if (publisher == "stock" || publisher == "simaddon")
        return gf_learnedFolder() / win32::pathFromText(publisher);
    if (!gf_isPlainName(publisher)) {
        gf_logError(fmt::format("publisher \"{}\" is no folder name, learned file not saved", publisher));
        return {};
    }
    return gf_learnedFolder() / "thirdparty" / win32::pathFromText(publisher);
}

// The stands as the learned file keeps them: from a handmade file all of
// them; otherwise only what was learned (open options, manual stands, changed
// radius or cargo use).
std::vector<Stand> lf_learnedStands(bool handmade) {
    std::vector<Stand> stands;
    for (const Stand& stand : g_stands) {
        Stand copy = stand;
        // Options set aside for one parking computation are learned
        // occupants all the same; numbered again they are written.
        std::uint32_t number = 0;
        for (StandOption& option : copy.options)
            option.number = ++number;
        if (!handmade) {
            std::erase_if(copy.options, [](const StandOption& option) { return option.open == 0; });
            if (copy.manual == 0 && copy.options.empty() && copy.radiusChange == 0 && copy.cargoChange == 0)
                continue;
        }
        stands.push_back(std::move(copy));
    }
    return stands;
}

void lf_clearWindowAirport() {
    gf_setStatusParkAirport("", "");
    for (auto field : {&StatusWindowState::parkAirportName, &StatusWindowState::parkAirportPublisher,
                       &StatusWindowState::qualityText, &StatusWindowState::reservedStand})
        gf_setStatusText(field, "", StatusBand::parking);
    StatusWindowState& w = g_statusWindow;
    for (auto* flag : {&w.airportFileOk, &w.parkAirportLoaded, &w.handmadeFile, &w.reservedStandValid,
                       &w.softStaticMarker})
        gf_setStatusValue(*flag, 0, StatusBand::parking);
    for (auto* counter : {&w.standCount, &w.standUpdates, &w.maxParkPercent, &w.parkedLive, &w.parkedStatic})
        gf_setStatusValue(*counter, 0, StatusBand::parking);
    gf_setStatusValue(w.maxPark, 0, StatusBand::parking);
    gf_setStatusValue(w.trafficWeek, 0, StatusBand::parking);
}

} // namespace

bool gf_setParkAirport(const std::string& icao) {
    const std::optional<Airport> airport = gf_findAirport(icao);
    if (!airport)
        return false;
    gf_setParkAirportPlace(ParkAirportPlace{airport->code, airport->iata, airport->lat, airport->lon});
    g_parkAirportElevation.store(airport->alt);
    const std::string label = gf_airportLabel(*airport);
    gf_setStatusParkAirport(airport->code, label);
    gf_log(fmt::format("The park airport is {}", label));
    return true;
}

std::string gf_loadParkAirportStands() {
    gf_clearStands();
    const ParkAirportPlace place = gf_parkAirportPlace();
    const std::string source = gf_findAirportFile(place.icao);
    std::string answer;
    QualityWord quality = g_noQuality;
    if (source.empty()) {
        answer = fmt::format("{} not found", place.icao);
    } else {
        g_apfSummary = ApfSummary{};
        answer = gf_readApf(source, g_apfSummary, quality, gf_apfLoadFrame());
        if (answer.empty()) {
            lf_rememberUserStand(place);
            {
                const std::lock_guard lock(g_standsMutex);
                g_stands.reserve(512);
            }
            lf_takeReservedStand(place);
        }
    }
    // Also after a failed load: an airport without stands is no good list,
    // so the box that a good airport before it disabled is usable again.
    lf_setSoftLearning(answer.empty() ? quality : g_noQuality);
    gf_setStatusValue(g_statusWindow.airportFileOk, answer.empty() ? 1 : 0, StatusBand::parking);
    gf_setStatusText(&StatusWindowState::parkAirportName, g_apfSummary.name, StatusBand::parking);
    g_standUpdates = 0;
    gf_setStatusValue(g_statusWindow.standUpdates, 0, StatusBand::parking);
    return answer;
}

void gf_saveLearnedUpdates() {
    const bool handmade = g_apfHandmade.load();
    AirportRecord record;
    record.ICAO = gf_parkAirportPlace().icao;
    record.airport_name = g_apfSummary.name;
    record.publisher = g_apfSummary.publisher;
    record.altitude = g_apfSummary.altitude;
    record.stands = lf_learnedStands(handmade);
    if (handmade) {
        const QualityWord quality = lf_QualityFactor(record.stands);
        record.Qf_real = gf_realQuality(quality);
        record.Qf_soft = gf_softQuality(quality);
    }
    const fs::path folder = lf_learnedFolderFor(record.publisher);
    if (folder.empty() || !gf_isPlainName(record.ICAO) || record.ICAO.empty())
        return;
    // The file the load read, so that the next load reads what is saved.
    const fs::path path = g_apfSummary.learnedFile.empty() ? folder / gf_airportXmlName(record.ICAO)
                                                           : win32::pathFromText(g_apfSummary.learnedFile);
    fs::create_directories(path.parent_path());
    if (!gf_saveAirportFile(record, path, true)) {
        gf_reportWriteFailure(
            fmt::format("{} saving \"{}\" did not succeed", lf_localClockText(), path.string()));
        return;
    }
    const std::string result =
        fmt::format("{}{} \"{}\" saved with {} update{} {}", lf_localClockText(), handmade ? " handmade" : "",
                    path.string(), g_standUpdates, gf_pluralS(g_standUpdates),
                    g_parkingChanged.load() ? "and one or more parameter changes" : "");
    // Logged here, not by the message line, which neither shows nor logs
    // information while an error is up: the log must tell what became of
    // the learned file in any case.
    gf_log(result);
    gf_showMessage(result, false);
}

void gf_leaveParkAirport() {
    if (g_parkAirportLoaded.load() && (g_parkingChanged.load() || g_standUpdates >= 1)) {
        gf_saveLearnedUpdates();
        g_standUpdates = 0;
    }
    g_parkAirportLoaded.store(false);
    g_apfHandmade.store(false);
    g_rtTrafficWeek.store(0);
    gf_enableControl(g_flushStaticButton, false);
    gf_enableControl(parking_percentage, false);

    gf_setParkAirportPlace(ParkAirportPlace{});
    g_parkAirportElevation.store(0.0);
    g_rtTrafficClient.parkElevationValid.store(false);
    g_rtTrafficClient.parkElevation.store(0.0);
    g_reservedStand.clear();
    lf_clearWindowAirport();

    g_parkingRemovals.clear();
    g_staticParkingPlan.clear();
    gf_clearStands();
    gf_invalidateBand(StatusBand::parking);
}

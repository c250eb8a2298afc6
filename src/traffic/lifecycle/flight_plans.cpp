// The AI flight-plan files and their hand-over to the simulator.
#include "traffic/lifecycle/flight_plans.h"

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/write_failure.h"
#include "sim_link/sim_link.h"

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <vector>

std::filesystem::path g_planFolder;

namespace {

namespace fs = std::filesystem;

// Codes come from the traffic service: markup in them must not reach the
// simulator's XML reader as markup.
std::string lf_xmlText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Airliners fly IFR, light, fast and rotary aircraft VFR.
const char* lf_flightRule(std::uint32_t category) {
    return category == CATEGORY_BUZJET || category == CATEGORY_LARGE || category == CATEGORY_HEAVY ? "IFR"
                                                                                                   : "VFR";
}

} // namespace

bool gf_createFlightPlanFolder() {
    g_planFolder = g_dataFolder / "orig_dest";
    if (!fs::exists(g_dataFolder))
        fs::create_directories(g_dataFolder);
    if (!fs::exists(g_planFolder))
        fs::create_directory(g_planFolder);
    return fs::exists(g_planFolder);
}

bool gf_removeFlightPlanFolder() {
    // Never set (no traffic run yet): there is nothing of ours to remove.
    if (g_planFolder.empty())
        return true;
    try {
        if (fs::exists(g_planFolder))
            fs::remove_all(g_planFolder);
    } catch (const std::exception& error) {
        gf_logLine(fmt::format("gf_removeFlightPlanFolder: {}", error.what()));
    }
    std::error_code ignored;
    return !fs::exists(g_planFolder, ignored);
}

fs::path gf_planFileName(std::uint32_t objectId) {
    return fmt::format("{}.pln", objectId);
}

bool lf_writePln(const fs::path& path, const AiAircraft& aircraft) {
    const std::vector<std::string> lines{
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<SimBase.Document Type="AceXML" version="4,3">)",
        "<FlightPlan.FlightPlan>",
        fmt::format("<FPType>{}</FPType>", lf_flightRule(aircraft.category)),
        fmt::format("<DepartureID>{}</DepartureID>", lf_xmlText(aircraft.origin)),
        fmt::format("<DestinationID>{}</DestinationID>", lf_xmlText(aircraft.destination)),
        "</FlightPlan.FlightPlan>",
        "</SimBase.Document>",
    };
    return gf_writeLines(lines, path);
}

void lf_sendFlightPlan(LiveAircraft& aircraft) {
    if (aircraft.origin.empty() || aircraft.destination.empty())
        return;
    // Without the folder of this run the plan would land in the working
    // folder: it counts as not written.
    fs::path path = g_planFolder / gf_planFileName(aircraft.objectId);
    const bool writeFailed = !g_planFolder.empty() && !lf_writePln(path, aircraft);
    if (g_planFolder.empty() || writeFailed)
        path.clear();
    bool sent = false;
    if (!path.empty()) {
        if (!MSFS_2020.get()) {
            // The 2024 simulator is not handed plans; the file is enough.
            sent = true;
        } else {
            const std::lock_guard lock(g_simConnectMutex);
            sent = SUCCEEDED(SimConnect_AISetAircraftFlightPlan(g_simConnect, aircraft.objectId,
                                                                path.string().c_str(), REQ_FLIGHT_PLAN));
        }
    }
    const std::string failed = gf_aircraftShortText(aircraft) + " creating a flight plan failed !";
    if (writeFailed)
        gf_reportWriteFailure(failed);
    else if (!sent)
        gf_showMessage(failed, true);
    aircraft.flightPlanWritten = sent;
}

void gf_removeFlightPlanFile(std::uint32_t objectId) {
    if (g_planFolder.empty())
        return;
    const fs::path path = g_planFolder / gf_planFileName(objectId);
    if (fs::exists(path))
        fs::remove(path);
}

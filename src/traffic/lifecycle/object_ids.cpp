/*
 * Ties callsigns to simulator object ids. A lookup stores the match in g_selectedObjectId, and
 * gf_dropSelectedObject clears it again once that object goes. The list file is built from the
 * same aircraft records but leaves the selection alone.
 */
#include "traffic/lifecycle/object_ids.h"

#include "core/file_utils.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/write_failure.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

void gf_lookUpObjectId() {
    const std::string wanted = CALLSIGN_2_OBJECTID.get();
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        // An aircraft still queued or being removed is passed over, so the id shown belongs to one
        // in state AI_IN_SIM.
        if (aircraft.state == AI_IN_SIM && aircraft.callsign == wanted) {
            g_selectedObjectId = aircraft.objectId;
            gf_setStatusText(&StatusWindowState::selectedObjectText, fmt::format("= {}", aircraft.objectId),
                             StatusBand::parameters);
            return;
        }
    }
    gf_setStatusText(&StatusWindowState::selectedObjectText, "", StatusBand::parameters);
    gf_showMessage(fmt::format("callsign \"{}\" is unknown", wanted), true);
}

void lf_callsignLine(std::vector<std::string>& lines, const LiveAircraft& aircraft) {
    if (aircraft.state != AI_IN_SIM)
        return;
    const std::string parked =
        aircraft.phase == PHASE_PARKED ? fmt::format("Parked at {}", gf_standText(aircraft.standId)) : "";
    lines.push_back(fmt::format("{} {:9} {} {}: {} {}", aircraft.onGround ? "Gnd" : "Air", aircraft.callsign,
                                aircraft.airline, aircraft.type, aircraft.objectId, parked));
}

void gf_writeCallsign2ObjectId() {
    std::vector<std::string> lines;
    for (const LiveAircraft& aircraft : g_liveAircraft)
        lf_callsignLine(lines, aircraft);
    // Lines begin with Air or Gnd and then the callsign, so plain text order puts airborne
    // aircraft first, each group by callsign.
    std::stable_sort(lines.begin(), lines.end());
    // The next period tries again; the user is told each time.
    if (!gf_writeLines(lines, g_callsignListFile))
        gf_reportWriteFailure(fmt::format("could not write {}", g_callsignListFile));
}

void gf_dropSelectedObject(std::uint32_t objectId, const std::string& newCallsign) {
    // 0 stands for no selection; without this test an aircraft whose id is 0 would match a cleared
    // selection and overwrite the typed callsign.
    if (objectId == 0 || objectId != g_selectedObjectId)
        return;
    g_selectedObjectId = 0;
    gf_setStatusText(&StatusWindowState::selectedObjectText, "", StatusBand::parameters);
    if (newCallsign.empty() && CALLSIGN_2_OBJECTID.empty())
        return;
    CALLSIGN_2_OBJECTID.store(newCallsign);
    gf_showStringParameter(CALLSIGN_2_OBJECTID);
}

/*
 * Spreads one shift in minutes over the settings, the on flag and the two clients, so that they
 * agree on the same capped value. The cap is applied before the split and before the offsets are
 * written, and the removal request comes last, when the new time is in place.
 */
#include "shell/time_shift.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text_utils.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>

namespace {

void lf_storeShown(TextBoxIntParameter& setting, std::int32_t value) {
    setting.setClamped(value);
    gf_saveIntParameter(setting);
    gf_showIntParameter(setting);
}

} // namespace

// 1590 minutes give 1 day, (1590 - 1440) / 60 = 2 hours and 1590 - 26 * 60 = 30 minutes. The days
// must be stored first, since the hours are worked out from the stored, clamped days.
void lf_splitTimeShift(std::int32_t minutes) {
    lf_storeShown(TIME_SHIFT_DAYS, minutes / 1440);
    lf_storeShown(TIME_SHIFT_HOURS, (minutes - TIME_SHIFT_DAYS.get() * 1440) / 60);
    lf_storeShown(TIME_SHIFT_MINS, minutes - (minutes / 60) * 60);
}

void gf_applyTimeShift(std::int32_t minutes, bool quiet) {
    g_timeShiftOn.store(minutes > 0);
    if (minutes > g_maxTimeShiftMinutes) {
        gf_logLine("Time shifting is limited to 4 weeks");
        minutes = g_maxTimeShiftMinutes;
    }
    lf_splitTimeShift(minutes);
    g_rtTrafficClient.toffset.store(minutes);
    g_rtWeatherClient.toffset.store(minutes);
    if (minutes != 0) {
        if (quiet)
            return;
        gf_showMessage(fmt::format("Time shifted {} minute{}", minutes, gf_pluralS(minutes)), true);
    } else {
        gf_showMessage("Time shift = 0", true);
        // The split has just written zeros into the boxes, so they can be emptied only after it.
        for (const TextBoxIntParameter* box : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
            gf_clearEdit(box->controlId);
        if (quiet)
            return;
    }
    // The aircraft in the simulator belong to the old time: the main loop
    // removes them (or cancels their creation) and renews the parking.
    gf_raiseRequest(g_timeShiftRemovalRequest);
}

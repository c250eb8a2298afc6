/*
 * Puts the parking settings stored in a learned file back into the program's settings and their
 * window controls. lf_applyLearnedSettings runs one step per setting, each looking up its
 * parameter in the document. A parameter that is absent leaves its setting as it was, except for
 * the live limit and the parking percentage, which get defaults. The lateral range has to be
 * applied before the automatic range, whose step may save or replace it.
 */
#include "airport_data/learned_settings.h"

#include "airport_data/airport_file.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/text_utils.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace {

void lf_logSetting(const std::string& key, const std::string& value) {
    gf_logIndented(fmt::format("{:24}: {}", key, value));
}

// A bool the file carries takes the file's value and ticks its check box.
bool lf_applyBool(const pugi::xml_document& document, CheckBoxParameter& setting) {
    const std::optional<bool> value = lf_readParameterBool(document, setting.name.c_str());
    // The result tells lf_applyAutoRange whether the file carried the setting; without it, that
    // step leaves the range alone.
    if (!value)
        return false;
    setting.store(*value);
    gf_showCheckBox(setting);
    lf_logSetting(setting.name, *value ? "true" : "false");
    return true;
}

void lf_applyMaxLive(const pugi::xml_document& document) {
    const std::optional<std::int32_t> value = lf_readParameterInt(document, MAX_LIVE.name.c_str());
    if (value) {
        MAX_LIVE.setClamped(*value);
        lf_logSetting(MAX_LIVE.name, std::to_string(*value));
    } else {
        MAX_LIVE.store(-1); // no limit
    }
    gf_showIntParameter(MAX_LIVE);
}

void lf_applyLateralRange(const pugi::xml_document& document) {
    const std::optional<std::int32_t> value = lf_readParameterInt(document, LATERAL_RANGE.name.c_str());
    if (!value)
        return;
    gf_setLateralRange(*value);
    lf_logSetting(LATERAL_RANGE.name, std::to_string(*value));
    gf_showIntParameter(LATERAL_RANGE);
    gf_enableControl(LATERAL_RANGE, true);
}

// The automatic range owns LATERAL_RANGE while it is on; switching it off
// puts back the range the user chose by hand.
void lf_applyAutoRange(const pugi::xml_document& document, const std::function<void()>& autoLateralRange) {
    if (!lf_applyBool(document, AUTO_RANGE))
        return;
    gf_enableControl(LATERAL_RANGE, false);
    if (AUTO_RANGE.get()) {
        // Saved before the callback below can overwrite it. lf_applyLateralRange has already run,
        // so a range carried by the file is what gets remembered here.
        g_manualLateralRange.store(LATERAL_RANGE.get());
        if (autoLateralRange)
            autoLateralRange();
    } else {
        gf_enableControl(LATERAL_RANGE, true);
        gf_setLateralRange(g_manualLateralRange.load());
        gf_clearMessage();
    }
    gf_showIntParameter(LATERAL_RANGE);
    // Evaluated last, after the callback has run; it is true only with the automatic range on and
    // g_rangeNm at exactly 10.0.
    g_autoRangeAtAirport.store(AUTO_RANGE.get() && g_rangeNm.load() == 10.0);
}

void lf_applyParkingPercentage(const pugi::xml_document& document) {
    const std::optional<std::int32_t> value = lf_readParameterInt(document, parking_percentage.name.c_str());
    if (value) {
        // Clamped like a typed value: the file may have been edited by hand.
        lf_logSetting(parking_percentage.name, std::to_string(parking_percentage.setClamped(*value)));
    } else {
        parking_percentage.store(30);
    }
    gf_showIntParameter(parking_percentage);
}

void lf_applyMaxFitSetting(const pugi::xml_document& document) {
    std::optional<std::int32_t> value = lf_readParameterInt(document, MAX_FIT.name.c_str());
    // MAX_FIT wins when a file has both names; with neither, the setting keeps its value.
    if (!value)
        value = lf_readParameterInt(document, "MAX_FIT_WEEK");
    if (value)
        lf_applyMaxFit(*value);
}

} // namespace

void lf_applyMaxFit(std::int32_t value) {
    // The hours are derived from the clamped value, so the order matters: 60 is stored as 47 and
    // gives 24.0 hours, while 5 gives 3.0.
    const std::int32_t clamped = MAX_FIT.setClamped(value);
    gf_deriveMaxFitHours();
    gf_showFloatParameter(MAX_FIT_FL);
    gf_logIndented(fmt::format("{:24}: {} (max number of half hours, is {} hrs decimal)", "MAX_FIT", clamped,
                               gf_formatOneDecimal(MAX_FIT_FL.get())));
}

void lf_applyLearnedSettings(const pugi::xml_document& document,
                             const std::function<void()>& autoLateralRange) {
    lf_applyBool(document, LEARN_SOFT);
    lf_applyMaxLive(document);
    lf_applyLateralRange(document);
    lf_applyAutoRange(document, autoLateralRange);
    lf_applyBool(document, PARK_FAKE);
    lf_applyBool(document, WEEK);
    lf_applyBool(document, PARK_SOFT);
    lf_applyParkingPercentage(document);
    lf_applyBool(document, INITIAL_LOAD_ONLY);
    lf_applyMaxFitSetting(document);
    lf_applyBool(document, RT_PARKTRAFFIC_ONLY);
}

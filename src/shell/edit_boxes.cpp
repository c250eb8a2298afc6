#include "shell/edit_boxes.h"
#include "airport_data/park_airport_load.h"
#include "core/encoding.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text_utils.h"
#include "platform/ui/ui.h"
#include "platform/win32/utf.h"
#include "shell/time_shift.h"
#include "traffic/live_limit.h"
#include "traffic/parking/park_airport.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace {

// The most UTF-16 units the boxes hand over: a number box reads into a
// buffer of 511, a text box into one of 2047 (one unit for the end mark).
constexpr std::size_t kNumberBoxUnits = 510;
constexpr std::size_t kTextBoxUnits = 2046;

// The box's text cut to maxUnits UTF-16 units (never inside a surrogate
// pair). False, with the fault logged, when the text does not convert.
bool lf_boxText(std::uint16_t controlId, std::size_t maxUnits, std::string& text) {
    try {
        std::u16string wide = gf_utf8ToUtf16(ui::text(controlId));
        if (wide.size() > maxUnits) {
            std::size_t cut = maxUnits;
            if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
                --cut;
            wide.resize(cut);
        }
        text = gf_utf16ToUtf8(wide);
        return true;
    } catch (const win32::Utf8ConversionException& e) {
        gf_logLine(e.what());
    } catch (const std::overflow_error& e) {
        gf_logLine(e.what());
    }
    return false;
}

// Settings whose box only changes the value in memory: the time shift that
// follows saves the three time-shift settings, and parking_percentage is
// never written to the file.
bool lf_savedByBox(const TextBoxIntParameter& setting) {
    return &setting != &parking_percentage && &setting != &TIME_SHIFT_DAYS && &setting != &TIME_SHIFT_HOURS &&
           &setting != &TIME_SHIFT_MINS;
}

// Parses the text and stores the number; true when the value changed.
bool lf_storeIntText(TextBoxIntParameter& setting, const std::string& text) {
    if (text.empty()) {
        if (&setting == &parking_percentage) {
            setting.store(0);
        } else {
            setting.setClamped(setting.defaultValue);
            gf_saveIntParameter(setting);
        }
        return true;
    }
    int number = 0;
    try {
        // Leading blanks and a sign are allowed; the number ends at the
        // first character that is not a digit ("12abc" is 12).
        number = std::stoi(text);
    } catch (const std::invalid_argument&) {
        gf_showMessage(fmt::format("invalid input: {}", text), true);
        return false;
    } catch (const std::out_of_range& e) {
        gf_logError(fmt::format("procesTbInt exception {}, h={} ", e.what(), text));
        return false;
    }
    if (number == setting.get()) {
        gf_showMessage(fmt::format("Same {} value {}, no changes made", setting.name, number), true);
        return false;
    }
    setting.setClamped(number);
    if (lf_savedByBox(setting))
        gf_saveIntParameter(setting);
    return true;
}

// Parses the hours and stores MAX_FIT_FL and MAX_FIT; true when changed.
bool lf_storeMaxFitText(TextBoxFloatParameter& setting, const std::string& text) {
    if (text.empty()) {
        setting.setClamped(setting.defaultValue);
        gf_setIntParameter(MAX_FIT, MAX_FIT.defaultValue);
        return true;
    }
    float hours = 0.0f;
    try {
        hours = std::stof(text);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("procesTbFloat exception {}, h={} ", e.what(), text));
        return false;
    }
    // "nan" and "inf" parse too, but are no number of hours.
    if (!std::isfinite(hours)) {
        gf_logLine(fmt::format("procesTbFloat exception {}, h={} ", "not a finite number", text));
        return false;
    }
    if (hours == setting.get()) {
        gf_showMessage(
            fmt::format("Same {} value {}, no changes made", setting.name, gf_formatOneDecimal(hours)), true);
        return false;
    }
    gf_setIntParameter(MAX_FIT, gf_maxFitForHours(hours));
    gf_deriveMaxFitHours();
    return true;
}

void lf_setParkingChanged() {
    g_parkingChanged.store(true);
}

// The follow-up of an integer setting whose value changed.
void lf_intFollowUp(TextBoxIntParameter& setting, std::int32_t previous) {
    if (&setting == &CUSTOM_MAX_PARK || &setting == &parking_percentage) {
        gf_announceParkingChange();
    } else if (&setting == &LATERAL_RANGE) {
        lf_setParkingChanged();
        gf_setLateralRange(LATERAL_RANGE.get());
    } else if (&setting == &MAX_LIVE) {
        if (g_parkAirportLoaded.load())
            lf_setParkingChanged();
        else
            g_savedMaxLive.store(MAX_LIVE.get());
        gf_raiseRequest(g_trimLiveRequest);
    } else if (&setting == &MATCHING_DEPTH) {
        // A deeper search may now find liveries for the keys that found none.
        if (MATCHING_DEPTH.get() > previous)
            gf_raiseRequest(g_clearMatchCache);
    } else if (&setting == &TIME_SHIFT_DAYS || &setting == &TIME_SHIFT_HOURS ||
               &setting == &TIME_SHIFT_MINS) {
        gf_applyTimeShift((TIME_SHIFT_HOURS.get() + TIME_SHIFT_DAYS.get() * 24) * 60 + TIME_SHIFT_MINS.get(),
                          false);
    }
}

} // namespace

std::string gf_editTextUtf8(std::uint16_t controlId) {
    std::string text;
    return lf_boxText(controlId, kTextBoxUnits, text) ? text : std::string();
}

bool procesTbInt(TextBoxIntParameter& setting) {
    std::string text;
    bool changed = false;
    if (lf_boxText(setting.controlId, kNumberBoxUnits, text))
        changed = lf_storeIntText(setting, text);
    if (changed)
        gf_showMessage(fmt::format("The new {} is {}", setting.name, setting.get()), false);
    gf_showIntParameter(setting);
    return changed;
}

bool procesTbFloat(TextBoxFloatParameter& setting) {
    std::string text;
    bool changed = false;
    if (lf_boxText(setting.controlId, kNumberBoxUnits, text))
        changed = lf_storeMaxFitText(setting, text);
    if (changed)
        gf_showMessage(fmt::format("The new {} is {:.1f}", setting.name, setting.get()), false);
    gf_showFloatParameter(setting);
    return changed;
}

void lf_intEditProc(TextBoxIntParameter& setting) {
    gf_clearMessage();
    const std::int32_t previous = setting.get();
    if (procesTbInt(setting))
        lf_intFollowUp(setting, previous);
}

void lf_maxFitEditProc() {
    gf_clearMessage();
    // The fit belongs to the park airport's parking: without one loaded the
    // typed text waits in the box.
    if (!g_parkAirportLoaded.load())
        return;
    if (procesTbFloat(MAX_FIT_FL))
        gf_announceParkingChange();
}

void lf_stringEditProc(TextBoxStringParameter& setting) {
    gf_clearMessage();
    if (&setting == &BLOCK_CALLSIGN) {
        lf_blockCallsign();
    } else if (&setting == &DESTINATION) {
        lf_destinationEntered();
    } else if (&setting == &CALLSIGN_2_OBJECTID) {
        const std::string text = gf_editTextUtf8(setting.controlId);
        if (!text.empty()) {
            // Looked up in memory only; the next start begins without one.
            setting.store(gf_upperAscii(text));
            gf_showStringParameter(setting);
            gf_raiseRequest(g_callsignLookupRequest);
        } else if (!setting.empty()) {
            setting.store(std::string());
            gf_showStringParameter(setting);
        }
    } else if (&setting == &ALL_INSTALL_PATH) {
        lf_newSimPath(MSFS_2020.get() ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH,
                      gf_editTextUtf8(setting.controlId));
    }
}

void gf_announceParkingChange() {
    if (g_parkAirportLoaded.load())
        lf_setParkingChanged();
    if (INITIAL_LOAD_ONLY.get()) {
        gf_clearMessage();
        return;
    }
    // Seconds to the main loop's next 15-second step, when the renewal runs.
    const std::int32_t s = static_cast<std::int32_t>(g_seconds.load());
    const std::int32_t n = (s / 15 + 1) * 15 - s;
    gf_showMessage(fmt::format("{} will respond in {} second{} ...", g_shortName, n, gf_pluralS(n)), false);
    gf_raiseRequest(g_renewParkingRequest);
}

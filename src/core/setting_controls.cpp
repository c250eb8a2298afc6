/*
 * Creates the window's setting controls and keeps them in step with the stored settings. A toggle
 * reads the box, then flips box and setting and saves; a value set by code is stored and saved
 * first, then shown. Numbers and texts reach their edit boxes through lf_showText. Check boxes
 * start enabled, buttons and edit boxes disabled until gf_enableControl or another caller enables
 * them.
 */
#include "core/setting_controls.h"
#include "core/encoding.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/status_values.h"
#include "core/text_utils.h"
#include "platform/ui/ui.h"
#include "platform/win32/utf.h"

#include <fmt/format.h>

#include <initializer_list>

namespace {

// Writes a text into an edit box when it converts to UTF-16, as the Windows
// control needs; a text that does not is logged and the box keeps its text.
void lf_showText(const WindowControl& control, const std::string& text) {
    // The converted text is thrown away: the call only finds out whether conversion throws, before
    // the box is touched.
    try {
        gf_utf8ToUtf16(text);
    } catch (const win32::Utf8ConversionException& e) {
        gf_logLine(e.what());
        return;
    } catch (const std::overflow_error& e) {
        gf_logLine(e.what());
        return;
    }
    ui::setText(control.controlId, text);
    gf_invalidateBand(StatusBand::parameters);
}

} // namespace

void gf_createCheckBox(CheckBoxParameter& setting, int x) {
    // With x 10 and row 100 the box spans 10,102 to 22,114, a 12-unit square set 2 below the row's
    // top.
    setting.window = ui::createCheckBox(setting.controlId, {x, setting.row + 2, x + 12, setting.row + 14});
    ui::setChecked(setting.controlId, setting.get());
    ui::enable(setting.controlId, true);
}

void gf_createButton(ButtonParameter& button, int x, int width) {
    button.window =
        ui::createPushButton(button.controlId, {x, button.row, x + width, button.row + 20}, button.name);
    ui::enable(button.controlId, false);
}

void gf_createEdit(WindowControl& control, int x, int width, std::function<void()> onEnter) {
    control.window =
        ui::createEdit(control.controlId, {x, control.row, x + width, control.row + 16}, std::move(onEnter));
    ui::enable(control.controlId, false);
}

// False means the id belongs to another control and nothing was changed, so a caller can go on to
// the next setting.
bool gf_toggleBoolParameter(std::uint16_t id, CheckBoxParameter& setting) {
    if (id != setting.controlId)
        return false;
    // The box shows what the user saw; without a box the value stands in.
    const bool wasTicked = ui::hasControl(id) ? ui::isChecked(id) : setting.get();
    ui::setChecked(id, !wasTicked);
    // The new value must be stored before the save, which is handed only the setting.
    setting.store(!wasTicked);
    gf_saveBoolParameter(setting);
    return true;
}

void gf_setBoolParameter(CheckBoxParameter& setting, bool value) {
    setting.store(value);
    gf_saveBoolParameter(setting);
    gf_showCheckBox(setting);
}

void gf_showCheckBox(const CheckBoxParameter& setting) {
    ui::setChecked(setting.controlId, setting.get());
}

void gf_showIntParameter(const TextBoxIntParameter& setting) {
    lf_showText(setting, fmt::format("{}", setting.get()));
}

void gf_showFloatParameter(const TextBoxFloatParameter& setting) {
    lf_showText(setting, gf_formatOneDecimal(setting.get()));
}

void gf_showStringParameter(const TextBoxStringParameter& setting) {
    lf_showText(setting, setting.get());
}

void gf_clearEdit(std::uint16_t id) {
    ui::setText(id, std::string());
}

void gf_enableControl(const WindowControl& control, bool enabled) {
    ui::enable(control.controlId, enabled);
}

void gf_parkTrafficOnlyControls() {
    const bool enabled = !RT_PARKTRAFFIC_ONLY.get();
    for (const WindowControl* control : std::initializer_list<const WindowControl*>{
             &parking_percentage, &MAX_FIT_FL, &INITIAL_LOAD_ONLY, &PARK_SOFT, &PARK_FAKE, &WEEK})
        gf_enableControl(*control, enabled);
    // Only the boxes are emptied; the settings keep their values, so enabling the controls again
    // brings the same numbers back.
    if (enabled) {
        gf_showIntParameter(parking_percentage);
        gf_showFloatParameter(MAX_FIT_FL);
    } else {
        gf_clearEdit(parking_percentage.controlId);
        gf_clearEdit(MAX_FIT_FL.controlId);
    }
    // gf_clearEdit does not invalidate the band as lf_showText does, so the disabling branch
    // depends on this call.
    gf_invalidateBand(StatusBand::parameters);
}

// The controls that show settings in the status window: check boxes, push
// buttons and edit boxes made from the setting objects, the toggle of a
// check box by a click, and writing a value into a control.
//
// Threads: creation and clicks run on the GUI thread. The show operations
// and gf_setBoolParameter are also called from the start-up thread, the main
// loop and the edit handling; the window layer takes them from any thread
// without waiting for the GUI thread. Callers never hold the settings-file
// mutex while calling them (the file operations release it first).
#pragma once

#include "core/parameter.h"

#include <cstdint>
#include <functional>

// Creation, on the GUI thread, at the setting's row. A check box (12 x 12 at
// (x, row + 2)) is ticked by the value and enabled; a push button (width x 20)
// shows its name and starts disabled; an edit box (width x 16) starts
// disabled and empty and runs onEnter when Enter is pressed in it.
void gf_createCheckBox(CheckBoxParameter& setting, int x);
void gf_createButton(ButtonParameter& button, int x, int width);
void gf_createEdit(WindowControl& control, int x, int width, std::function<void()> onEnter);

// A click notification: when id is the setting's, flips the check box,
// stores and saves the new state and answers true; otherwise changes nothing
// and answers false.
bool gf_toggleBoolParameter(std::uint16_t id, CheckBoxParameter& setting);
// Stores and saves the value, then ticks or unticks the check box.
void gf_setBoolParameter(CheckBoxParameter& setting, bool value);
// Ticks or unticks the check box by the setting's value.
void gf_showCheckBox(const CheckBoxParameter& setting);

// Write the value into the edit box and invalidate the parameter panel. The
// float is written with one decimal, none when whole.
void gf_showIntParameter(const TextBoxIntParameter& setting);
void gf_showFloatParameter(const TextBoxFloatParameter& setting);
void gf_showStringParameter(const TextBoxStringParameter& setting);
// Empties the edit box with that id; the panel is not invalidated.
void gf_clearEdit(std::uint16_t id);
// Enables or disables the setting's control.
void gf_enableControl(const WindowControl& control, bool enabled);

// RT_PARKTRAFFIC_ONLY on disables the static-parking controls and empties
// their two edit boxes; off enables them and shows their values.
// The window at start-up and the traffic manager (a parked-traffic-only
// park airport) call it.
void gf_parkTrafficOnlyControls();

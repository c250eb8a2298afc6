// The status window's painter and its colours.
//
// The painter draws the whole client area from the shared values in
// g_statusWindow (core/status_values.h) on the GUI thread; no other thread
// draws.
#pragma once

#include "core/status_values.h"
#include "platform/ui/ui.h"

#include <string>

// The window's colours (the brushes and pens of the painter).
namespace colours {
inline constexpr ui::Colour red = ui::rgb(255, 0, 0);
inline constexpr ui::Colour lightBlue = ui::rgb(153, 204, 255);
inline constexpr ui::Colour black = ui::rgb(0, 0, 0);
inline constexpr ui::Colour green = ui::rgb(50, 205, 50);
inline constexpr ui::Colour yellow = ui::rgb(255, 255, 0);
inline constexpr ui::Colour white = ui::rgb(255, 255, 255);
inline constexpr ui::Colour grey = ui::rgb(160, 160, 160); // a label whose control is not in use
} // namespace colours

// Paints the whole client area; the window's paint handler.
void gf_paintStatusWindow(ui::Painter& painter);
// Draws text black when enabled, grey otherwise. Painter only.
void gf_drawTextEnabled(int x, int y, const std::string& text, bool enabled);

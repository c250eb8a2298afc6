// What the headless back end offers to tests: the record of what the paint
// handler drew, the rectangles that were invalidated, and the user's side of
// the window (clicks, typing, the close button).
//
// The user actions run the window's handlers on the calling thread, so call
// them from the thread that created the window. The records work with either
// back end; the user actions only with the headless one.
#pragma once

#include "platform/ui/ui.h"

#include <string>
#include <vector>

namespace ui::headless {

struct PaintOp {
    enum class Kind { fillRect, line, polyline, text };
    Kind kind = Kind::fillRect;
    Rect rect;                 // fillRect
    std::vector<Point> points; // line (two points) and polyline
    std::string text;          // text, UTF-8
    Colour colour = 0;
};

// Runs the paint handler now with a recording painter and answers what it
// drew, in order.
std::vector<PaintOp> paint();
// What the last paint of the message loop (or of processPending) drew.
std::vector<PaintOp> lastPaint();
// The rectangles invalidated since the last call, in order (every call of
// invalidate is kept, also repeats; only the newest thousand or so are kept
// between calls).
std::vector<Rect> takeInvalidated();

// The user clicks the control: the command handler runs with its id, unless
// the control is disabled or missing. Answers whether it ran.
bool click(std::uint16_t id);
// The user replaces the text of an edit box and presses Enter. Answers
// whether the box's Enter handler ran (it does not in a disabled box).
bool typeEnter(std::uint16_t id, const std::string& utf8);
// The user presses the window's close button.
void pressClose();

// Helpers over a recorded paint.
// The text ops whose text equals the given one.
std::vector<PaintOp> textsEqual(const std::vector<PaintOp>& ops, std::string_view text);
// The colour that the last fill covering the point gave it; nullopt-like
// answer 0xFFFFFFFF when no fill covers it.
Colour fillColourAt(const std::vector<PaintOp>& ops, int x, int y);

} // namespace ui::headless

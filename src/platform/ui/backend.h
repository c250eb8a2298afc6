// Inside the window layer: the model that both back ends share and the
// interface each back end implements. Not for use outside platform/ui.
//
// The model (controls, position, topmost) is the truth; a back end with real
// widgets follows it on the GUI thread. The GUI thread waits for its events
// in the back end's wait(), which also returns when another thread (or the
// system's close request) wakes it (wake.h).
#pragma once

#include "platform/ui/ui.h"

#include <memory>
#include <vector>

namespace ui::detail {

enum class ControlKind { checkBox, pushButton, edit };

struct ControlRecord {
    ControlKind kind = ControlKind::checkBox;
    std::uint16_t id = 0;
    Rect rect;
    std::string caption;
    bool enabled = true;
    bool checked = false;
    std::string text;
    std::function<void()> onEnter;
};

class BackendImpl {
public:
    virtual ~BackendImpl() = default;
    virtual Backend kind() const = 0;
    // Creates and shows the window. wakeFd is the read end of the wake pipe,
    // to be watched by wait(); -1 on Windows, where the wake-up is posted.
    virtual bool create(const WindowSpec& shape, int wakeFd) = 0;
    virtual void destroy() = 0;
    // Makes the widget of a new control (a copy of its record).
    virtual void addControl(const ControlRecord& control) = 0;
    // Brings the control's widget in line with the record.
    virtual void syncControl(const ControlRecord& control) = 0;
    // Repaints (at least) the rectangle soon; called on the GUI thread.
    virtual void invalidate(const Rect& rect) = 0;
    virtual void applyTopmost(bool topmost) = 0;
    virtual void applyPosition(Point position) = 0;
    // Blocks until the GUI thread is woken or the toolkit had events, and
    // handles the toolkit's events (which may call back into the layer).
    virtual void wait() = 0;
    // Paints pending invalidations now (the headless back end records).
    virtual void flushPaint() = 0;
};

std::unique_ptr<BackendImpl> makeHeadlessBackend();
// The platform's back end with a real window: FLTK on Linux, Win32 on
// Windows (each defined by its own file). Null when no window can be made
// (no display).
std::unique_ptr<BackendImpl> makeWindowedBackend();
// Which of the two that is.
Backend windowedBackend();

// Calls back from the back ends into the layer, on the GUI thread.
void runPaint(Painter& painter);
void runCommand(std::uint16_t id);
void runClose();
// The user typed into an edit box: the record's text follows.
void userTextChanged(std::uint16_t id, const std::string& utf8);
// The user pressed Enter in an edit box (its text already stored).
void runEnter(std::uint16_t id);
// The window was moved by the user or the window manager.
void windowMoved(Point position);
// The model's state of a control, copied; false when it does not exist.
bool controlState(std::uint16_t id, ControlRecord& out);
// The invalidated rectangles recorded since the last call (for tests).
std::vector<Rect> takeInvalidatedRects();

} // namespace ui::detail

// The window layer: the program's one main window, its controls and painting.
//
// A small interface of our own, shaped by what the status window needs: a
// main window of fixed client size with handlers for create, paint, command
// (a control id), close and the program's posted application messages;
// controls addressed by id (a check box whose state the program sets, a push
// button, an edit box with its own Enter handler); painting with filled
// rectangles, lines and UTF-8 text in a colour at a top-left point.
//
// The back ends share one model of the window: the platform's own window
// (FLTK on Linux, Win32 on Windows) when one can be opened, and a headless
// one (tests, machines without a display) that keeps the same control state
// and records what the paint handler draws.
//
// Threads: the thread that creates the window is the GUI thread; it runs the
// message loop and every handler. Everything marked "any thread" stores into
// the model under the layer's own mutex and, where the toolkit must follow,
// queues the change for the GUI thread; it never waits for the GUI thread,
// so a caller may hold its own locks (though it should not need to). No
// handler is ever called with the layer's mutex held.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

// A colour as the Windows COLORREF packs it: 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Client pixels; right and bottom are exclusive, as in Win32.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// The first application message number; the program's own messages are
// WM_APP + 1 and WM_APP + 2.
inline constexpr std::uint32_t WM_APP = 0x8000;

// What the paint handler draws with. Valid only during the paint handler.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const Rect& rect, Colour colour) = 0;
    // A one-pixel line from one point to the other.
    virtual void line(Point from, Point to, Colour colour) = 0;
    virtual void polyline(std::span<const Point> points, Colour colour) = 0;
    // UTF-8 text with its top-left corner at the point, transparent
    // background. The back end converts to its own baseline.
    virtual void text(Point topLeft, std::string_view utf8, Colour colour) = 0;
};

// The handlers of the main window, each run on the GUI thread.
struct WindowHandlers {
    std::function<void()> create;                          // after the window exists; create controls here
    std::function<void(Painter&)> paint;                   // draw the whole client area
    std::function<void(std::uint16_t id)> command;         // a check box or push button was clicked
    std::function<void()> close;                           // the close button, SIGINT or SIGTERM
    std::function<void(std::uint32_t message)> appMessage; // a message posted with postMessage
};

struct WindowSpec {
    std::string title;
    Point position;      // outer top-left corner, screen pixels
    int clientWidth = 0; // fixed; the window cannot be resized
    int clientHeight = 0;
    Colour background = 0; // shown until the first paint
};

enum class Backend { automatic, fltk, win32, headless };

using ControlHandle = void*;

// ---- GUI thread ----

// Creates and shows the main window and runs the create handler. automatic
// picks the platform's window (FLTK on Linux, Win32 on Windows) when one can
// be opened and ORVL_UI is not "headless". False when the window could not
// be created (or one exists already); fltk and win32 only on their own
// platform.
bool createMainWindow(const WindowSpec& shape, WindowHandlers handlers, Backend backend = Backend::automatic);
// Runs the message loop until postQuit; answers the quit code.
int runMessageLoop();
// Handles what is queued now, without waiting. Tests use it to act as the
// GUI thread; answers whether a quit was requested.
bool processPending();
// Closes the window and forgets its controls; the layer can be used again.
void destroyMainWindow();
bool hasMainWindow();
Backend activeBackend();
bool isGuiThread();

// Controls; each answers a non-null handle, or null when the id is taken or
// there is no window. A check box's click only calls the command handler:
// the program sets its state. New check boxes are enabled and unticked,
// new push buttons and edit boxes enabled; callers disable what they want.
ControlHandle createCheckBox(std::uint16_t id, const Rect& rect);
ControlHandle createPushButton(std::uint16_t id, const Rect& rect, const std::string& caption);
// onEnter runs on the GUI thread when Enter is pressed in the box; the box
// then holds what was typed (read it with text()).
ControlHandle createEdit(std::uint16_t id, const Rect& rect, std::function<void()> onEnter);

// ---- any thread ----

void postMessage(std::uint32_t message);
void postQuit(int code);
// Asks for the close handler to run, as the close button does.
void requestClose();
// Asks for a repaint of the rectangle (the paint handler draws everything;
// the back end may clip to what was invalidated).
void invalidate(const Rect& rect);

// Operations on a control that does not exist do nothing; the getters then
// answer false or the empty text.
bool hasControl(std::uint16_t id);
void enable(std::uint16_t id, bool enabled);
bool isEnabled(std::uint16_t id);
void setChecked(std::uint16_t id, bool checked);
bool isChecked(std::uint16_t id);
void setText(std::uint16_t id, const std::string& utf8);
std::string text(std::uint16_t id);

void setTopmost(bool topmost);
bool isTopmost();
// Outer top-left corner of the window on the screen.
Point windowPosition();
void moveWindow(Point position);

// SIGINT and SIGTERM become a close request, so the program leaves through
// its own exit sequence; on Windows, so do the console's Ctrl+C, Ctrl+Break
// and close button, where the program has a console. Call once, from the GUI
// thread.
void installSignalHandlers();

} // namespace ui

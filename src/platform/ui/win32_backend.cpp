// The Win32 back end: the main window is a window of its own class with
// caption and system menu only, so that its size cannot change; its window
// procedure runs the paint handler with GDI inside WM_PAINT, hands clicks of
// the "button" controls to the command handler and turns the close button
// into a close request. Edit boxes are "Edit" controls whose window
// procedure is replaced, so that Enter reaches the box's own handler instead
// of the control (which would only beep). Every Win32 call on the window
// happens on the GUI thread; other threads reach it through the layer's
// queue and a posted wake message (wake_windows.cpp).
//
// Text is UTF-8 in the layer and UTF-16 at every Win32 call.

// The layer's headers first: windows.h defines WM_APP as a macro, which
// would rewrite the layer's constant of that name.
#include "platform/ui/backend.h"
#include "platform/ui/wake.h"
#include "platform/win32/utf.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ui {
namespace {

// The edit boxes and check boxes stand on the parameter panel's light blue.
constexpr COLORREF kControlColour = RGB(153, 204, 255);
// The program's icon, where the program carries one.
constexpr WORD kIconResource = 100;
// The program's own messages (WM_APP and up) posted to the window directly.
constexpr UINT kLastAppMessage = 0xBFFF;
// The main window has no sizing border and no minimise or maximise box.
constexpr DWORD kMainWindowStyle = WS_CAPTION | WS_SYSMENU;
constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | BS_CHECKBOX;
constexpr DWORD kPushButtonStyle = WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;

// Nullopt when the text is not valid UTF-8 (the program checks its texts
// before it hands them over, so this is a fault of the caller).
std::optional<std::wstring> lf_toWide(std::string_view utf8) {
    std::u16string utf16;
    if (win32::MultiByteToWideChar(utf8, utf16) != 0)
        return std::nullopt;
    return std::wstring(utf16.begin(), utf16.end());
}

// A typed text that is not valid UTF-16 (a lone surrogate) reads as empty.
std::string lf_toUtf8(const std::wstring& utf16) {
    std::string utf8;
    if (win32::WideCharToMultiByte(std::u16string(utf16.begin(), utf16.end()), utf8) != 0)
        return {};
    return utf8;
}

std::wstring lf_windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// One font for the painted texts and the controls: the system's font for
// dialogs, whose 13-pixel line fits the 16-pixel edit boxes and whose texts
// end before the next control at the panel's fixed places. (A device
// context's default font, the bold system font, is 16 pixels high, which an
// edit box cuts at the bottom, and its labels run into the controls beside
// them.)
HGDIOBJ lf_font() {
    return GetStockObject(DEFAULT_GUI_FONT);
}

COLORREF lf_colorref(Colour colour) {
    return RGB(redOf(colour), greenOf(colour), blueOf(colour));
}

// Solid brushes and one-pixel pens by colour, made on first use and kept
// until the window goes: the painter uses a handful of colours on every
// paint.
class GdiObjects {
public:
    GdiObjects() = default;
    GdiObjects(const GdiObjects&) = delete;
    GdiObjects& operator=(const GdiObjects&) = delete;
    ~GdiObjects() { clear(); }

    HBRUSH brush(Colour colour) {
        auto& brush = m_brushes[colour];
        if (!brush)
            brush = CreateSolidBrush(lf_colorref(colour));
        return brush;
    }
    HPEN pen(Colour colour) {
        auto& pen = m_pens[colour];
        if (!pen)
            pen = CreatePen(PS_SOLID, 1, lf_colorref(colour));
        return pen;
    }
    void clear() {
        for (auto& [colour, brush] : m_brushes)
            DeleteObject(brush);
        for (auto& [colour, pen] : m_pens)
            DeleteObject(pen);
        m_brushes.clear();
        m_pens.clear();
    }

private:
    std::map<Colour, HBRUSH> m_brushes;
    std::map<Colour, HPEN> m_pens;
};

class GdiPainter : public Painter {
public:
    GdiPainter(HDC dc, GdiObjects& objects) : m_dc(dc), m_objects(objects) {
        m_oldPen = SelectObject(m_dc, GetStockObject(BLACK_PEN));
        m_oldFont = SelectObject(m_dc, lf_font());
        SetBkMode(m_dc, TRANSPARENT);
        SetTextAlign(m_dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    }
    ~GdiPainter() override {
        SelectObject(m_dc, m_oldFont);
        SelectObject(m_dc, m_oldPen);
    }
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;

    void fillRect(const Rect& rect, Colour colour) override {
        const RECT area{rect.left, rect.top, rect.right, rect.bottom};
        FillRect(m_dc, &area, m_objects.brush(colour));
    }
    void line(Point from, Point to, Colour colour) override {
        SelectObject(m_dc, m_objects.pen(colour));
        MoveToEx(m_dc, from.x, from.y, nullptr);
        LineTo(m_dc, to.x, to.y);
    }
    void polyline(std::span<const Point> points, Colour colour) override {
        std::vector<POINT> corners;
        corners.reserve(points.size());
        for (const Point& p : points)
            corners.push_back({p.x, p.y});
        SelectObject(m_dc, m_objects.pen(colour));
        Polyline(m_dc, corners.data(), static_cast<int>(corners.size()));
    }
    void text(Point topLeft, std::string_view utf8, Colour colour) override {
        const auto wide = lf_toWide(utf8);
        if (!wide)
            return;
        SetTextColor(m_dc, lf_colorref(colour));
        TextOutW(m_dc, topLeft.x, topLeft.y, wide->data(), static_cast<int>(wide->size()));
    }

private:
    HDC m_dc;
    GdiObjects& m_objects;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldFont;
};

LRESULT CALLBACK lf_editProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

class Win32Backend : public detail::BackendImpl {
public:
    ~Win32Backend() override { destroy(); }

    Backend kind() const override { return Backend::win32; }

    bool create(const WindowSpec& shape, int) override {
        m_instance = GetModuleHandleW(nullptr);
        const auto title = lf_toWide(shape.title);
        // The class is named after the window, as the program's title is
        // its class name; a class needs a name.
        m_className = title && !title->empty() ? *title : L"MainWindow";
        m_clientWidth = shape.clientWidth;
        m_clientHeight = shape.clientHeight;
        m_background = CreateSolidBrush(lf_colorref(shape.background));

        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = lf_wndProc;
        windowClass.hInstance = m_instance;
        windowClass.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(kIconResource));
        windowClass.hIconSm = windowClass.hIcon;
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.hbrBackground = m_background;
        windowClass.lpszClassName = m_className.c_str();
        if (!RegisterClassExW(&windowClass)) {
            destroy();
            return false;
        }
        m_registered = true;

        // The layer's size is the client area's; the frame comes on top.
        RECT outer{0, 0, shape.clientWidth, shape.clientHeight};
        AdjustWindowRectEx(&outer, kMainWindowStyle, FALSE, 0);
        m_window = CreateWindowExW(0, m_className.c_str(), title ? title->c_str() : L"", kMainWindowStyle,
                                   shape.position.x, shape.position.y, outer.right - outer.left,
                                   outer.bottom - outer.top, nullptr, nullptr, m_instance, this);
        if (!m_window) {
            destroy();
            return false;
        }
        detail::setWakeWindow(m_window);
        // Painted by the message loop, once the create handler has made
        // the controls.
        ShowWindow(m_window, SW_SHOW);
        return true;
    }

    void destroy() override {
        detail::setWakeWindow(nullptr);
        // What the window procedure gets from here on goes to the default
        // procedure: the layer is letting go of the window.
        if (HWND window = std::exchange(m_window, nullptr))
            DestroyWindow(window);
        m_controls.clear();
        if (m_registered)
            UnregisterClassW(m_className.c_str(), m_instance);
        m_registered = false;
        if (m_background)
            DeleteObject(m_background);
        m_background = nullptr;
        m_objects.clear();
    }

    void addControl(const detail::ControlRecord& control) override {
        if (!m_window)
            return;
        // A control never reaches past the client area: a box cut by the
        // window's edge would hide the end of its text and its frame.
        const int right = std::min(control.rect.right, m_clientWidth);
        const int bottom = std::min(control.rect.bottom, m_clientHeight);
        const wchar_t* windowClass = control.kind == detail::ControlKind::edit ? L"Edit" : L"button";
        DWORD style = kEditStyle;
        if (control.kind == detail::ControlKind::checkBox)
            style = kCheckBoxStyle;
        else if (control.kind == detail::ControlKind::pushButton)
            style = kPushButtonStyle;
        else if (right < control.rect.right)
            // A box without it takes only what fits its width: one cut short
            // scrolls instead, so that it takes no less than the full box.
            style |= ES_AUTOHSCROLL;
        const auto caption = lf_toWide(control.caption);
        HWND widget =
            CreateWindowExW(0, windowClass, caption ? caption->c_str() : L"", style, control.rect.left,
                            control.rect.top, right - control.rect.left, bottom - control.rect.top, m_window,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)), m_instance, nullptr);
        if (!widget)
            return;
        SendMessageW(widget, WM_SETFONT, reinterpret_cast<WPARAM>(lf_font()), FALSE);
        if (control.kind == detail::ControlKind::edit) {
            // The box's own procedure, kept where the replacement finds it.
            const LONG_PTR own = GetWindowLongPtrW(widget, GWLP_WNDPROC);
            SetWindowLongPtrW(widget, GWLP_USERDATA, own);
            SetWindowLongPtrW(widget, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lf_editProc));
        }
        m_controls[control.id] = {widget, control.kind};
        syncControl(control);
    }

    void syncControl(const detail::ControlRecord& control) override {
        auto it = m_controls.find(control.id);
        if (it == m_controls.end())
            return;
        HWND widget = it->second.window;
        if ((IsWindowEnabled(widget) != FALSE) != control.enabled)
            EnableWindow(widget, control.enabled ? TRUE : FALSE);
        switch (control.kind) {
        case detail::ControlKind::checkBox:
            SendMessageW(widget, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case detail::ControlKind::pushButton:
            setText(widget, control.caption);
            break;
        case detail::ControlKind::edit:
            setText(widget, control.text);
            break;
        }
    }

    void invalidate(const Rect& rect) override {
        if (!m_window)
            return;
        const RECT area{rect.left, rect.top, rect.right, rect.bottom};
        InvalidateRect(m_window, &area, TRUE);
    }

    void applyTopmost(bool topmost) override {
        if (m_window)
            SetWindowPos(m_window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE);
    }

    void applyPosition(Point position) override {
        if (m_window)
            SetWindowPos(m_window, nullptr, position.x, position.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void wait() override {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT, which the layer never posts itself: someone else
            // asked the thread to end its loop.
            postQuit(got == 0 ? static_cast<int>(message.wParam) : -1);
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    void flushPaint() override {
        if (m_window)
            UpdateWindow(m_window);
    }

private:
    struct Control {
        HWND window = nullptr;
        detail::ControlKind kind = detail::ControlKind::checkBox;
    };

    // A text set by the program; the box's change notification that it
    // causes is not the user's typing.
    void setText(HWND widget, const std::string& utf8) {
        const auto wide = lf_toWide(utf8);
        if (!wide || *wide == lf_windowText(widget))
            return;
        m_settingText = true;
        SetWindowTextW(widget, wide->c_str());
        m_settingText = false;
    }

    void onCommand(WPARAM wParam, LPARAM lParam) {
        const auto id = static_cast<std::uint16_t>(LOWORD(wParam));
        auto it = m_controls.find(id);
        if (it == m_controls.end() || reinterpret_cast<HWND>(lParam) != it->second.window)
            return;
        if (it->second.kind == detail::ControlKind::edit) {
            if (HIWORD(wParam) == EN_CHANGE && !m_settingText)
                detail::userTextChanged(id, lf_toUtf8(lf_windowText(it->second.window)));
        } else if (HIWORD(wParam) == BN_CLICKED) {
            detail::runCommand(id);
        }
    }

    void onPaint() {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_window, &paint);
        if (dc) {
            GdiPainter painter(dc, m_objects);
            detail::runPaint(painter);
        }
        EndPaint(m_window, &paint);
    }

    void onMoved() {
        RECT outer;
        if (GetWindowRect(m_window, &outer))
            detail::windowMoved({outer.left, outer.top});
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_CLOSE:
            // The program decides whether and when the window goes.
            detail::runClose();
            return 0;
        case WM_COMMAND:
            onCommand(wParam, lParam);
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            // Check boxes and disabled edit boxes ask with the latter.
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, kControlColour);
            SetDCBrushColor(dc, kControlColour);
            return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
        }
        case WM_MOVE:
            onMoved();
            return 0;
        case WM_ENTERSIZEMOVE:
            m_inMoveLoop = true;
            return 0;
        case WM_EXITSIZEMOVE:
            m_inMoveLoop = false;
            return 0;
        case detail::kWakeMessage:
            // While the user drags the window, Windows runs a loop of its
            // own and the layer's loop waits: run the queue from here, so
            // that the program's messages are not held up by the drag.
            if (m_inMoveLoop)
                processPending();
            return 0;
        default:
            break;
        }
        if (message >= WM_APP && message <= kLastAppMessage) {
            // Posted to the window by hand rather than through the layer:
            // queued behind what the layer holds.
            postMessage(message);
            return 0;
        }
        return DefWindowProcW(m_window, message, wParam, lParam);
    }

    static LRESULT CALLBACK lf_wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* creation = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Messages before WM_NCCREATE and during the window's destruction
        // need nothing of the layer.
        if (!self || self->m_window != window)
            return DefWindowProcW(window, message, wParam, lParam);
        return self->handle(message, wParam, lParam);
    }

    HINSTANCE m_instance = nullptr;
    std::wstring m_className;
    bool m_registered = false;
    HBRUSH m_background = nullptr;
    HWND m_window = nullptr;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    std::map<std::uint16_t, Control> m_controls;
    GdiObjects m_objects;
    bool m_settingText = false;
    bool m_inMoveLoop = false;
};

LRESULT CALLBACK lf_editProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_USERDATA));
    if (message == WM_CHAR && wParam == VK_RETURN) {
        const auto id = static_cast<std::uint16_t>(GetDlgCtrlID(box));
        detail::userTextChanged(id, lf_toUtf8(lf_windowText(box)));
        detail::runEnter(id);
        return 0;
    }
    return CallWindowProcW(own, box, message, wParam, lParam);
}

} // namespace

Backend detail::windowedBackend() {
    return Backend::win32;
}

std::unique_ptr<detail::BackendImpl> detail::makeWindowedBackend() {
    // Without a display (Wine without an X server) no window can be made,
    // and CreateWindowExW fails without a word: try one first.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!probe)
        return nullptr;
    DestroyWindow(probe);
    return std::make_unique<Win32Backend>();
}

} // namespace ui

// The FLTK back end: a double-buffered window whose draw() runs the paint
// handler, with FLTK widgets for the controls. Used when a display can be
// opened. Every FLTK call happens on the GUI thread; other threads reach it
// through the layer's queue and the wake pipe, which FLTK watches.

#include "platform/ui/backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <map>

namespace ui {
namespace {

// The painter's font: a plain sans-serif whose line fits the 28-pixel rows.
constexpr Fl_Font kFont = FL_HELVETICA;
constexpr int kFontSize = 13;
constexpr int kEditFontSize = 12;
constexpr int kSmallestFontSize = 8;
// Edit boxes and check boxes stand on the parameter panel's light blue.
constexpr Colour kControlBackground = rgb(153, 204, 255);

Fl_Color lf_flColour(Colour colour) {
    return fl_rgb_color(static_cast<uchar>(redOf(colour)), static_cast<uchar>(greenOf(colour)),
                        static_cast<uchar>(blueOf(colour)));
}

class FltkPainter : public Painter {
public:
    void fillRect(const Rect& rect, Colour colour) override {
        fl_color(lf_flColour(colour));
        fl_rectf(rect.left, rect.top, rect.width(), rect.height());
    }
    void line(Point from, Point to, Colour colour) override {
        fl_color(lf_flColour(colour));
        fl_line(from.x, from.y, to.x, to.y);
    }
    void polyline(std::span<const Point> points, Colour colour) override {
        fl_color(lf_flColour(colour));
        for (std::size_t i = 1; i < points.size(); ++i)
            fl_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    void text(Point topLeft, std::string_view utf8, Colour colour) override {
        fl_font(kFont, kFontSize);
        fl_color(lf_flColour(colour));
        // FLTK places text by its baseline.
        fl_draw(utf8.data(), static_cast<int>(utf8.size()), topLeft.x,
                topLeft.y + fl_height() - fl_descent());
    }
};

class MainWindow : public Fl_Double_Window {
public:
    MainWindow(const WindowSpec& shape)
        : Fl_Double_Window(shape.position.x, shape.position.y, shape.clientWidth, shape.clientHeight) {
        copy_label(shape.title.c_str());
        color(lf_flColour(shape.background));
        size_range(shape.clientWidth, shape.clientHeight, shape.clientWidth, shape.clientHeight);
        callback(lf_onClose);
        end();
    }

    void draw() override {
        // A widget that only redraws itself (a key typed into an edit box,
        // a check box ticked) damages the window with FL_DAMAGE_CHILD alone:
        // the back buffer still holds everything else, and a repaint of the
        // bands would cover the other widgets, which FLTK then does not
        // draw again (an edit box would lose its frame and keep only the
        // characters it redrew itself).
        if (damage() & ~FL_DAMAGE_CHILD) {
            FltkPainter painter;
            detail::runPaint(painter);
        }
        draw_children();
    }

    void resize(int x, int y, int w, int h) override {
        Fl_Double_Window::resize(x, y, w, h);
        detail::windowMoved({x, y});
    }

private:
    static void lf_onClose(Fl_Widget*, void*) {
        // FLTK also calls the window's callback for Escape; only the close
        // button asks the program to close.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
            return;
        detail::runClose();
    }
};

// A check box that only reports the click: the program sets its state.
class CheckBox : public Fl_Check_Button {
public:
    CheckBox(std::uint16_t id, const Rect& rect)
        : Fl_Check_Button(rect.left, rect.top, rect.width(), rect.height()), m_id(id) {
        color(lf_flColour(kControlBackground));
        callback(lf_onClick, this);
    }

private:
    static void lf_onClick(Fl_Widget*, void* data) {
        auto* self = static_cast<CheckBox*>(data);
        detail::ControlRecord state;
        if (detail::controlState(self->m_id, state))
            self->value(state.checked ? 1 : 0);
        detail::runCommand(self->m_id);
    }
    std::uint16_t m_id;
};

class PushButton : public Fl_Button {
public:
    PushButton(std::uint16_t id, const Rect& rect, const std::string& caption)
        : Fl_Button(rect.left, rect.top, rect.width(), rect.height()), m_id(id) {
        copy_label(caption.c_str());
        labelsize(kEditFontSize);
        callback(lf_onClick, this);
    }

private:
    static void lf_onClick(Fl_Widget*, void* data) {
        detail::runCommand(static_cast<PushButton*>(data)->m_id);
    }
    std::uint16_t m_id;
};

// The largest size up to kEditFontSize whose line fits the height: FLTK
// centres a line taller than the box and cuts it at both edges, which
// takes the underscores and the descenders (the "g" of "packages") away.
int lf_fittingTextSize(int height) {
    int size = kEditFontSize;
    for (; size > kSmallestFontSize; --size) {
        fl_font(kFont, size);
        if (fl_height() <= height)
            break;
    }
    return size;
}

class EditBox : public Fl_Input {
public:
    EditBox(std::uint16_t id, const Rect& rect)
        : Fl_Input(rect.left, rect.top, rect.width(), rect.height()), m_id(id) {
        color(lf_flColour(kControlBackground));
        // A frame of one pixel, as the window system's bordered edit box
        // has: the sunken frame takes two pixels of the 16 at each edge.
        box(FL_BORDER_BOX);
        textfont(kFont);
        textsize(lf_fittingTextSize(rect.height() - 2 * Fl::box_dy(box())));
        when(FL_WHEN_CHANGED);
        callback(lf_onChange, this);
    }

    int handle(int event) override {
        if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            detail::userTextChanged(m_id, value());
            detail::runEnter(m_id);
            return 1;
        }
        return Fl_Input::handle(event);
    }

private:
    static void lf_onChange(Fl_Widget*, void* data) {
        auto* self = static_cast<EditBox*>(data);
        detail::userTextChanged(self->m_id, self->value());
    }
    std::uint16_t m_id;
};

void lf_onWake(FL_SOCKET, void*) {
    // Nothing to do here: the layer drains the pipe and runs its queue as
    // soon as Fl::wait returns.
}

class FltkBackend : public detail::BackendImpl {
public:
    ~FltkBackend() override { destroy(); }

    Backend kind() const override { return Backend::fltk; }

    bool create(const WindowSpec& shape, int wakeFd) override {
        m_window = std::make_unique<MainWindow>(shape);
        m_wakeFd = wakeFd;
        if (wakeFd >= 0)
            Fl::add_fd(wakeFd, FL_READ, lf_onWake);
        m_window->show();
        return m_window->shown() != 0;
    }

    void destroy() override {
        if (m_wakeFd >= 0)
            Fl::remove_fd(m_wakeFd);
        m_wakeFd = -1;
        if (m_window) {
            m_window->hide();
            // The widgets are ours, not the group's: take them out first.
            for (auto& [id, widget] : m_widgets)
                m_window->remove(widget.get());
            m_window.reset();
            Fl::check();
        }
        m_widgets.clear();
    }

    void addControl(const detail::ControlRecord& control) override {
        std::unique_ptr<Fl_Widget> widget;
        switch (control.kind) {
        case detail::ControlKind::checkBox:
            widget = std::make_unique<CheckBox>(control.id, control.rect);
            break;
        case detail::ControlKind::pushButton:
            widget = std::make_unique<PushButton>(control.id, control.rect, control.caption);
            break;
        case detail::ControlKind::edit:
            widget = std::make_unique<EditBox>(control.id, control.rect);
            break;
        }
        m_window->add(widget.get());
        m_widgets[control.id] = std::move(widget);
        syncControl(control);
    }

    void syncControl(const detail::ControlRecord& control) override {
        auto it = m_widgets.find(control.id);
        if (it == m_widgets.end())
            return;
        Fl_Widget* widget = it->second.get();
        if (control.enabled)
            widget->activate();
        else
            widget->deactivate();
        switch (control.kind) {
        case detail::ControlKind::checkBox:
            static_cast<CheckBox*>(widget)->value(control.checked ? 1 : 0);
            break;
        case detail::ControlKind::pushButton:
            widget->copy_label(control.caption.c_str());
            break;
        case detail::ControlKind::edit: {
            auto* edit = static_cast<EditBox*>(widget);
            if (control.text != edit->value())
                edit->value(control.text.c_str());
            break;
        }
        }
        widget->redraw();
    }

    void invalidate(const Rect& rect) override {
        if (m_window)
            m_window->damage(FL_DAMAGE_ALL, rect.left, rect.top, rect.width(), rect.height());
    }

    void applyTopmost(bool topmost) override {
        if (!m_window || !m_window->shown())
            return;
        // Ask the window manager through the EWMH state message; without a
        // window manager (as under Xvfb) nothing changes, which is harmless.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = fl_xid(m_window.get());
        event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = topmost ? 1 : 0; // add or remove
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
        event.xclient.data.l[3] = 1; // from a normal application
        XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(fl_display);
    }

    void applyPosition(Point position) override {
        if (m_window)
            m_window->position(position.x, position.y);
    }

    void wait() override { Fl::wait(1e20); }

    void flushPaint() override { Fl::flush(); }

private:
    std::unique_ptr<MainWindow> m_window;
    // Children of m_window, but owned here; destroyed after the window lets go.
    std::map<std::uint16_t, std::unique_ptr<Fl_Widget>> m_widgets;
    int m_wakeFd = -1;
};

} // namespace

Backend detail::windowedBackend() {
    return Backend::fltk;
}

std::unique_ptr<detail::BackendImpl> detail::makeWindowedBackend() {
    static bool opened = false;
    if (!opened) {
        // FLTK ends the process when it cannot open the display, so try
        // first and hand it the connection.
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return nullptr;
        fl_open_display(display);
        opened = true;
    }
    return std::make_unique<FltkBackend>();
}

} // namespace ui

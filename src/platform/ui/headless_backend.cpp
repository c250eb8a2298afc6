// The headless back end: no widgets, the same model, and a painter that
// records what the paint handler draws. Used by the tests and on machines
// without a display.

#include "platform/ui/backend.h"
#include "platform/ui/headless.h"
#include "platform/ui/wake.h"

#include <mutex>

namespace ui {

namespace {

// Each call becomes one op, appended in call order. The span and the string view are copied
// because they need not outlive the call.
class RecordingPainter : public Painter {
public:
    std::vector<headless::PaintOp> ops;

    void fillRect(const Rect& rect, Colour colour) override {
        ops.push_back({headless::PaintOp::Kind::fillRect, rect, {}, {}, colour});
    }
    void line(Point from, Point to, Colour colour) override {
        ops.push_back({headless::PaintOp::Kind::line, {}, {from, to}, {}, colour});
    }
    void polyline(std::span<const Point> points, Colour colour) override {
        // An empty span still records an op, with no points.
        ops.push_back({headless::PaintOp::Kind::polyline, {}, {points.begin(), points.end()}, {}, colour});
    }
    void text(Point topLeft, std::string_view utf8, Colour colour) override {
        // The top-left corner is kept as points[0]; rect stays empty.
        ops.push_back({headless::PaintOp::Kind::text, {}, {topLeft}, std::string(utf8), colour});
    }
};

std::mutex g_lastPaintMutex;
std::vector<headless::PaintOp> g_lastPaint; // guarded by g_lastPaintMutex

// Runs the handler on the calling thread and touches neither g_lastPaint nor the pending flag. The
// move is explicit because returning a member of a local would otherwise copy it.
std::vector<headless::PaintOp> lf_paintNow() {
    RecordingPainter painter;
    detail::runPaint(painter);
    return std::move(painter.ops);
}

class HeadlessBackend : public detail::BackendImpl {
public:
    Backend kind() const override { return Backend::headless; }
    bool create(const WindowSpec&, int wakeFd) override {
        m_wakeFd = wakeFd;
        // The first flushPaint therefore paints without any invalidate.
        m_paintPending = true;
        return true;
    }
    void destroy() override {}
    void addControl(const detail::ControlRecord&) override {}
    void syncControl(const detail::ControlRecord&) override {}
    void invalidate(const Rect&) override { m_paintPending = true; }
    void applyTopmost(bool) override {}
    void applyPosition(Point) override {}
    void wait() override { detail::waitForWake(m_wakeFd); }
    // Any number of invalidations since the last flush give one full paint.
    void flushPaint() override {
        if (!m_paintPending)
            return;
        // Cleared before the handler runs, so an invalidate arriving during the paint stays
        // pending for the next flush.
        m_paintPending = false;
        auto ops = lf_paintNow();
        // Locked only after the handler has returned, so a handler that calls lastPaint does not
        // deadlock on this mutex.
        std::lock_guard lock(g_lastPaintMutex);
        g_lastPaint = std::move(ops);
    }

private:
    int m_wakeFd = -1;
    bool m_paintPending = false;
};

} // namespace

std::unique_ptr<detail::BackendImpl> detail::makeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

namespace headless {

std::vector<PaintOp> paint() {
    return lf_paintNow();
}

std::vector<PaintOp> lastPaint() {
    std::lock_guard lock(g_lastPaintMutex);
    return g_lastPaint;
}

std::vector<Rect> takeInvalidated() {
    return detail::takeInvalidatedRects();
}

// Leaves a check box's state alone; only the command handler may change it. An edit box has no
// command, so it answers false.
bool click(std::uint16_t id) {
    detail::ControlRecord control;
    if (!detail::controlState(id, control) || !control.enabled || control.kind == detail::ControlKind::edit)
        return false;
    detail::runCommand(id);
    return true;
}

bool typeEnter(std::uint16_t id, const std::string& utf8) {
    detail::ControlRecord control;
    if (!detail::controlState(id, control) || !control.enabled || control.kind != detail::ControlKind::edit)
        return false;
    // The text is stored first so that the Enter handler reads the new one, the same order as in
    // the FLTK edit box.
    detail::userTextChanged(id, utf8);
    detail::runEnter(id);
    return true;
}

void pressClose() {
    detail::runClose();
}

std::vector<PaintOp> textsEqual(const std::vector<PaintOp>& ops, std::string_view text) {
    std::vector<PaintOp> found;
    for (const auto& op : ops)
        if (op.kind == PaintOp::Kind::text && op.text == text)
            found.push_back(op);
    return found;
}

// Later fills overwrite earlier ones: with fills over x 0 to 10 and then 5 to 8, x = 6 gives the
// second colour and x = 8 the first, as right is exclusive. Lines and text are ignored. rgb()
// leaves the top byte zero, so it cannot produce the no-fill answer.
Colour fillColourAt(const std::vector<PaintOp>& ops, int x, int y) {
    Colour colour = 0xFFFFFFFF;
    for (const auto& op : ops)
        if (op.kind == PaintOp::Kind::fillRect && op.rect.contains(x, y))
            colour = op.colour;
    return colour;
}

} // namespace headless
} // namespace ui

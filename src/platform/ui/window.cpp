// The back-end-neutral half of the window layer: the model of the window and
// its controls, the queue of changes for the GUI thread and the message
// loop. How the GUI thread is woken is the platform's (wake.h).

#include "platform/ui/backend.h"
#include "platform/ui/wake.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ui {
namespace {

// The record of invalidations is for tests; a program that runs for days
// keeps only the newest ones.
constexpr std::size_t kInvalidationRecordLimit = 1024;

// The topmost, position and syncControl kinds carry no new value, only word that something
// changed. The GUI thread reads the layer's state when it handles them, so a late event applies
// the newest value and not an outdated one.
struct QueuedEvent {
    enum class Kind { appMessage, invalidate, syncControl, topmost, position, close };
    Kind kind;
    std::uint32_t message = 0;
    Rect rect;
    std::uint16_t id = 0;
};

// The mutex is not recursive, and back-end calls and handlers can come back into the layer's
// public functions, which lock it. They are therefore called only after the lock is released, with
// copies of whatever they need.
struct Layer {
    std::mutex mutex; // guards everything below but the atomics and the GUI-only members
    std::map<std::uint16_t, detail::ControlRecord> controls;
    std::vector<QueuedEvent> queue;
    std::vector<Rect> invalidated; // every invalidation since the last take, for tests
    Point position;
    bool topmost = false;
    // Written before exists turns true and compared only after exists is seen true.
    std::thread::id guiThread;
    int quitCode = 0;

    std::atomic<bool> exists{false};
    // Kept apart from the queue; it stays set until the next createMainWindow clears it.
    std::atomic<bool> quit{false};

    // GUI thread only.
    std::unique_ptr<detail::BackendImpl> backend;
    WindowHandlers handlers;
};

Layer& lf_layer() {
    static Layer layer;
    return layer;
}

// Queues an event for the GUI thread; the caller holds the layer's mutex.
void lf_queueLocked(Layer& layer, QueuedEvent event) {
    layer.queue.push_back(event);
}

// False on every thread while exists is false, so the thread that creates the window counts as the
// GUI thread only once the back end's create has succeeded.
bool lf_onGuiThread(const Layer& layer) {
    return layer.exists.load() && std::this_thread::get_id() == layer.guiThread;
}

// Changes one control's record; the change reaches the widget at once on the
// GUI thread, else through the queue.
template <typename Change>
void lf_changeControl(std::uint16_t id, Change change) {
    Layer& layer = lf_layer();
    // Filled only for the direct path. The queued path sends just the id, and the record is looked
    // up when the event is handled.
    detail::ControlRecord copy;
    bool direct = false;
    {
        std::lock_guard lock(layer.mutex);
        auto it = layer.controls.find(id);
        if (it == layer.controls.end())
            return;
        // The callback runs under the mutex, so it must not call a layer function that locks. It
        // returns false when nothing needs to reach the widget, which saves the event and the
        // wake-up.
        if (!change(it->second))
            return;
        direct = lf_onGuiThread(layer);
        if (direct)
            copy = it->second;
        else
            lf_queueLocked(layer, {QueuedEvent::Kind::syncControl, 0, {}, id});
    }
    if (direct)
        layer.backend->syncControl(copy);
    else
        detail::wake();
}

ControlHandle lf_addControl(detail::ControlRecord record) {
    Layer& layer = lf_layer();
    if (!lf_onGuiThread(layer))
        return nullptr;
    // Points into a std::map, whose elements stay put while others are added. The handle is good
    // until the map is cleared, when the window is destroyed or another is created.
    detail::ControlRecord* stored = nullptr;
    {
        std::lock_guard lock(layer.mutex);
        auto [it, inserted] = layer.controls.emplace(record.id, std::move(record));
        // A duplicate id leaves the existing control as it was and gives the caller null.
        if (!inserted)
            return nullptr;
        stored = &it->second;
        // The emplace moved from record, so it is filled again here for the back-end call outside
        // the lock.
        record = it->second;
    }
    layer.backend->addControl(record);
    return stored;
}

void lf_handleEvent(Layer& layer, const QueuedEvent& event) {
    switch (event.kind) {
    case QueuedEvent::Kind::appMessage:
        if (layer.handlers.appMessage)
            layer.handlers.appMessage(event.message);
        break;
    case QueuedEvent::Kind::invalidate:
        layer.backend->invalidate(event.rect);
        break;
    case QueuedEvent::Kind::syncControl: {
        detail::ControlRecord copy;
        // With two changes queued for one control, both events copy the same final record; the
        // second merely repeats it.
        if (detail::controlState(event.id, copy))
            layer.backend->syncControl(copy);
        break;
    }
    case QueuedEvent::Kind::topmost:
        layer.backend->applyTopmost(isTopmost());
        break;
    case QueuedEvent::Kind::position:
        layer.backend->applyPosition(windowPosition());
        break;
    case QueuedEvent::Kind::close:
        detail::runClose();
        break;
    }
}

} // namespace

// ---- calls from the back ends ----

namespace detail {

void runPaint(Painter& painter) {
    Layer& layer = lf_layer();
    if (layer.handlers.paint)
        layer.handlers.paint(painter);
}

void runCommand(std::uint16_t id) {
    Layer& layer = lf_layer();
    if (layer.handlers.command)
        layer.handlers.command(id);
}

void runClose() {
    Layer& layer = lf_layer();
    if (layer.handlers.close)
        layer.handlers.close();
}

// Only the record is updated: the text came from the widget, so nothing is sent back to it.
void userTextChanged(std::uint16_t id, const std::string& utf8) {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    auto it = layer.controls.find(id);
    if (it != layer.controls.end())
        it->second.text = utf8;
}

void runEnter(std::uint16_t id) {
    std::function<void()> handler;
    {
        Layer& layer = lf_layer();
        std::lock_guard lock(layer.mutex);
        auto it = layer.controls.find(id);
        if (it == layer.controls.end() || !it->second.enabled)
            return;
        // Copied under the lock and called after it, so that an Enter handler may itself call text
        // or setText.
        handler = it->second.onEnter;
    }
    if (handler)
        handler();
}

void windowMoved(Point position) {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    // Keeps windowPosition true to a drag by the user. A position event still in the queue then
    // applies this newer place.
    layer.position = position;
}

bool controlState(std::uint16_t id, ControlRecord& out) {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    auto it = layer.controls.find(id);
    if (it == layer.controls.end())
        return false;
    // On an unknown id, out is left untouched, so callers must test the result before they use it.
    out = it->second;
    return true;
}

std::vector<Rect> takeInvalidatedRects() {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    return std::exchange(layer.invalidated, {});
}

} // namespace detail

// ---- GUI thread ----

bool createMainWindow(const WindowSpec& shape, WindowHandlers handlers, Backend backend) {
    Layer& layer = lf_layer();
    // One window at a time; the thread that makes this call becomes the GUI thread.
    if (layer.exists.load())
        return false;
    detail::makeWake();
    if (backend == Backend::automatic) {
        // Consulted for the automatic choice only. An exact "headless" skips the windowed back
        // end; unset or any other value tries it first and falls back to headless when none can be
        // made.
        const char* choice = std::getenv("ORVL_UI");
        if (!choice || std::strcmp(choice, "headless") != 0)
            layer.backend = detail::makeWindowedBackend();
        if (!layer.backend)
            backend = Backend::headless;
    } else if (backend != Backend::headless) {
        // The other platform's back end is not built here.
        if (backend == detail::windowedBackend())
            layer.backend = detail::makeWindowedBackend();
        // A back end asked for by name fails here instead of falling back to headless.
        if (!layer.backend)
            return false;
    }
    if (backend == Backend::headless)
        layer.backend = detail::makeHeadlessBackend();
    {
        std::lock_guard lock(layer.mutex);
        layer.controls.clear();
        layer.queue.clear();
        layer.invalidated.clear();
        layer.position = shape.position;
        layer.topmost = false;
        layer.guiThread = std::this_thread::get_id();
        layer.quitCode = 0;
    }
    // A quit posted before this point is forgotten, as its code was just above.
    layer.quit.store(false);
    // Set before create, which can already deliver window messages to the handlers.
    layer.handlers = std::move(handlers);
    if (!layer.backend->create(shape, detail::wakeDescriptor())) {
        layer.backend.reset();
        layer.handlers = {};
        return false;
    }
    // Must come before the create handler: until exists is true, creating a control returns null
    // and posted messages are dropped.
    layer.exists.store(true);
    if (layer.handlers.create)
        layer.handlers.create();
    return true;
}

bool processPending() {
    Layer& layer = lf_layer();
    if (!lf_onGuiThread(layer))
        return layer.quit.load();
    // Must come before the queue is read. If the posted mark were cleared afterwards, an event
    // queued in between would find it still set, post no wake message, and the loop could sleep on
    // a queue that is not empty.
    detail::drainWake();
    if (detail::takeCloseSignal())
        detail::runClose();
    // A quit ends the loop only after what was posted before it: the flag is
    // read before a drain, so a quit seen then has all earlier posts queued,
    // and a quit that arrives during a drain is followed by one more drain.
    bool quit = false;
    // Say a quit arrives during the first drain: quit was read as false, the condition sees the
    // flag true, the second pass reads true, drains once more and returns true. A quit that lands
    // after the last check returns false here, but its wake-up ends the next wait.
    do {
        quit = layer.quit.load();
        // Handlers may queue more; take turns until the queue stays empty.
        for (;;) {
            std::vector<QueuedEvent> events;
            {
                std::lock_guard lock(layer.mutex);
                // Taking the whole batch lets handlers run without the lock. What they post goes
                // into the emptied queue and runs after this batch, so the order of posting holds.
                events.swap(layer.queue);
            }
            if (events.empty())
                break;
            for (const auto& event : events)
                lf_handleEvent(layer, event);
        }
    } while (!quit && layer.quit.load());
    // Painting waits until the queue is empty, so many invalidations can share one paint.
    layer.backend->flushPaint();
    return quit;
}

int runMessageLoop() {
    Layer& layer = lf_layer();
    // Also the answer when no window exists, so -1 need not be a code given to postQuit.
    if (!lf_onGuiThread(layer))
        return -1;
    // The queue runs before the first wait, so anything posted by the create handler is handled
    // without waiting for a message.
    while (!processPending())
        layer.backend->wait();
    std::lock_guard lock(layer.mutex);
    return layer.quitCode;
}

void destroyMainWindow() {
    Layer& layer = lf_layer();
    if (!lf_onGuiThread(layer))
        return;
    // Cleared first, so that other threads' posts are dropped from here on. The position, the
    // topmost flag and the invalidation record stay readable until the next window is created.
    layer.exists.store(false);
    layer.backend->destroy();
    layer.backend.reset();
    layer.handlers = {};
    std::lock_guard lock(layer.mutex);
    layer.controls.clear();
    layer.queue.clear();
}

bool hasMainWindow() {
    return lf_layer().exists.load();
}

Backend activeBackend() {
    Layer& layer = lf_layer();
    // Automatic stands for no window, since a living one has a definite back end.
    return layer.exists.load() ? layer.backend->kind() : Backend::automatic;
}

bool isGuiThread() {
    return lf_onGuiThread(lf_layer());
}

ControlHandle createCheckBox(std::uint16_t id, const Rect& rect) {
    // The values go by position, so a change to the order of the record's fields must be followed
    // in all three create functions.
    return lf_addControl({detail::ControlKind::checkBox, id, rect, {}, true, false, {}, {}});
}

ControlHandle createPushButton(std::uint16_t id, const Rect& rect, const std::string& caption) {
    return lf_addControl({detail::ControlKind::pushButton, id, rect, caption, true, false, {}, {}});
}

ControlHandle createEdit(std::uint16_t id, const Rect& rect, std::function<void()> onEnter) {
    // An empty onEnter is allowed; runEnter tests it before the call.
    return lf_addControl({detail::ControlKind::edit, id, rect, {}, true, false, {}, std::move(onEnter)});
}

// ---- any thread ----

void postMessage(std::uint32_t message) {
    Layer& layer = lf_layer();
    {
        std::lock_guard lock(layer.mutex);
        // Without a window the message is dropped, not kept for a later one. Even on the GUI
        // thread it is queued, so the handler never runs inside this call.
        if (!layer.exists.load())
            return;
        lf_queueLocked(layer, {QueuedEvent::Kind::appMessage, message, {}, 0});
    }
    detail::wake();
}

void postQuit(int code) {
    Layer& layer = lf_layer();
    {
        std::lock_guard lock(layer.mutex);
        // Stored before the flag is set, so a loop that sees the quit finds its code. If two quits
        // come before the loop ends, the later code wins.
        layer.quitCode = code;
    }
    layer.quit.store(true);
    detail::wake();
}

void requestClose() {
    Layer& layer = lf_layer();
    {
        std::lock_guard lock(layer.mutex);
        if (!layer.exists.load())
            return;
        // Takes its turn behind messages already queued, unlike a close signal, which
        // processPending handles before the queue.
        lf_queueLocked(layer, {QueuedEvent::Kind::close, 0, {}, 0});
    }
    detail::wake();
}

void invalidate(const Rect& rect) {
    Layer& layer = lf_layer();
    bool direct = false;
    {
        std::lock_guard lock(layer.mutex);
        if (!layer.exists.load())
            return;
        // At 1024 entries the oldest 512 go, and the new one makes 513. Dropping half at once
        // means the vector shifts its contents once in 512 calls, not on each.
        if (layer.invalidated.size() >= kInvalidationRecordLimit)
            layer.invalidated.erase(layer.invalidated.begin(),
                                    layer.invalidated.begin() + kInvalidationRecordLimit / 2);
        layer.invalidated.push_back(rect);
        direct = lf_onGuiThread(layer);
        if (!direct)
            lf_queueLocked(layer, {QueuedEvent::Kind::invalidate, 0, rect, 0});
    }
    if (direct)
        layer.backend->invalidate(rect);
    else
        detail::wake();
}

bool hasControl(std::uint16_t id) {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    return layer.controls.count(id) != 0;
}

void enable(std::uint16_t id, bool enabled) {
    lf_changeControl(id, [enabled](detail::ControlRecord& c) {
        if (c.enabled == enabled)
            return false;
        c.enabled = enabled;
        return true;
    });
}

bool isEnabled(std::uint16_t id) {
    detail::ControlRecord copy;
    // An unknown id reads as disabled.
    return detail::controlState(id, copy) && copy.enabled;
}

void setChecked(std::uint16_t id, bool checked) {
    lf_changeControl(id, [checked](detail::ControlRecord& c) {
        // Controls of another kind are left alone, and an unchanged state causes no update.
        if (c.kind != detail::ControlKind::checkBox || c.checked == checked)
            return false;
        c.checked = checked;
        return true;
    });
}

bool isChecked(std::uint16_t id) {
    detail::ControlRecord copy;
    return detail::controlState(id, copy) && copy.checked;
}

void setText(std::uint16_t id, const std::string& utf8) {
    // Unlike the setters above, this does not compare with the old text: it reports a change each
    // time, and the Win32 back end skips a text that the widget already shows.
    lf_changeControl(id, [&utf8](detail::ControlRecord& c) {
        if (c.kind == detail::ControlKind::checkBox)
            return false;
        // A push button's text is its caption.
        if (c.kind == detail::ControlKind::pushButton)
            c.caption = utf8;
        else
            c.text = utf8;
        return true;
    });
}

std::string text(std::uint16_t id) {
    detail::ControlRecord copy;
    if (!detail::controlState(id, copy))
        return {};
    return copy.kind == detail::ControlKind::pushButton ? copy.caption : copy.text;
}

namespace {

// Stores a window property and has the GUI thread apply it.
template <typename Apply>
void lf_changeWindow(QueuedEvent::Kind kind, Apply apply) {
    Layer& layer = lf_layer();
    bool direct = false;
    {
        std::lock_guard lock(layer.mutex);
        // Applied before the window check, so the getters show the new value at once, even while
        // the change is still queued. Without a window it is stored too, but createMainWindow
        // overwrites it.
        apply(layer);
        if (!layer.exists.load())
            return;
        direct = lf_onGuiThread(layer);
        if (!direct)
            lf_queueLocked(layer, {kind, 0, {}, 0});
    }
    if (!direct) {
        detail::wake();
        return;
    }
    // Only topmost and position may be passed as kind: anything else would be applied as a
    // position. The getters lock the mutex themselves, so this stands outside the locked block.
    if (kind == QueuedEvent::Kind::topmost)
        layer.backend->applyTopmost(isTopmost());
    else
        layer.backend->applyPosition(windowPosition());
}

} // namespace

void setTopmost(bool topmost) {
    lf_changeWindow(QueuedEvent::Kind::topmost, [topmost](Layer& layer) { layer.topmost = topmost; });
}

bool isTopmost() {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    return layer.topmost;
}

Point windowPosition() {
    Layer& layer = lf_layer();
    std::lock_guard lock(layer.mutex);
    return layer.position;
}

void moveWindow(Point position) {
    lf_changeWindow(QueuedEvent::Kind::position, [position](Layer& layer) { layer.position = position; });
}

void installSignalHandlers() {
    // On Windows this may run before the window exists: the request is held in a flag until
    // processPending takes it on the GUI thread, and several signals before that count as one.
    detail::installCloseSignals();
}

} // namespace ui

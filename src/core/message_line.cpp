#include "core/message_line.h"
#include "core/encoding.h"
#include "core/log.h"
#include "core/status_values.h"
#include "platform/win32/utf.h"

#include <fmt/format.h>

#include <algorithm>

MessageLine g_messageLine;

namespace {

constexpr std::int32_t kInformationTimeout = 25;

// Asks the window to repaint the message band; the painter reads the texts.
void lf_invalidateBand() {
    gf_invalidateBand(StatusBand::message);
}

} // namespace

void gf_showError(const std::string& text) {
    std::lock_guard lock(g_messageLine.mutex);
    g_messageLine.information.clear();
    g_messageLine.shownAt.store(0);
    g_messageLine.error = text;
    gf_log("Error " + text);
    // An error often sends the user to Log.txt: its lines are there first.
    gf_flushLog();
    lf_invalidateBand();
}

void gf_showMessage(const std::string& text, bool log) {
    std::lock_guard lock(g_messageLine.mutex);
    if (!g_messageLine.error.empty())
        return;
    if (&text != &g_messageLine.information)
        g_messageLine.information = text;
    g_messageLine.shownAt.store(text.empty() ? 0 : std::max(g_messageLine.seconds.load(), 1));
    if (log && !text.empty())
        gf_log(text);
    // A text may send the user to Log.txt: its lines are there first.
    if (!text.empty())
        gf_flushLog();
    lf_invalidateBand();
}

void gf_clearMessage() {
    gf_showMessage(std::string(), false);
}

void gf_clearError() {
    {
        std::lock_guard lock(g_messageLine.mutex);
        g_messageLine.error.clear();
    }
    gf_clearMessage();
}

void gf_resetMessageLine() {
    {
        std::lock_guard lock(g_messageLine.mutex);
        g_messageLine.information.clear();
        g_messageLine.error.clear();
        g_messageLine.seconds.store(0);
        g_messageLine.shownAt.store(0);
    }
    lf_invalidateBand();
}

void gf_messageLineTick() {
    const std::int32_t now = g_messageLine.seconds.fetch_add(1) + 1;
    const std::int32_t shownAt = g_messageLine.shownAt.load();
    if (shownAt > 0 && now - shownAt >= kInformationTimeout) {
        // Compare again under the mutex, so a newer text shown meanwhile is
        // never wiped.
        std::lock_guard lock(g_messageLine.mutex);
        if (g_messageLine.shownAt.load() == shownAt && g_messageLine.error.empty()) {
            g_messageLine.information.clear();
            g_messageLine.shownAt.store(0);
            lf_invalidateBand();
        }
    }
}

void gf_drawText(int x, int y, const std::string& text, ui::Colour colour) {
    ui::Painter* painter = g_statusWindow.painter;
    if (!painter)
        return;
    // The toolkit draws UTF-8, but only text that would also convert to
    // UTF-16 is drawn, so a broken text shows the same fault everywhere.
    try {
        gf_utf8ToUtf16(text);
    } catch (const win32::Utf8ConversionException& e) {
        gf_log(fmt::format("{} conversion exception {}, error code: {}", text, e.what(), e.errorCode()));
        return;
    } catch (const std::overflow_error& e) {
        gf_log(fmt::format("{} {}", text, e.what()));
        return;
    }
    painter->text({x, y}, text, colour);
}

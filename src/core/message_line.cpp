#include "core/message_line.h"
#include "core/log.h"

#include <algorithm>

MessageLine g_messageLine;

namespace {

constexpr std::int32_t kInformationTimeout = 25;

// Asks the window to repaint the message band; the painter reads the texts.
void lf_invalidateBand() {}

} // namespace

void gf_showError(const std::string& text) {
    std::lock_guard lock(g_messageLine.mutex);
    g_messageLine.information.clear();
    g_messageLine.shownAt.store(0);
    g_messageLine.error = text;
    gf_log("Error " + text);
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

// The message line: the bottom band of the status window.
//
// It shows one information text, which times out 25 seconds after it was
// shown, or one error text, which stays until cleared and hides information
// while it is up. Any thread may show a text: it is stored under the
// message-line mutex and the band is invalidated; only the painter draws.
// Showing a text flushes the log first, so the lines a message points at are
// in Log.txt before the user reads it.
// Lock order: the message-line mutex before g_logMutex.
//
// gf_drawText is the painter's one way to draw text; it lives here with the
// band it was first made for.
#pragma once

#include "platform/ui/ui.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct MessageLine {
    std::mutex mutex;        // guards the two texts and the stamp writes
    std::string information; // empty = none
    std::string error;       // empty = none
    // Seconds counter value when the information text was shown; 0 = not
    // timed. Written under the mutex, read by the per-second work without it.
    std::atomic<std::int32_t> shownAt{0};
    // Incremented once a second by the main loop's per-second work; reset by
    // the restart. Start-up thread only.
    std::atomic<std::int32_t> seconds{0};
};

// The message line's state. Program lifetime.
extern MessageLine g_messageLine;

void gf_showError(const std::string& text);
void gf_showMessage(const std::string& text, bool log);
void gf_clearMessage();
void gf_clearError();
// Both texts emptied and the seconds counter and its stamp back to 0, as at
// program start; part of the restart's reset of the status window.
void gf_resetMessageLine();
// Draws a UTF-8 text in a colour with its top-left corner at (x, y), with the
// painter of the paint in progress (nothing outside a paint). Never throws: a
// text that is not valid UTF-8 is logged and not drawn.
void gf_drawText(int x, int y, const std::string& text, ui::Colour colour);

// The per-second time-out step: counts one second and clears an information
// text that has been up for 25 seconds.
void gf_messageLineTick();

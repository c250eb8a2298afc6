/*
 * Opens the main window on the headless backend at the status window's size, handing the handlers
 * on by move.
 */
#include "support/headless_window.h"

#include "core/status_values.h"

#include <utility>

namespace test {

bool openHeadlessWindow(ui::WindowHandlers handlers, ui::Point position) {
    return ui::createMainWindow({"ORVL", position, g_statusWindowWidth, g_statusWindowHeight, 0},
                                std::move(handlers), ui::Backend::headless);
}

} // namespace test

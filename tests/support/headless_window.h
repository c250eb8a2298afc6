// The status window as the tests make it: on the headless backend, at the
// program's size, with the controls the handlers create. The test destroys
// it (ui::destroyMainWindow) where its tear-down wants it gone.
#pragma once

#include "platform/ui/ui.h"

namespace test {

// False when the window could not be made (one is still open).
bool openHeadlessWindow(ui::WindowHandlers handlers = {}, ui::Point position = {0, 0});

} // namespace test

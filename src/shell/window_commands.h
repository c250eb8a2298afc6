// The window's commands: a click on a check box or a push button.
//
// The handler tests the control ids in a fixed order and runs the command of
// the first match: most commands toggle a setting, save it at once and then
// do the setting's follow-up (a message for the user, enabling other
// controls, a request to the main loop, a restart). Work on the aircraft
// lists and the livery index is handed to the thread that owns them through
// the request flags of requests.h.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>

// The window's command handler; an id that matches no control is ignored.
void lf_handleCommand(std::uint16_t id);

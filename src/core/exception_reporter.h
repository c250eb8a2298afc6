// The central exception reporter of the program's thread bodies.
//
// lf_startUpORVL, mainLoop, FinalExit, the simulator link and the airport
// scan end in a catch-all handler that
// calls gf_reportException with the body's own name. The type of the
// exception decides: errors the user can fix (a user error, a format error)
// and exceptions of no standard type are shown on the message line and the
// program stays up, so the user can correct the setting in the window;
// every other standard exception is shown as "name: text" and ends the
// program with SYSTEM ERROR.
//
// Threads: runs on the thread that caught the exception.
#pragma once

#include <string_view>

// Call only inside a catch handler: rethrows the exception being handled and
// classifies it. Throws nothing.
void gf_reportException(std::string_view name) noexcept;

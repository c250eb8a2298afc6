// Standard error of the program on Windows, a window program.
//
// Windows gives a window program no console: what it writes to standard
// error (why its start failed, why a second copy ends) is lost unless the
// one who started it redirected that. Started from a console (cmd.exe), it
// borrows that console for standard error, as window programs do; started
// from Explorer, or with standard error redirected to a file or a pipe,
// nothing changes. On Linux standard error is already the terminal: nothing
// to do.
//
// Threads: call once, at the start, before anything is written to standard
// error.
#pragma once

namespace win32 {

void useParentConsoleForErrors();

} // namespace win32

#include "platform/win32/console.h"

#include <windows.h>

#include <cstdio>

namespace win32 {
namespace {

// A file or a pipe: the one who started the program wants standard error
// there. A console handle (a window program may be handed its parent's) is
// no use without the console itself.
bool lf_errorsRedirected() {
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

} // namespace

void useParentConsoleForErrors() {
    if (lf_errorsRedirected())
        return;
    // Fails when the parent has no console (Explorer): standard error stays
    // nowhere, and the window and Log.txt tell the user instead.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (std::freopen("CONOUT$", "w", stderr) == nullptr) {
        ::FreeConsole();
        return;
    }
    // A line must reach the console before the process may end.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

} // namespace win32

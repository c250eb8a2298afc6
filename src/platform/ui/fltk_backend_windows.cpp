// No FLTK on Windows: until the window has its Win32 back end, the program
// there runs with the headless one.
#include "platform/ui/backend.h"

std::unique_ptr<ui::detail::BackendImpl> ui::detail::makeFltkBackend() {
    return nullptr;
}

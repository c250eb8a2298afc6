#include "platform/win32/console.h"

namespace win32 {

void useParentConsoleForErrors() {}

} // namespace win32

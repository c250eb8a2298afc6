#include "platform/win32/environment.h"
#include "platform/win32/shell_folders.h"

#include <shlobj.h>
#include <windows.h>

// The shell's header names its function through a macro (the W form).
#undef SHGetFolderPath

namespace win32 {
namespace {

// The tests give each process folders of its own, as on Linux.
const char* lf_overrideName(int csidl) {
    switch (csidl) {
    case 26:
        return "ORVL_ROAMING_DIR";
    case 28:
        return "ORVL_LOCAL_DIR";
    default:
        return nullptr;
    }
}

} // namespace

std::filesystem::path SHGetFolderPath(int csidl) {
    if (const char* name = lf_overrideName(csidl))
        if (auto path = environmentPath(name); !path.empty())
            return path;
    // The folder's current path, in UTF-16: every character of a user name
    // such as "Jürgen" stays.
    wchar_t buffer[MAX_PATH];
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    return std::filesystem::path(buffer);
}

} // namespace win32

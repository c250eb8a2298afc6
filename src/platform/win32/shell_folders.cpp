/*
 * Finds the per-user folders from environment variables, taking the first one that is set and not
 * empty. Nothing is created or checked on disk.
 */
#include "platform/win32/shell_folders.h"
#include "platform/win32/environment.h"

namespace win32 {
namespace {

// The program's own variable wins over the XDG one, and HOME comes last. With only HOME=/home/a
// set, CSIDL_APPDATA gives /home/a/.config.
std::filesystem::path lf_fromEnvironment(const char* overrideName, const char* xdgName,
                                         const char* homeRelative) {
    if (auto v = environmentPath(overrideName); !v.empty())
        return v;
    if (auto v = environmentPath(xdgName); !v.empty())
        return v;
    if (auto home = environmentPath("HOME"); !home.empty())
        return home / homeRelative;
    // An empty path means no folder is known; NamedMutex::create then turns to the temporary
    // folder.
    return {};
}

} // namespace

std::filesystem::path SHGetFolderPath(int csidl) {
    switch (csidl) {
    case CSIDL_APPDATA:
        return lf_fromEnvironment("ORVL_ROAMING_DIR", "XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA:
        return lf_fromEnvironment("ORVL_LOCAL_DIR", "XDG_DATA_HOME", ".local/share");
    default:
        return {};
    }
}

} // namespace win32

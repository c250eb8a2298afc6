#include "platform/win32/shell_folders.h"

#include <cstdlib>

namespace win32 {
namespace {

std::filesystem::path lf_fromEnvironment(const char* overrideName, const char* xdgName,
                                         const char* homeRelative) {
    if (const char* v = std::getenv(overrideName); v && *v)
        return v;
    if (const char* v = std::getenv(xdgName); v && *v)
        return v;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / homeRelative;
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

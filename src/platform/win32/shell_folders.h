// The Windows shell's special folders, as the program asks for them.
//
// On Windows the shell answers (SHGetFolderPathW). On Linux the roaming
// application-data folder (CSIDL 26) is $XDG_CONFIG_HOME or ~/.config and the
// local one (CSIDL 28) is $XDG_DATA_HOME or ~/.local/share. On both,
// ORVL_ROAMING_DIR and ORVL_LOCAL_DIR override them, so tests and the demo
// never touch the real folders.
#pragma once

#include <filesystem>

namespace win32 {

inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;

// Answers the folder's path, or an empty path when the folder is unknown
// (another id, or no home folder to derive it from). Reads the environment on
// every call, so a test that changes it sees the change.
std::filesystem::path SHGetFolderPath(int csidl);

} // namespace win32

/*
 * Makes the shell name a test folder as the user's roaming folder by writing the AppData entry in
 * the registry, and unsets the override meanwhile. The destructor writes the standard entry, puts
 * a non-empty override back and removes the user folder if the constructor made it.
 */
#include "support/roaming_folder.h"

#include "platform/win32/environment.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace test {
namespace {

const wchar_t* const kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t* const kDefault = L"%USERPROFILE%\\AppData\\Roaming";

// The size is in bytes and counts the terminating null: three characters give 8 bytes.
void lf_setAppData(const std::wstring& value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"AppData", REG_EXPAND_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

RoamingFolder::RoamingFolder(const std::filesystem::path& userFolder)
    : m_previousOverride(win32::environmentPath("ORVL_ROAMING_DIR")) {
    const std::filesystem::path user = std::filesystem::path(L"C:\\users") / userFolder.filename();
    m_path = user / "AppData" / "Roaming";
    // Asked before the folders are created, as afterwards the answer would be yes every time. For
    // a user folder that already exists m_made stays empty, and the destructor leaves that folder
    // alone.
    if (!std::filesystem::exists(user))
        m_made = user;
    std::filesystem::create_directories(m_path);
    lf_setAppData(m_path.native());
    win32::unsetEnvironment("ORVL_ROAMING_DIR");
}

RoamingFolder::~RoamingFolder() {
    lf_setAppData(kDefault);
    if (!m_previousOverride.empty())
        win32::setEnvironmentPath("ORVL_ROAMING_DIR", m_previousOverride);
    std::error_code ec;
    if (!m_made.empty())
        std::filesystem::remove_all(m_made, ec);
}

} // namespace test

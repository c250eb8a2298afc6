/*
 * Points ORVL_ROAMING_DIR at an AppData/Roaming folder made below userFolder, and puts a previous
 * non-empty value back at the end.
 */
#include "support/roaming_folder.h"

#include "platform/win32/environment.h"

namespace test {

// The initialisers read the old override before the body replaces it.
RoamingFolder::RoamingFolder(const std::filesystem::path& userFolder)
    : m_path(userFolder / "AppData" / "Roaming"), m_previousOverride(win32::environmentPath("ORVL_ROAMING_DIR")) {
    std::filesystem::create_directories(m_path);
    win32::setEnvironmentPath("ORVL_ROAMING_DIR", m_path);
}

RoamingFolder::~RoamingFolder() {
    if (!m_previousOverride.empty())
        win32::setEnvironmentPath("ORVL_ROAMING_DIR", m_previousOverride);
}

} // namespace test

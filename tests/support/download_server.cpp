/*
 * Points the program's download address at an emulator serving a test's own folder, and can
 * shorten the transfer limits. Both classes save process-wide settings when built and put them
 * back when destroyed, so objects that overlap must end in the reverse order of their creation.
 */
#include "support/download_server.h"
#include "support/temp_folders.h"

#include "core/downloader.h"
#include "service_emulator/download_routes.h"
#include "platform/win32/environment.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace test {

DownloadServer::DownloadServer(fs::path folder) : m_folder(std::move(folder)) {
    fs::create_directories(m_folder);
    // The value is copied because setting the variable later may invalidate getenv's pointer. Left
    // empty, the optional tells the destructor to unset the variable.
    if (const char* previous = std::getenv(g_downloadUrlVariable))
        m_previousUrl = previous;
    m_emulator.add(std::make_unique<emu::DownloadRoutes>(m_folder));
    // Port 0 asks for a free port, so the address can be published only after the start.
    m_emulator.start("127.0.0.1", 0);
    win32::setEnvironment(g_downloadUrlVariable, baseUrl().c_str());
    // A proxy set in the environment must never see a test's requests.
    win32::setEnvironment("no_proxy", "127.0.0.1,localhost");
}

DownloadServer::~DownloadServer() {
    m_emulator.stop();
    if (m_previousUrl)
        win32::setEnvironment(g_downloadUrlVariable, m_previousUrl->c_str());
    else
        win32::unsetEnvironment(g_downloadUrlVariable);
}

std::string DownloadServer::baseUrl() const {
    return m_emulator.url("/downloads/");
}

void DownloadServer::put(const std::string& relative, std::string_view bytes) const {
    writeFile(m_folder / relative, bytes);
}

void PrintTo(const ServedCase& c, std::ostream* out) {
    *out << c.name;
}

// The initialisers read the old limits before the body overwrites them.
QuickTransferLimits::QuickTransferLimits()
    : m_connect(g_transferLimits.connectSeconds), m_lowSpeedBytes(g_transferLimits.lowSpeedBytes),
      m_lowSpeedSeconds(g_transferLimits.lowSpeedSeconds) {
    g_transferLimits.connectSeconds = 2;
    g_transferLimits.lowSpeedBytes = 1000;
    g_transferLimits.lowSpeedSeconds = 1;
}

QuickTransferLimits::~QuickTransferLimits() {
    g_transferLimits.connectSeconds = m_connect;
    g_transferLimits.lowSpeedBytes = m_lowSpeedBytes;
    g_transferLimits.lowSpeedSeconds = m_lowSpeedSeconds;
}

} // namespace test

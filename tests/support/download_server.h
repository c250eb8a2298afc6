// The download server for tests: the service emulator started in this process
// on a free loopback port, serving a folder of the test's own at
// "/downloads/", with ORVL_DOWNLOAD_URL pointing at it while it lives.
//
//   test::TestFolders folders;                  // or a test::FolderTest fixture
//   test::DownloadServer server(folders.root() / "server");
//   server.put("release/version.json", "10.8.0\n");
//   server.faults().add(emu::statusFault("/downloads/dbase.zip", 404));
//   ... gf_checkProgramVersion() ...
//   EXPECT_EQ(server.requests().count("/downloads/release/version.json"), 1u);
#pragma once

#include "service_emulator/emulator.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace test {

class DownloadServer {
public:
    explicit DownloadServer(std::filesystem::path folder);
    ~DownloadServer();
    DownloadServer(const DownloadServer&) = delete;
    DownloadServer& operator=(const DownloadServer&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    // "http://127.0.0.1:<port>/downloads/"
    std::string baseUrl() const;
    // Writes a file below the served folder (folders created as needed).
    void put(const std::string& relative, std::string_view bytes) const;
    emu::FaultPlan& faults() { return m_emulator.faults(); }
    emu::RequestLog& requests() { return m_emulator.requests(); }
    emu::Emulator& emulator() { return m_emulator; }

private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_previousUrl;
    emu::Emulator m_emulator;
};

// One case of a parameterised test against the server: what the server
// serves (files, faults) and what the test then expects to find (a log line,
// for example). Printed and named by its name.
struct ServedCase {
    const char* name;
    std::function<void(DownloadServer&)> serve;
    const char* expected = "";
};
void PrintTo(const ServedCase& c, std::ostream* out);
// For INSTANTIATE_TEST_SUITE_P's name generator.
struct ServedCaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

// Shortens the transfer limits so that a stalled server fails a download
// within about a second; puts the previous limits back at the end.
class QuickTransferLimits {
public:
    QuickTransferLimits();
    ~QuickTransferLimits();

private:
    long m_connect, m_lowSpeedBytes, m_lowSpeedSeconds;
};

} // namespace test

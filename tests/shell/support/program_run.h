// The whole program in the test's process, as the demo runs it: a program
// folder with its reference data and two installed liveries, the download
// server and the traffic service (the service emulator, four KLM flights
// around Amsterdam Schiphol), the embedded simulator with the user aircraft at a
// stand there, and wWinMain with the headless window on a thread of its
// own. The exit sequence's pauses are short; the waits of the traffic run
// start keep their lengths unless a test changes them before start().
#pragma once

#include "support/download_server.h"
#include "support/service_server.h"
#include "support/test_folders.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace test {

// Four KLM flights (two B738, two E190) around Schiphol, reported from two minutes ago on, and the
// test key as a professional one; a poll every second.
nlohmann::json programScenario();

// What a process end would have done: clears the state a run of the
// program leaves (its threads, the readers' raised stop flags, the link, the
// traffic, the reference data, the exit flags and pauses). A test that runs
// wWinMain calls it as it ends, so that no later test of the same process
// meets that run; ProgramRunTest also calls it as it starts.
void clearRunState();

class ProgramRunTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs wWinMain on its own thread.
    void start();
    // Waits for wWinMain to return, at most limit; its answer, or nullopt
    // when it did not return.
    std::optional<int> finish(std::chrono::seconds limit);
    // Presses the window's close button.
    static void close();

    // Looks every 10 ms until condition holds, at most limit.
    static bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit);
    // The threads of this process with that name.
    static int threadsNamed(std::string_view name);
    // How often text occurs in Log.txt (flushed first).
    static std::size_t logCount(std::string_view text);
    // Requests the traffic service answered for path.
    std::size_t served(const std::string& path);

    DownloadServer downloads{folders.root() / "downloads"};
    ServiceServer service{programScenario()};

private:
    std::jthread m_program;
    std::atomic<bool> m_returned{false};
    std::atomic<int> m_code{0};
};

} // namespace test

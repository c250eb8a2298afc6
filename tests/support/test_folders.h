// Each test gets its own temporary working folder and data folders, so tests
// never touch the real home folder and can run in parallel. The fixture
// changes into the working folder and points the roaming and local
// application-data folders at its own. Since a test binary also runs whole,
// in one process, it also puts the program-wide state no program reset
// covers back to its start (message line, settings, exit flags) before and
// after each test; fixtures reset their subsystem's run state with the
// program's own reset functions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test {

class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& work() const { return m_work; }
    const std::filesystem::path& roaming() const { return m_roaming; }
    const std::filesystem::path& local() const { return m_local; }

private:
    std::filesystem::path m_root, m_work, m_roaming, m_local, m_previous;
};

// Base fixture: fresh folders, log closed at the end.
class FolderTest : public ::testing::Test {
protected:
    TestFolders folders;
    void TearDown() override;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// The lines of Log.txt in the working folder (the log is flushed first).
std::string logText();

} // namespace test

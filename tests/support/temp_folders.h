// A fresh program folder for one process: a temporary working folder and
// data folders of its own, so nothing touches the real home folder and runs
// can go side by side. Construction changes into the working folder (each
// test, and each fuzz target, runs in its own process) and points the
// roaming and local application-data folders at its own. Needs no test
// framework, so the fuzz targets use it too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

// A new, empty folder in the temporary folder, named prefix and a random part.
std::filesystem::path makeTemporaryFolder(std::string_view prefix);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// The lines of Log.txt in the working folder (the log is flushed first).
std::string logText();

} // namespace test

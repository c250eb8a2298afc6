/*
 * Gives a test its own folder tree and makes the process use it through environment variables and
 * the working folder, then undoes the change of folder and deletes the tree. Small helpers read
 * and write whole files as bytes and fetch the log's text.
 */
#include "support/temp_folders.h"

#include "core/folders.h"
#include "core/log.h"

#include <fmt/format.h>
#include "platform/win32/environment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <random>

namespace fs = std::filesystem;

namespace test {

fs::path makeTemporaryFolder(std::string_view prefix) {
    // Made by create_directory, which fails when the name is taken: no other
    // process can have the folder.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // 48 random bits as twelve hex digits, padded with zeros: 255 becomes "0000000000ff".
        fs::path folder = fs::temp_directory_path() / fmt::format("{}{:012x}", prefix, random() & 0xFFFFFFFFFFFF);
        // An existing folder gives false and the loop draws another name; other failures throw at
        // once.
        if (fs::create_directory(folder))
            return folder;
    }
    throw std::runtime_error("no new temporary folder");
}

TestFolders::TestFolders() {
    m_root = makeTemporaryFolder("orvl-test-");
    m_work = m_root / "work";
    m_roaming = m_root / "roaming";
    m_local = m_root / "local";
    fs::create_directories(m_work);
    fs::create_directories(m_roaming);
    fs::create_directories(m_local);
    // The variables and the working folder are in place before gf_initFolders() runs.
    win32::setEnvironmentPath("ORVL_ROAMING_DIR", m_roaming);
    win32::setEnvironmentPath("ORVL_LOCAL_DIR", m_local);
    win32::setEnvironmentPath("HOME", m_root);
    m_previous = fs::current_path();
    fs::current_path(m_work);
    gf_initFolders();
}

TestFolders::~TestFolders() {
    // The log goes first, because Windows does not delete a file that is open, nor a folder that
    // is the current one. The error_code overloads keep a failed clean-up from throwing out of the
    // destructor.
    gf_closeLog();
    std::error_code ec;
    fs::current_path(m_previous, ec);
    // The variable's presence counts, not its value: even "0" keeps the folders.
    if (!std::getenv("ORVL_KEEP_TEST_FOLDERS"))
        fs::remove_all(m_root, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, std::string_view bytes) {
    // A bare name such as "Log.txt" has no parent, and create_directories would be given an empty
    // path.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The name is relative, so this reads the log of whatever folder is current at the call.
std::string logText() {
    gf_flushLog();
    return readFile("Log.txt");
}

} // namespace test

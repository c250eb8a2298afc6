#include "support/temp_folders.h"

#include "core/folders.h"
#include "core/log.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test {

TestFolders::TestFolders() {
    std::string pattern = (fs::temp_directory_path() / "orvl-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    m_work = m_root / "work";
    m_roaming = m_root / "roaming";
    m_local = m_root / "local";
    fs::create_directories(m_work);
    fs::create_directories(m_roaming);
    fs::create_directories(m_local);
    ::setenv("ORVL_ROAMING_DIR", m_roaming.c_str(), 1);
    ::setenv("ORVL_LOCAL_DIR", m_local.c_str(), 1);
    ::setenv("HOME", m_root.c_str(), 1);
    m_previous = fs::current_path();
    fs::current_path(m_work);
    gf_initFolders();
}

TestFolders::~TestFolders() {
    gf_closeLog();
    std::error_code ec;
    fs::current_path(m_previous, ec);
    if (!std::getenv("ORVL_KEEP_TEST_FOLDERS"))
        fs::remove_all(m_root, ec);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string logText() {
    gf_flushLog();
    return readFile("Log.txt");
}

} // namespace test

// The user's roaming application-data folder as the shell gives it, for the
// tests of a folder name that is not ASCII ("C:\Users\Jürgen\AppData\Roaming").
// On Windows the shell itself is made to answer it (the folder's entry in the
// user's registry, put back at the end) and the tests' override is lifted
// while it lives; on Linux the override names it.
#pragma once

#include <filesystem>

namespace test {

class RoamingFolder {
public:
    // Makes the folder: path on Linux, "C:\users\<user>\AppData\Roaming" on
    // Windows, where <user> is the last part of userFolder.
    explicit RoamingFolder(const std::filesystem::path& userFolder);
    ~RoamingFolder();
    RoamingFolder(const RoamingFolder&) = delete;
    RoamingFolder& operator=(const RoamingFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previousOverride;
    std::filesystem::path m_made; // what to remove at the end (Windows)
};

} // namespace test

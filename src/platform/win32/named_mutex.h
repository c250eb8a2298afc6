// The single-instance named mutex.
//
// Windows keeps a named mutex alive while any process holds it. The stand-in
// is an exclusive advisory lock (flock) on a file named after the mutex in
// the local application-data folder: a second holder fails while the first
// process lives, and the kernel drops the lock when a holder dies, so a
// crashed instance never blocks the next start.
#pragma once

#include <filesystem>
#include <string>

namespace win32 {

// What creating the mutex found. Windows creates a named mutex or reports
// ERROR_ALREADY_EXISTS; any other failure leaves the caller without one.
enum class MutexOutcome {
    created,       // this process holds it
    alreadyExists, // another process holds it
    failed,        // the lock file cannot be made or locked; problem() says why
};

class NamedMutex {
public:
    NamedMutex() = default;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    // Takes the mutex.
    MutexOutcome create(const std::string& name);
    bool held() const { return m_fd >= 0; }
    void release();
    // The lock file of the last create.
    const std::filesystem::path& lockFile() const { return m_lockFile; }
    // Why the last create failed (the system's text); empty otherwise.
    const std::string& problem() const { return m_problem; }

private:
    int m_fd = -1;
    std::filesystem::path m_lockFile;
    std::string m_problem;
};

} // namespace win32

// The single-instance named mutex.
//
// Windows keeps a named mutex alive while any process holds a handle to it,
// and closes the handles of a process that dies. On Linux the stand-in is an
// exclusive advisory lock (flock) on a file named after the mutex in the
// local application-data folder: a second holder fails while the first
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
    bool held() const;
    void release();
    // The lock file of the last create (Linux; empty on Windows).
    const std::filesystem::path& lockFile() const { return m_lockFile; }
    // What holds the instance, for messages: the lock file (Linux) or the
    // mutex's name (Windows).
    std::string holderName() const;
    // Why the last create failed (the system's text); empty otherwise.
    const std::string& problem() const { return m_problem; }

private:
#ifdef _WIN32
    void* m_handle = nullptr; // the mutex's handle
#else
    int m_fd = -1;
#endif
    std::filesystem::path m_lockFile;
    std::string m_problem;
    std::string m_name;
};

} // namespace win32

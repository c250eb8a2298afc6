// The single-instance named mutex.
//
// Windows keeps a named mutex alive while any process holds it. The stand-in
// is an exclusive advisory lock (flock) on a file named after the mutex in
// the local application-data folder: a second holder fails while the first
// process lives, and the kernel drops the lock when a holder dies, so a
// crashed instance never blocks the next start.
#pragma once

#include <string>

namespace win32 {

class NamedMutex {
public:
    NamedMutex() = default;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    // Takes the mutex. False when another process holds it, or when the lock
    // file cannot be made (the program then cannot tell whether it is alone,
    // and treats it as taken).
    bool create(const std::string& name);
    bool held() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

} // namespace win32

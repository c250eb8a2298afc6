/*
 * Reads a file's first bytes with plain system calls, so that errno reaches the caller; the other
 * two functions are thin wrappers.
 */
#include "platform/win32/files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace win32 {

std::optional<std::size_t> readFileStart(const std::filesystem::path& path, unsigned char* out,
                                         std::size_t size, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::size_t got = 0;
    // One read may return less than asked, so it repeats until the buffer is full or the file
    // ends.
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        // A folder opens for reading without complaint and fails only here.
        if (n < 0) {
            // Taken before close, which may overwrite errno.
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got;
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

} // namespace win32

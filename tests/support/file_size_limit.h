// A disk that refuses to grow files, for tests without root: the kernel's
// file-size limit fails every write past it with EFBIG ("File too large"),
// as a full disk fails it with ENOSPC. The limit holds for the whole
// process, so nothing should be printed to a file while it stands.
//
// Windows has no such limit: there canLimitFileSize() is false and a test
// that needs the limit skips, saying why.
#pragma once

#include <cstdint>

namespace test {

bool canLimitFileSize();
// Files of the process cannot grow past bytes (SIGXFSZ ignored meanwhile).
void limitFileSize(std::uintmax_t bytes);
// Back to no limit and the signal's default.
void unlimitFileSize();

// The limit for the life of a scope, lifted again when the scope is left
// by an exception too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes) { limitFileSize(bytes); }
    ~FileSizeLimit() { unlimitFileSize(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

} // namespace test

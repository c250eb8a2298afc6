// A disk that refuses to grow files, for tests without root: the kernel's
// file-size limit fails every write past it with EFBIG ("File too large"),
// as a full disk fails it with ENOSPC. The limit holds for the whole
// process, so nothing should be printed to a file while it stands.
#pragma once

#include <cstdint>

namespace test {

// Files of the process cannot grow past bytes (SIGXFSZ ignored meanwhile).
void limitFileSize(std::uintmax_t bytes);
// Back to no limit and the signal's default.
void unlimitFileSize();

} // namespace test

#include "support/file_size_limit.h"

namespace test {

// Windows limits no file's size per process; the tests that need the limit
// skip, and these are never reached.
bool canLimitFileSize() {
    return false;
}

void limitFileSize(std::uintmax_t) {}

void unlimitFileSize() {}

} // namespace test

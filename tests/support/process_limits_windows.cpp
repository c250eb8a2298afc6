#include "support/process_limits.h"

namespace test {

bool FileSizeLimit::available() {
    return false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

bool onWindows() {
    return true;
}

bool canFork() {
    return false;
}

std::optional<int> runInChild(const std::function<int()>&) {
    return std::nullopt;
}

} // namespace test

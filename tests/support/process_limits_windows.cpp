/*
 * Answers for Windows with constants; runInChild gives nothing and does not call its body.
 */
#include "support/process_limits.h"

namespace test {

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

// What some tests ask of the process that only some platforms give: child
// processes that share its state (fork). Where a platform lacks it, canFork()
// is false and the test skips, saying why. (The limit on the size of the
// files the process writes is file_size_limit.h's.)
#pragma once

#include <functional>
#include <optional>

namespace test {

// Whether the tests run on Windows (under Wine), where a few things the
// tests rely on differ (no symbolic links, death tests that start afresh).
bool onWindows();

// Runs body in a child process made by fork and answers its exit code, or
// nothing when the child did not exit normally. Windows cannot fork.
bool canFork();
std::optional<int> runInChild(const std::function<int()>& body);

} // namespace test

// Skips the test on Windows, printing the reason.
#define ORVL_SKIP_ON_WINDOWS(reason)                                                                         \
    if (test::onWindows())                                                                                   \
    GTEST_SKIP() << "on Windows: " << reason

// What some tests ask of the process that only some platforms give: a limit
// on the size of the files it writes (to make a write fail part way, as a
// full disk would) and child processes that share its state (fork). Where a
// platform lacks one, available() is false and the test skips, saying why.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace test {

// Files written while it lives stop growing at the limit; the write that
// would pass it fails instead of ending the process.
class FileSizeLimit {
public:
    static bool available();
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
};

// Whether the tests run on Windows (under Wine), where a few things the
// tests rely on differ (no symbolic links, death tests that start afresh).
bool onWindows();

// Runs body in a child process made by fork and answers its exit code, or
// nothing when the child did not exit normally. Windows cannot fork.
bool canFork();
std::optional<int> runInChild(const std::function<int()>& body);

} // namespace test

// Skips the test on Windows, printing the reason.
#define ORVL_SKIP_ON_WINDOWS(reason)                                                                       \
    if (test::onWindows())                                                                                 \
    GTEST_SKIP() << "on Windows: " << reason

/*
 * Runs a function in a forked child and hands its exit code back to the waiting parent.
 */
#include "support/process_limits.h"

#include <sys/wait.h>
#include <unistd.h>

namespace test {

bool onWindows() {
    return false;
}

bool canFork() {
    return true;
}

std::optional<int> runInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be written twice.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return std::nullopt;
    // Just the low eight bits survive: a body returning 256 reads as 0.
    return WEXITSTATUS(status);
}

} // namespace test

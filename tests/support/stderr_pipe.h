// What the program says on standard error during a test, caught through a
// pipe. gtest's own capture goes through a temporary file, which a test
// that limits the size of files (a disk that fails the program's writes)
// would fail as well.
#pragma once

#include <string>

namespace test {

class StderrPipe {
public:
    StderrPipe();
    ~StderrPipe();
    StderrPipe(const StderrPipe&) = delete;
    StderrPipe& operator=(const StderrPipe&) = delete;

    // Puts standard error back and answers what was said meanwhile (at most
    // what the pipe holds, 64 KiB). Once.
    std::string take();

private:
    int m_saved = -1;
    int m_read = -1;
};

} // namespace test

/*
 * Redirects descriptor 2 into a pipe and reads the pipe back once. m_saved keeps the original
 * descriptor and also marks the capture as running, so the destructor's take() does nothing after
 * a test's own.
 */
#include "support/stderr_pipe.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace test {

StderrPipe::StderrPipe() {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("no pipe for standard error");
    // Text buffered before the capture still goes to the old destination.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    m_read = fds[0];
}

StderrPipe::~StderrPipe() {
    take();
}

std::string StderrPipe::take() {
    if (m_saved < 0)
        return {};
    // Buffered text must reach the pipe before the descriptor is switched back, or it would be
    // missing from the answer.
    std::fflush(stderr);
    // The write end closes with this, so the read below meets its end.
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    m_saved = -1;
    std::string said;
    char buffer[4096];
    for (ssize_t n = 0; (n = ::read(m_read, buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(m_read);
    m_read = -1;
    return said;
}

} // namespace test

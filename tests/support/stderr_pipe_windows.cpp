#include "support/stderr_pipe.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>

namespace test {

// The C run time's descriptors: dup2 onto descriptor 2 also makes the pipe
// the process's standard error handle.
StderrPipe::StderrPipe() {
    int fds[2];
    if (::_pipe(fds, 64 * 1024, _O_BINARY) != 0)
        throw std::runtime_error("no pipe for standard error");
    std::fflush(stderr);
    m_saved = ::_dup(2);
    ::_dup2(fds[1], 2);
    ::_close(fds[1]);
    m_read = fds[0];
}

StderrPipe::~StderrPipe() {
    take();
}

std::string StderrPipe::take() {
    if (m_saved < 0)
        return {};
    std::fflush(stderr);
    // The write end closes with this, so the read below meets its end.
    ::_dup2(m_saved, 2);
    ::_close(m_saved);
    m_saved = -1;
    std::string said;
    char buffer[4096];
    for (int n = 0; (n = ::_read(m_read, buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::_close(m_read);
    m_read = -1;
    return said;
}

} // namespace test

/*
 * Sets and lifts the process's soft file-size limit, ignoring SIGXFSZ meanwhile so that an
 * oversized write returns an error instead of ending the process.
 */
#include "support/file_size_limit.h"

#include <csignal>
#include <sys/resource.h>

namespace test {

namespace {

void lf_setLimit(rlim_t bytes) {
    // Read first so that the hard limit goes back unchanged: once lowered, an unprivileged process
    // could not raise it again.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

bool canLimitFileSize() {
    return true;
}

void limitFileSize(std::uintmax_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    lf_setLimit(static_cast<rlim_t>(bytes));
}

void unlimitFileSize() {
    lf_setLimit(RLIM_INFINITY);
    std::signal(SIGXFSZ, SIG_DFL);
}

} // namespace test

#include "shell/exit_code.h"

#include "core/exit_request.h"
#include "core/message_line.h"
#include "core/write_failure.h"

#include <mutex>

int gf_finishExitCode() {
    if (g_exitReason.load() == ExitReason::systemError)
        return g_exitCodeSystemError;
    // A user error ends the run (the program waits for the close with the
    // error shown), and the simulator link's own failures end the program
    // with the error shown: either way the program did not do its job. So
    // does a file it could not write (the log among them), also when a
    // later step cleared the error that told it.
    if (g_writeFailed.load())
        return g_exitCodeError;
    std::lock_guard lock(g_messageLine.mutex);
    return g_messageLine.error.empty() ? g_exitCodeClosed : g_exitCodeError;
}

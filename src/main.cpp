// ORVL: fills a running flight simulator with real-world air traffic.
// The program takes no arguments; any that are given are ignored.
#include "shell/main_window.h"

#include <cstdio>
#include <cstdlib>

int main() {
    const int code = wWinMain();
    // A thread that would not end still uses the globals that returning
    // destroys; the log is closed and the simulator connection ended, so
    // nothing is lost by ending without destructors.
    if (g_threadsLeftRunning.load()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

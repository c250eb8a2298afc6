// ORVL: fills a running flight simulator with real-world air traffic.
// The program takes no arguments; any that are given are ignored.
#include "shell/main_window.h"

#include <cstdio>
#include <cstdlib>

int main() {
    const int code = wWinMain();
    // A thread that would not end still uses the globals that returning
    // destroys: end without destructors. The log is closed already; the
    // simulator ends a connection with the process that held it.
    if (g_threadsLeftRunning.load()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

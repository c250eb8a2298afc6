// ORVL: fills a running flight simulator with real-world air traffic.
// The program takes no arguments; any that are given are ignored.
#include "shell/main_window.h"

int main() {
    return wWinMain();
}

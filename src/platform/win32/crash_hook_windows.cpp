// Windows hands an unhandled structured exception (access violation, stack
// overflow, illegal instruction) to the filter the program installs; the C
// run time raises SIGABRT for abort(), which std::terminate calls, without
// reaching that filter, so both lead to the hook. After the hook, the fault
// goes on as it would have without it: the filter lets the system end the
// process, the abort handler hands back to the default one.
#include "platform/win32/crash_hook.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace win32 {
namespace {

std::atomic<void (*)()> s_hook{nullptr};
// Set by the first crashing thread; a second fault (in the hook itself, or on
// another thread at the same moment) goes straight on.
std::atomic<bool> s_crashing{false};
std::atomic<bool> s_installed{false};
LPTOP_LEVEL_EXCEPTION_FILTER s_previousFilter = nullptr;

void lf_runHook() {
    if (!s_crashing.exchange(true))
        if (void (*hook)() = s_hook.load())
            hook();
}

LONG WINAPI lf_onUnhandledException(EXCEPTION_POINTERS* info) {
    lf_runHook();
    return s_previousFilter ? s_previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void lf_onAbort(int signal) {
    lf_runHook();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void setCrashHook(void (*hook)()) {
    s_hook.store(hook);
    if (s_installed.exchange(true))
        return;
    s_previousFilter = ::SetUnhandledExceptionFilter(lf_onUnhandledException);
    std::signal(SIGABRT, lf_onAbort);
}

void crashAppend(const char* path, const char* data, std::size_t size) {
    // No allocation in a crashing process: the path is converted into a
    // buffer on the stack, by hand (UTF-8 in, as the log keeps it).
    wchar_t widePath[1024];
    std::size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    while (*p != 0 && n + 2 < sizeof widePath / sizeof widePath[0]) {
        char32_t cp = *p;
        int extra = 0;
        if (cp >= 0xF0)
            cp &= 0x07, extra = 3;
        else if (cp >= 0xE0)
            cp &= 0x0F, extra = 2;
        else if (cp >= 0xC0)
            cp &= 0x1F, extra = 1;
        ++p;
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
            cp = (cp << 6) | (*p & 0x3F);
        if (extra > 0)
            return; // not UTF-8: no file of that name to write
        if (cp >= 0x10000) {
            cp -= 0x10000;
            widePath[n++] = static_cast<wchar_t>(0xD800 + (cp >> 10));
            widePath[n++] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            widePath[n++] = static_cast<wchar_t>(cp);
        }
    }
    if (*p != 0)
        return;
    widePath[n] = 0;
    HANDLE file = ::CreateFileW(widePath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            break;
        data += written;
        size -= written;
    }
    ::CloseHandle(file);
}

} // namespace win32

// The last words of a crashing process.
//
// Windows hands an unhandled structured exception to a filter the program
// installs; here the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT, which std::terminate raises) play that part. The hook runs once,
// on the crashing thread, before the process dies the way it would have died
// without it: the signal's previous handler (a sanitizer's, or the default
// that ends the process) takes over when the hook returns.
//
// A hook runs inside a signal handler: it may not lock, allocate or use the
// C++ streams. crashAppend is the one safe way to write.
//
// Threads: installed once from any thread; runs on the crashing thread.
#pragma once

#include <cstddef>

namespace win32 {

// Installs the hook for every fatal signal; a later call replaces the hook.
void setCrashHook(void (*hook)());
// Appends size bytes to the file (created when missing). Safe inside the
// hook; a failure is silent, as nothing is left to report it to.
void crashAppend(const char* path, const char* data, std::size_t size);

} // namespace win32

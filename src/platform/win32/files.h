// The few file operations the program needs below the standard library:
// opening a file with every character of its name (exclusive creation
// included), reading a file's first bytes with the system's error code, and
// the process id that names temporary files.
//
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace win32 {

// Reads up to size bytes from the start of an existing file (opened for
// shared reading) and answers how many it got; nothing when the file cannot
// be opened or read, with the system's error code in error (a folder is no
// file: it gives an error too).
std::optional<std::size_t> readFileStart(const std::filesystem::path& path, unsigned char* out,
                                         std::size_t size, int& error);

// std::fopen of a path, with every character of its name. "x" after "w"
// creates the file only when nothing is at the path (a link there counts),
// on Windows too, whose C library (msvcrt) knows no "x".
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

unsigned long processId();

} // namespace win32

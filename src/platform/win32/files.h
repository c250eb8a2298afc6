// The few file operations the program needs below the standard library:
// making a file only where none is, reading a file's first bytes with the
// system's error code, and the process id that names temporary files.
//
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace win32 {

// Creates the file only when nothing is at the path and writes bytes to it:
// true when all of it was written (a file written in part is removed again),
// false when the write failed; nothing when something is at the path or the
// folder takes no new file.
std::optional<bool> createNewFile(const std::filesystem::path& path, std::string_view bytes);

// Reads up to size bytes from the start of an existing file (opened for
// shared reading) and answers how many it got; nothing when the file cannot
// be opened or read, with the system's error code in error (a folder is no
// file: it gives an error too).
std::optional<std::size_t> readFileStart(const std::filesystem::path& path, unsigned char* out,
                                         std::size_t size, int& error);

// std::filesystem::copy_file with overwrite_existing: true when copied, and
// the file-system error of "copy_file" when not. libstdc++ on Windows takes
// every existing target for the source itself (its file ids are all 0) and
// refuses the copy; the system's copy is used there.
bool copyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);

// std::fopen of a path, with every character of its name.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

unsigned long processId();

} // namespace win32

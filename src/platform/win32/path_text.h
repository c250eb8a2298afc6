// Paths and the program's text form, UTF-8, in both directions.
//
// On Windows a path holds UTF-16 and std::filesystem converts a narrow
// string through the ANSI code page, which mangles a folder such as
// "C:\Users\Jürgen" (and fails outright for letters outside the page).
// Every conversion between a path and text goes through these two, so it is
// UTF-8 on every platform; on Linux both are plain copies.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace win32 {

// The path's text in UTF-8 (the native separators kept).
std::string textFromPath(const std::filesystem::path& path);
// The path named by a UTF-8 text.
std::filesystem::path pathFromText(std::string_view utf8);

} // namespace win32

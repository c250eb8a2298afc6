// The few text and file helpers the embedded simulator needs. The stand-in
// keeps its own, so that it stays independent of the program it serves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace simconnect {

// ASCII letters upper-cased; simulator names and titles compare this way.
std::string gf_upperText(std::string_view text);
// Without leading and trailing blanks, tabs and line ends.
std::string gf_trimText(std::string_view text);
// UTF-16 code units as UTF-8; nothing when they are not valid UTF-16.
std::optional<std::string> gf_utf8OfUtf16(std::u16string_view units);
// Writes text to a temporary file beside path and renames it into place, so
// a reader never sees half a file. False when either step fails.
bool gf_replaceTextFile(const std::filesystem::path& path, std::string_view text);

} // namespace simconnect

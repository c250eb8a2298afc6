#include "platform/win32/path_text.h"

namespace win32 {

// char8_t round trips: std::filesystem then takes and gives UTF-8 on every
// platform, and on Linux copies the bytes as they are, valid UTF-8 or not.
std::string textFromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path pathFromText(std::string_view utf8) {
    return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

} // namespace win32

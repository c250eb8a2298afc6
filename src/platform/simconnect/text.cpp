/*
 * Locale-independent string helpers, and a file write that goes through a temporary file so that
 * the target is only ever replaced whole.
 */
#include "platform/simconnect/text.h"

#include "platform/win32/utf.h"

#include <fstream>
#include <system_error>

namespace simconnect {

std::string gf_upperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Text of blanks alone gives an empty string; otherwise "  ab " has first 2 and last 3, and two
// characters are kept.
std::string gf_trimText(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> gf_utf8OfUtf16(std::u16string_view units) {
    std::string out;
    // Empty input skips the converter and yields an empty string, not a failure.
    if (!units.empty() && win32::WideCharToMultiByte(units, out) != 0)
        return std::nullopt;
    return out;
}

bool gf_replaceTextFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path temporary = path;
    // Appended to the whole name (world.json.tmp), which keeps it in the target's directory for
    // the rename.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so the check after it also catches a late write error, as
        // well as a failed open.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace simconnect

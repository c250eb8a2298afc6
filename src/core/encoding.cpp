#include "core/encoding.h"
#include "core/log.h"
#include "core/message_line.h"
#include "platform/win32/utf.h"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::overflow_error gf_lengthOverflowError() {
    return std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
}

std::u16string gf_utf8ToUtf16(std::string_view text) {
    std::u16string out;
    if (text.empty())
        return out;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw gf_lengthOverflowError();
    if (const auto error = win32::MultiByteToWideChar(text, out); error != 0) {
        throw win32::Utf8ConversionException(
            error == win32::ERROR_NO_UNICODE_TRANSLATION
                ? "Invalid UTF-8 sequence found in input string."
                : "Cannot convert from UTF-8 to UTF-16 (MultiByteToWideChar failed).",
            error, 0);
    }
    return out;
}

std::string gf_utf16ToUtf8(std::u16string_view text) {
    std::string out;
    if (text.empty())
        return out;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw gf_lengthOverflowError();
    if (const auto error = win32::WideCharToMultiByte(text, out); error != 0) {
        throw win32::Utf8ConversionException(
            error == win32::ERROR_NO_UNICODE_TRANSLATION
                ? "Invalid UTF-16 sequence found in input string."
                : "Cannot convert from UTF-16 to UTF-8 (WideCharToMultiByte failed).",
            error, 1);
    }
    return out;
}

int gf_detectEncoding(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        gf_logLine(fmt::format("cannot open file {} for character encoding, err: {}", path.string(), errno));
        return kEncodingNoFile;
    }
    unsigned char bom[3] = {0, 0, 0};
    in.read(reinterpret_cast<char*>(bom), 3);
    const auto got = in.gcount();
    if (got >= 2 && bom[0] == 0xFF && bom[1] == 0xFE)
        return kEncodingUtf16Le;
    if (got >= 2 && bom[0] == 0xFE && bom[1] == 0xFF)
        return kEncodingUtf16Be;
    if (got == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)
        return kEncodingUtf8Bom;
    return kEncodingPlain;
}

namespace {

bool lf_readBytes(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    return true;
}

// Splits 8-bit text at LF; a CR before the LF is dropped, and a last line
// without a line end is kept.
void lf_splitLines(std::string_view text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text.substr(start, stop - start));
        if (last)
            break;
        start = end + 1;
    }
}

// UTF-16 lines: each line (ending at U+000A) is converted on its own and
// loses one final CR, so a conversion error keeps the lines before it.
void lf_readWideLines(std::u16string_view units, std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < units.size()) {
        auto end = units.find(u'\n', start);
        const bool last = end == std::u16string_view::npos;
        if (last)
            end = units.size();
        std::string line = gf_utf16ToUtf8(units.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (last)
            break;
        start = end + 1;
    }
}

// Decodes the 16-bit units; the byte-order mark decides the order and is not
// delivered, big endian without one.
std::u16string lf_decodeUtf16(std::string_view bytes) {
    std::size_t pos = 0;
    bool little = false;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE)
            little = true, pos = 2;
        else if (b0 == 0xFE && b1 == 0xFF)
            pos = 2;
    }
    std::u16string units((bytes.size() - pos) / 2, u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
    for (std::size_t i = 0; i < units.size(); ++i, p += 2)
        units[i] =
            little ? static_cast<char16_t>(p[0] | (p[1] << 8)) : static_cast<char16_t>((p[0] << 8) | p[1]);
    return units;
}

} // namespace

bool gf_readTextFileUtf8(int code, const std::filesystem::path& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!lf_readBytes(path, bytes))
        return false;
    if (code == kEncodingUtf16Le || code == kEncodingUtf16Be) {
        try {
            const std::u16string units = lf_decodeUtf16(bytes);
            lf_readWideLines(units, lines);
            // A half character at the end is a truncated file.
            if (bytes.size() % 2 != 0)
                throw std::runtime_error(fmt::format("odd byte count in {}", path.string()));
        } catch (const win32::Utf8ConversionException& e) {
            gf_showError(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()));
            return false;
        } catch (const std::runtime_error& e) {
            gf_showError(std::string("conversion from error from utf16 to utf8: ") + e.what());
            return false;
        }
        return true;
    }
    std::string_view text = bytes;
    if (code == kEncodingUtf8Bom && text.size() >= 3)
        text.remove_prefix(3);
    lf_splitLines(text, lines);
    return true;
}

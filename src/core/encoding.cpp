#include "core/encoding.h"
#include "core/log.h"
#include "core/message_line.h"
#include "platform/win32/files.h"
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
            error == win32::kNoUnicodeTranslation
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
            error == win32::kNoUnicodeTranslation
                ? "Invalid UTF-16 sequence found in input string."
                : "Cannot convert from UTF-16 to UTF-8 (WideCharToMultiByte failed).",
            error, 1);
    }
    return out;
}

int gf_detectEncoding(const std::filesystem::path& path) {
    unsigned char bom[3] = {0, 0, 0};
    // A folder is no file either, as Windows says when asked to open one.
    int error = 0;
    const std::optional<std::size_t> got = win32::readFileStart(path, bom, sizeof bom, error);
    if (!got) {
        gf_logLine(fmt::format("cannot open file {} for character encoding, err: {}", path.string(), error));
        return kEncodingNoFile;
    }
    if (*got >= 2 && bom[0] == 0xFF && bom[1] == 0xFE)
        return kEncodingUtf16Le;
    if (*got >= 2 && bom[0] == 0xFE && bom[1] == 0xFF)
        return kEncodingUtf16Be;
    if (*got == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)
        return kEncodingUtf8Bom;
    return kEncodingPlain;
}

namespace {

// Splits 8-bit text at LF; a CR before the LF is dropped, and a last line
// without a line end is kept.
void lf_readNarrowLines(std::istream& in, std::vector<std::string>& lines) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
}

// Appends one UTF-16 line, converted and without its final CR.
void lf_appendWideLine(std::u16string_view units, std::vector<std::string>& lines) {
    std::string line = gf_utf16ToUtf8(units);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    lines.push_back(std::move(line));
}

// UTF-16 lines, read in blocks so a large file never needs a buffer of its
// own size (fresh multi-megabyte buffers cost more in page faults than the
// conversion). Each line (ending at U+000A) is converted on its own, so a
// conversion error keeps the lines before it. The byte-order mark decides
// the byte order and is not delivered; big endian without one.
void lf_readWideLines(std::istream& in, const std::filesystem::path& path, std::vector<std::string>& lines) {
    constexpr std::size_t kBlock = 64 * 1024;
    char block[kBlock];
    std::u16string line;
    bool little = false;
    bool first = true;
    int carry = -1; // the first byte of a unit split across two blocks
    while (in.read(block, kBlock) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t pos = 0;
        auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(block[i]); };
        while (pos < got) {
            unsigned b0, b1;
            if (carry >= 0) {
                b0 = static_cast<unsigned>(carry), b1 = byteAt(pos), pos += 1, carry = -1;
            } else if (pos + 1 < got) {
                b0 = byteAt(pos), b1 = byteAt(pos + 1), pos += 2;
            } else {
                carry = byteAt(pos), pos += 1;
                break;
            }
            if (first) {
                first = false;
                if (b0 == 0xFF && b1 == 0xFE) {
                    little = true;
                    continue;
                }
                if (b0 == 0xFE && b1 == 0xFF)
                    continue;
            }
            const auto unit = static_cast<char16_t>(little ? (b0 | (b1 << 8)) : ((b0 << 8) | b1));
            if (unit == u'\n') {
                lf_appendWideLine(line, lines);
                line.clear();
            } else {
                line.push_back(unit);
            }
        }
    }
    if (!line.empty())
        lf_appendWideLine(line, lines);
    // A half character at the end is a truncated file.
    if (carry >= 0)
        throw std::runtime_error(fmt::format("odd byte count in {}", path.string()));
}

} // namespace

bool gf_readTextFileUtf8(int code, const std::filesystem::path& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    if (code == kEncodingUtf16Le || code == kEncodingUtf16Be) {
        try {
            lf_readWideLines(in, path, lines);
        } catch (const win32::Utf8ConversionException& e) {
            gf_showError(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()));
            return false;
        } catch (const std::runtime_error& e) {
            gf_showError(std::string("conversion from error from utf16 to utf8: ") + e.what());
            return false;
        }
        return true;
    }
    const std::size_t first = lines.size();
    lf_readNarrowLines(in, lines);
    if (code == kEncodingUtf8Bom && lines.size() > first && lines[first].size() >= 3)
        lines[first].erase(0, 3);
    return true;
}

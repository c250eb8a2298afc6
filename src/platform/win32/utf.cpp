/*
 * Converts strictly between UTF-8 and UTF-16, one code point per loop pass. The two functions
 * share no state; each overwrites the caller's output and stops at the first malformed sequence.
 * Input is checked before its code point is written, so a failure leaves only whole characters in
 * the output.
 */
#include "platform/win32/utf.h"

namespace win32 {

std::uint32_t MultiByteToWideChar(std::string_view in, std::u16string& out) {
    out.clear();
    // UTF-16 needs at most one unit per UTF-8 byte, so this capacity covers the whole result.
    out.reserve(in.size());
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Sequence length and the smallest code point it may carry; the
        // minimum rules out overlong forms (C0, C1, E0 80.., F0 80..).
        std::size_t len;
        char32_t cp;
        char32_t min;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            // Stray continuation bytes (80 to BF) and F8 to FF cannot start a sequence.
            return kNoUnicodeTranslation;
        }
        // Must precede the loop below, which reads up to p[i + len - 1]; i < n keeps the
        // subtraction from wrapping.
        if (n - i < len)
            return kNoUnicodeTranslation;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char b = p[i + k];
            if ((b & 0xC0) != 0x80)
                return kNoUnicodeTranslation;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return kNoUnicodeTranslation;
        // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return 0;
}

std::uint32_t WideCharToMultiByte(std::u16string_view in, std::string& out) {
    // Written into a buffer of the largest size (3 bytes per unit) and cut
    // back: the per-character appends dominated the livery scan's reads.
    const std::size_t n = in.size();
    out.resize(n * 3);
    char* o = out.data();
    std::uint32_t result = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = in[i];
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The length test comes first, so a high surrogate ending the input fails without
            // reading past it.
            if (i + 1 >= n || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) {
                result = kNoUnicodeTranslation;
                break;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            result = kNoUnicodeTranslation;
            break;
        }
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Two units in, four bytes out: still within 3 bytes per unit.
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Errors break out of the loop rather than return, so this cut also removes the unused tail
    // after a failure.
    out.resize(static_cast<std::size_t>(o - out.data()));
    return result;
}

} // namespace win32

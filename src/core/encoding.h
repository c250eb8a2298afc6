// Character encodings: UTF-8 inside the program, UTF-16 at the Windows
// boundary, and the text files the program meets in any of four encodings
// (UTF-16 LE/BE, UTF-8 with or without a byte-order mark, plain 8-bit).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Encoding codes of gf_detectEncoding.
enum : int {
    kEncodingPlain = 0,   // no byte-order mark: read byte for byte
    kEncodingUtf16Le = 1, // FF FE
    kEncodingUtf16Be = 2, // FE FF
    kEncodingUtf8Bom = 3, // EF BB BF
    kEncodingNoFile = 5,  // the file cannot be opened
};

// Both throw win32::Utf8ConversionException on invalid input, and
// std::overflow_error for a text longer than a Windows int can count.
std::u16string gf_utf8ToUtf16(std::string_view text);
std::string gf_utf16ToUtf8(std::u16string_view text);
std::overflow_error gf_lengthOverflowError();

// The encoding code of a file from its byte-order mark. A UTF-8 mark counts
// only with all three bytes. A file that cannot be opened is logged and
// gives kEncodingNoFile.
int gf_detectEncoding(const std::filesystem::path& path);
// Appends the file's lines, as UTF-8 without line ends (a trailing CR is
// removed), to lines. True when the file was read whole; a UTF-16
// conversion error is shown and logged, and the lines before it stay.
bool gf_readTextFileUtf8(int code, const std::filesystem::path& path, std::vector<std::string>& lines);

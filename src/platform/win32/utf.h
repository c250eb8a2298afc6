// UTF-8 <-> UTF-16 conversion as Windows does it with code page 65001 and
// invalid characters rejected (MB_ERR_INVALID_CHARS, WC_ERR_INVALID_CHARS):
// overlong forms, encoded surrogates, code points above U+10FFFF, truncated
// sequences and lone UTF-16 surrogates all fail with error 1113
// (ERROR_NO_UNICODE_TRANSLATION). Nothing is replaced or skipped.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win32 {

// Windows' ERROR_NO_UNICODE_TRANSLATION (whose name the system headers take).
inline constexpr std::uint32_t kNoUnicodeTranslation = 1113;

// A failed conversion: the Windows error code and the direction
// (0 UTF-8 to UTF-16, 1 UTF-16 to UTF-8).
class Utf8ConversionException : public std::runtime_error {
public:
    Utf8ConversionException(const std::string& message, std::uint32_t errorCode, std::uint32_t direction)
        : std::runtime_error(message), m_errorCode(errorCode), m_direction(direction) {}
    std::uint32_t errorCode() const { return m_errorCode; }
    std::uint32_t direction() const { return m_direction; }

private:
    std::uint32_t m_errorCode;
    std::uint32_t m_direction;
};

// Each converts the whole input into out and answers 0, or answers the
// Windows error code; out then holds what was converted before the fault.
std::uint32_t MultiByteToWideChar(std::string_view in, std::u16string& out);
std::uint32_t WideCharToMultiByte(std::u16string_view in, std::string& out);

} // namespace win32

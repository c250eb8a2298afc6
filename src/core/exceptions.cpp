/*
 * Formats the numeric code into the text given to std::runtime_error, so code 7 with "no key"
 * reads "7: no key".
 */
#include "core/exceptions.h"

#include <fmt/format.h>

namespace orv {

UserErrorException::UserErrorException(int code, const std::string& message)
    : std::runtime_error(code == 99 ? message : fmt::format("{}: {}", code, message)) {}

SysErrorException::SysErrorException(int code, const std::string& text)
    : std::runtime_error(fmt::format("sys error {}: {}", code, text)) {}

} // namespace orv

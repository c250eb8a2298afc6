// The two exception classes through which the program reports failures.
// Both carry only their text; the numeric code is written into it, so a
// catcher that needs the code reads it from the text.
#pragma once

#include <stdexcept>
#include <string>

namespace orv {

// A condition the user must fix; the central reporter shows the text on the
// message line. Text "{code}: {message}", or the message alone for code 99
// (the new-version announcement).
class UserErrorException : public std::runtime_error {
public:
    UserErrorException(int code, const std::string& message);
};

// A system fault. Text "sys error {code}: {text}".
class SysErrorException : public std::runtime_error {
public:
    SysErrorException(int code, const std::string& text);
};

} // namespace orv

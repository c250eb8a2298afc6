/*
 * Goes through the wide environment calls, so no text passes the ANSI code page. Names and UTF-8
 * values are widened by lf_wide on the way in. On the way out, text is converted back to UTF-8,
 * while a path takes the wide value as it is.
 */
#include "platform/win32/environment.h"
#include "platform/win32/utf.h"

#include <cstdlib>
#include <cwchar>

namespace win32 {
namespace {

// Names are ASCII; values are converted strictly (nothing replaced).
std::wstring lf_wide(std::string_view utf8) {
    std::u16string units;
    MultiByteToWideChar(utf8, units);
    return std::wstring(units.begin(), units.end());
}

} // namespace

std::optional<std::string> environmentText(const char* name) {
    const wchar_t* value = ::_wgetenv(lf_wide(name).c_str());
    if (!value)
        return std::nullopt;
    std::string out;
    // wchar_t is 16 bits on Windows, so the value can be viewed as UTF-16 units without a copy.
    WideCharToMultiByte(std::u16string_view(reinterpret_cast<const char16_t*>(value), std::wcslen(value)), out);
    return out;
}

std::filesystem::path environmentPath(const char* name) {
    const wchar_t* value = ::_wgetenv(lf_wide(name).c_str());
    if (!value || !*value)
        return {};
    return std::filesystem::path(value);
}

void setEnvironment(const char* name, const std::string& utf8Value) {
    // An empty value would remove the variable; no caller sets one.
    ::_wputenv_s(lf_wide(name).c_str(), lf_wide(utf8Value).c_str());
}

void setEnvironmentPath(const char* name, const std::filesystem::path& value) {
    ::_wputenv_s(lf_wide(name).c_str(), value.c_str());
}

// The C run time treats an empty value as a request to remove the variable.
void unsetEnvironment(const char* name) {
    ::_wputenv_s(lf_wide(name).c_str(), L"");
}

} // namespace win32

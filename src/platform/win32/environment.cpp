/*
 * Reads and changes the environment through the C library with no conversion, as narrow strings
 * are the native form here.
 */
#include "platform/win32/environment.h"

#include <cstdlib>

namespace win32 {

std::optional<std::string> environmentText(const char* name) {
    // Copied at once: a later setenv or unsetenv may invalidate getenv's pointer.
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

std::filesystem::path environmentPath(const char* name) {
    // Set but empty counts as unset, so callers can test the path with empty() and fall back.
    if (const char* value = std::getenv(name); value && *value)
        return value;
    return {};
}

void setEnvironment(const char* name, const std::string& utf8Value) {
    ::setenv(name, utf8Value.c_str(), 1);
}

void setEnvironmentPath(const char* name, const std::filesystem::path& value) {
    ::setenv(name, value.c_str(), 1);
}

void unsetEnvironment(const char* name) {
    ::unsetenv(name);
}

} // namespace win32

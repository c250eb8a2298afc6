// The process environment in the program's own text form, UTF-8.
//
// Windows keeps the environment in UTF-16; its narrow getenv answers in the
// ANSI code page, which turns a folder such as "C:\Users\Jürgen" into other
// bytes. These read and write it through UTF-8 on every platform, so a path
// taken from the environment keeps every character.
//
// Threads: as getenv and setenv, not safe against a writer on another thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace win32 {

// The value, or nothing when the variable is not set.
std::optional<std::string> environmentText(const char* name);
// The value as a path; empty when the variable is unset or empty.
std::filesystem::path environmentPath(const char* name);
// Sets (replaces) or removes a variable of this process.
void setEnvironment(const char* name, const std::string& utf8Value);
void setEnvironmentPath(const char* name, const std::filesystem::path& value);
void unsetEnvironment(const char* name);

} // namespace win32

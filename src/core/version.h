// Program and data-set versions: three-part numbers, "{}.{}.{}", ordered by
// major, minor, patch. 0.0.0 stands for no version (a missing or unreadable
// version file).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
    auto operator<=>(const Version&) const = default;
};

// The running program's version, parsed from the built-in text at start.
// Written once during static initialisation; read by any thread.
extern const Version g_programVersion;

// A whole-text match of three digit runs separated by any one character
// ("10.7.1", "10-7-1"), else a one-line JSON object with "major", "minor" and
// "patch". Never throws: on an error the parts read so far keep their values.
Version gf_parseVersion(std::string_view text);
std::string gf_formatVersion(const Version& version);

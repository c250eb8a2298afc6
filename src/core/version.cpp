#include "core/version.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

const Version g_programVersion = gf_parseVersion("10.7.1");

namespace {

bool lf_isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The version pattern (\d+).(\d+).(\d+) over the whole text, with the
// backtracking order of a regular-expression engine: the first run as long as
// possible, then the second; the separators are any character but a line end
// (a digit too, so "10701" reads as 1.7.1). Linear in the text's length.
bool lf_matchThreeNumbers(std::string_view text, std::string_view parts[3]) {
    const std::size_t n = text.size();
    if (n < 5)
        return false;
    // The first two non-digits and the last one decide every bound.
    std::size_t first = n, second = n, last = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (lf_isDigit(text[i]))
            continue;
        if (first == n)
            first = i;
        else if (second == n)
            second = i;
        last = i;
    }
    auto isSeparator = [&](std::size_t i) { return text[i] != '\n' && text[i] != '\r'; };
    // The first run [0,end1) must be all digits: end1 <= first.
    for (std::size_t end1 = std::min(first, n - 4); end1 >= 1; --end1) {
        if (!isSeparator(end1))
            continue;
        // The second run starts at end1 + 1 and stops at the next non-digit.
        const std::size_t nextNonDigit = first > end1 ? first : second;
        const std::size_t hi = std::min(n - 2, nextNonDigit);
        // The third run (end2, n) must be all digits.
        std::size_t lo = end1 + 2;
        if (last != n && last > end1)
            lo = std::max(lo, last);
        for (std::size_t end2 = hi; end2 >= lo && end2 != 0; --end2) {
            if (!isSeparator(end2))
                continue;
            parts[0] = text.substr(0, end1);
            parts[1] = text.substr(end1 + 1, end2 - end1 - 1);
            parts[2] = text.substr(end2 + 1);
            return true;
        }
    }
    return false;
}

// One member of the JSON form; throws when it is missing, not a whole number
// or outside the 32-bit range (which a plain conversion would wrap), and that
// ends the parsing.
std::int32_t lf_versionMember(const nlohmann::json& json, const char* name) {
    const auto& member = json.at(name);
    if (member.is_number_unsigned() && member.get<std::uint64_t>() <= INT32_MAX)
        return static_cast<std::int32_t>(member.get<std::uint64_t>());
    if (member.is_number_integer() && !member.is_number_unsigned()) {
        const auto value = member.get<std::int64_t>();
        if (value >= INT32_MIN && value <= INT32_MAX)
            return static_cast<std::int32_t>(value);
    }
    if (member.is_number_float()) {
        const double value = member.get<double>();
        if (value >= INT32_MIN && value <= INT32_MAX &&
            value == static_cast<double>(static_cast<std::int64_t>(value)))
            return static_cast<std::int32_t>(value);
    }
    throw std::out_of_range(fmt::format("version member \"{}\" is not a 32-bit integer", name));
}

} // namespace

Version gf_parseVersion(std::string_view text) {
    Version v;
    // A line written on Windows and read without its CR stripped.
    while (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.empty())
        return v;
    try {
        std::string_view parts[3];
        if (lf_matchThreeNumbers(text, parts)) {
            v.major = std::stoi(std::string(parts[0]));
            v.minor = std::stoi(std::string(parts[1]));
            v.patch = std::stoi(std::string(parts[2]));
            return v;
        }
        const auto json = nlohmann::json::parse(text);
        v.major = lf_versionMember(json, "major");
        v.minor = lf_versionMember(json, "minor");
        v.patch = lf_versionMember(json, "patch");
    } catch (const std::exception&) {
        // Partial result by design: the callers treat 0 parts as unknown.
    }
    return v;
}

std::string gf_formatVersion(const Version& version) {
    return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

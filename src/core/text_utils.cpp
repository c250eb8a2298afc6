/*
 * Cuts raw text into trimmed pieces, tests and converts it, and builds banner, plural and number
 * text for output. The splitters rest on gf_trim, and gf_normalizeCommaList joins their pieces
 * again. Malformed input is answered with an empty or unchanged text, or with a returned message.
 */
#include "core/text_utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

const std::string g_whitespace = " \t\n\r";

std::string gf_trim(std::string_view text) {
    const auto first = text.find_first_not_of(g_whitespace);
    if (first == std::string_view::npos)
        return {};
    // A character outside the whitespace set exists from here on, so last is valid: for "  ab "
    // first is 2, last 3 and the length 2.
    const auto last = text.find_last_not_of(g_whitespace);
    return std::string(text.substr(first, last - first + 1));
}

namespace {

std::vector<std::string> lf_split(std::string_view text, char separator, std::size_t reserve) {
    std::vector<std::string> pieces;
    pieces.reserve(reserve);
    std::size_t start = 0;
    // The bound drops an empty last piece: "a;b;" leaves start at 4, the size, after b and the
    // loop ends, while "a;;b" still yields an empty middle piece.
    while (start < text.size()) {
        const auto pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            pieces.push_back(gf_trim(text.substr(start)));
            break;
        }
        pieces.push_back(gf_trim(text.substr(start, pos - start)));
        start = pos + 1;
    }
    return pieces;
}

} // namespace

std::vector<std::string> gf_splitSemicolon(std::string_view text) {
    return lf_split(text, ';', 16);
}
std::vector<std::string> gf_splitComma(std::string_view text) {
    return lf_split(text, ',', 24);
}

void gf_normalizeCommaList(std::string& text) {
    if (text.find_first_of(g_whitespace) == std::string::npos)
        return;
    std::string joined;
    for (const auto& piece : gf_splitComma(text)) {
        joined += piece;
        joined += ',';
    }
    // Removes the comma added after the final piece, so "a, b," becomes "a,b" and a lone blank
    // becomes an empty text.
    if (!joined.empty())
        joined.pop_back();
    text = std::move(joined);
}

std::string gf_quotedText(std::string_view text) {
    const auto open = text.find('"');
    if (open == std::string_view::npos)
        return std::string(text);
    const auto close = text.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

std::string gf_splitAtColon(std::string_view text, std::string& second) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        second.clear();
        return std::string(text);
    }
    if (text.find(':', colon + 1) == std::string_view::npos)
        second = std::string(text.substr(colon + 1));
    return std::string(text.substr(0, colon));
}

std::string gf_upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool gf_equalsUpperCased(std::string_view expected, std::string_view text) {
    return expected == gf_upperAscii(text);
}

bool gf_isStarredForm(std::string_view name, std::string_view text) {
    // The length test comes first, so back() is not reached on an empty text.
    return text.size() == name.size() + 1 && text.back() == '*' && text.substr(0, name.size()) == name;
}

const char* gf_pluralS(long long count) {
    return (count >= 0 && count != 1) ? "s" : "";
}

// n = width1 + width2, made even. Without a title: n stars. With a title that
// fits (n > L + 2): n/2 - 1 stars, blank, title, blank, n/2 - 1 stars. Else
// the title alone. Optional line feeds before and after.
std::string gf_bannerLine(int width1, int width2, bool leadingLineEnd, bool trailingLineEnd,
                          std::string_view title) {
    int n = width1 + width2;
    if (n % 2 != 0)
        ++n;
    std::string out;
    if (leadingLineEnd)
        out += '\n';
    const int length = static_cast<int>(title.size());
    if (title.empty()) {
        // A negative sum is held at 0, as the cast would turn it into a huge count.
        out.append(static_cast<std::size_t>(std::max(n, 0)), '*');
    } else if (n > length + 2) {
        // The title comes on top of n: widths 40 and 39 give 80, so 39 stars on each side, and a
        // five-letter title makes 85 characters. A title that gets here has n of at least 4, so
        // one star or more.
        const std::string stars(static_cast<std::size_t>(n / 2 - 1), '*');
        out += stars;
        out += ' ';
        out += title;
        out += ' ';
        out += stars;
    } else {
        out += title;
    }
    if (trailingLineEnd)
        out += '\n';
    return out;
}

std::string gf_formatOneDecimal(float value) {
    // An infinity or NaN leaves a NaN remainder, which fails this test and takes the one-decimal
    // format.
    if (std::fmod(value, 1.0f) == 0.0f)
        return fmt::format("{:.0f}", value);
    return fmt::format("{:.1F}", value);
}

namespace {

bool lf_isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

const char* gf_leadingInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && lf_isBlank(text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Unsigned, so that a second sign is no digit.
    std::uint32_t magnitude = 0;
    // On overflow from_chars leaves magnitude at 0, so that failure is known from the error code
    // alone, not from signedValue.
    const std::errc error = std::from_chars(text.data() + i, text.data() + text.size(), magnitude).ec;
    if (error == std::errc::invalid_argument)
        return "invalid stoi argument";
    // 64 bits hold both signs of any magnitude: "-2147483648" passes, although 2147483648 without
    // the sign is out of range.
    const std::int64_t signedValue = negative ? -std::int64_t{magnitude} : std::int64_t{magnitude};
    if (error == std::errc::result_out_of_range || signedValue < std::numeric_limits<std::int32_t>::min() ||
        signedValue > std::numeric_limits<std::int32_t>::max())
        return "stoi argument out of range";
    value = static_cast<std::int32_t>(signedValue);
    return nullptr;
}

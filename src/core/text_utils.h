// Text helpers of the configuration and data files and of log and window
// texts. Stateless; callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The trimmers' whitespace: blank, tab, line feed, carriage return.
extern const std::string g_whitespace;

std::string gf_trim(std::string_view text);
// Split at ';' or ',' and trim each piece. Empty pieces between separators
// stay; a separator at the very end adds no empty last piece; an empty text
// gives no piece.
std::vector<std::string> gf_splitSemicolon(std::string_view text);
std::vector<std::string> gf_splitComma(std::string_view text);
// In place: a comma list holding any whitespace is rebuilt from its trimmed
// pieces; one without whitespace is left as it is.
void gf_normalizeCommaList(std::string& text);
// The text between the first two double quotes; the whole text without a
// quote; empty when the closing quote is missing or the quotes are adjacent.
std::string gf_quotedText(std::string_view text);
// The part before the first ':'; second gets the part after it. Without a
// colon the whole text is returned and second emptied; with a second colon
// second is left unchanged.
std::string gf_splitAtColon(std::string_view text, std::string& second);
// Whether text, with a-z upper-cased, equals expected exactly.
bool gf_equalsUpperCased(std::string_view expected, std::string_view text);
// Whether text is name followed by one '*'.
bool gf_isStarredForm(std::string_view name, std::string_view text);
// "s" unless the count is 1 or negative.
const char* gf_pluralS(long long count);
// A log banner of '*' around an optional title; see the comment in the source.
std::string gf_bannerLine(int width1, int width2, bool leadingLineEnd, bool trailingLineEnd,
                          std::string_view title);
// "3" for 3.0, "2.5" for 2.5, "3.0" for 2.96.
std::string gf_formatOneDecimal(float value);
// Upper-cases a-z only (the data files' codes are ASCII).
std::string gf_upperAscii(std::string_view text);
// The whole number at the start of the text as std::stoi reads it: leading
// blanks (the C library's six) skipped, an optional sign, the digits, whatever
// follows ignored. Nothing on success; else the failure's text, worded as the
// log has always shown it ("invalid stoi argument", "stoi argument out of
// range"), and value is left as it was. No allocation, no exception.
const char* gf_leadingInt(std::string_view text, std::int32_t& value);

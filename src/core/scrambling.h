// The coded forms in which the data base and the registration-code file store
// registrations, airline codes and ICAO type designators.
//
// Every form shifts characters by fixed per-position amounts inside the range
// "-" (45) .. "Z" (90) and brings a result back into that range with one step
// of 46. The constants below are this program's own: the reference-data maker
// (tools/refdata_maker) codes with them and the program restores with them, so
// a data set coded with other constants cannot be read. The functions keep no
// state and may run on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Offsets of the registration form, one per character position 0..23.
extern const std::array<std::uint32_t, 24> g_regcodeKeyTable;

// The first and last character of the coded range.
inline constexpr int g_codedFirst = 45; // '-'
inline constexpr int g_codedLast = 90;  // 'Z'

// True when every character of the text lies in the coded range, so that a
// coding of it restores to the same text.
bool gf_inCodedRange(std::string_view text);

// Restores a registration. A stored text longer than 24 characters (other than
// "+" characters, which are copied) throws std::out_of_range.
std::string gf_unscrambleRegcode(std::string_view stored);
// Codes a registration. A lower-case letter logs "lower case in regcode encryp
// {}" and throws std::runtime_error("regcode encrypt error"); a registration of
// one or of 25 and more characters is logged as an error line first.
std::string lf_scrambleRegcode(std::string_view registration);

// Restores an airline or operator code: 6 stored characters give 3, 3 are taken
// as an uncoded code (error line), 0 give the empty text; any other length
// throws std::runtime_error("decrypt airl \"{}\" error").
std::string lf_unscrambleAirline(std::string_view stored);
// Codes a 3-character airline code into its 6-character stored form; the empty
// text stays empty. Any other length throws std::invalid_argument.
std::string gf_scrambleAirline(std::string_view code);

// Restores a type designator: 2, 3 and 4 stored characters give as many; a
// longer text is read as the 2-character form of its first two characters; a
// text of one character has no restored form and throws
// std::runtime_error("decrypt type \"{}\" error").
std::string lf_unscrambleType(std::string_view stored);
// Codes a type designator of 2 to 4 characters; the empty text stays empty.
// Any other length throws std::invalid_argument.
std::string gf_scrambleType(std::string_view type);

// Readers of single aircraft.cfg lines: one key per reader, each a pure
// function of the line, so any number of scan tasks use them at once.
//
// A key line is recognised with the semantics of the whole-line,
// case-insensitive pattern "\s*(key)\s*=\s*(.*\S)\s*": the key at the start
// of the line after optional white space, then "=", and the value from the
// first to the last non-blank character (a comment behind it belongs to the
// value). The matchers are written by hand: std::regex recurses per character
// and overflows its stack on a long line, and these run on every line of
// every file. A value in double quotes is reduced to the text between its
// first two quotes (gf_quotedText).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// Container name of a simulator stock aircraft -> its ICAO type. Fixed at
// program start (unit cfg_keys); read by any thread.
extern const std::unordered_map<std::string, std::string> g_stockAircraftTypes;

// White space as the pattern's \s counts it: blank, tab, LF, VT, FF, CR.
bool lf_isPatternSpace(char c);
// The value of a key line ("title", "atc_id", ...), empty when the line is
// not a line of that key.
std::string lf_regexValue(std::string_view line, std::string_view key);
// The number N of a section header "[fltsim.N]" (whole line, any case, white
// space around it); empty when the line is no such header.
std::string lf_fltsimHeaderNumber(std::string_view line);

// True whenever the line is a title line; title takes the quoted value when
// that is not empty.
bool lf_readTitle(const std::string& line, std::string& title);
// True (and texture set) only for a non-empty quoted value.
bool lf_readTexture(const std::string& line, std::string& texture);
// True (and atcId set) only for a quoted value of at least 5 characters.
// A registration is at least this long once its quotes and blanks are gone.
inline constexpr std::size_t MIN_REGISTRATION_LENGTH = 5;

bool lf_readAtcId(const std::string& line, std::string& atcId);
// True whenever the line is an icao_airline line: an empty value or "ZZZZ"
// gives "ZZZ", any other value is taken upper-cased.
bool lf_readAirline(const std::string& line, std::string& airline);
// True (and types set, as written) only for a non-empty quoted value.
bool lf_readParkingTypes(const std::string& line, std::string& types);
// The quoted icao_type_designator, cut to 4 characters, upper-cased.
std::string lf_typeDesignatorOf(const std::string& line);
// The type of a base_container that names a stock aircraft ("..\Asobo_A320_NEO"
// gives A20N); empty otherwise. A quoted value shorter than 3 characters
// throws std::out_of_range("invalid string position").
std::string lf_stockTypeOf(const std::string& line);
// Plain substring tests, case-sensitive, as the duplicate-key checks use them.
bool lf_hasAtcIdKey(const std::string& line);
bool lf_hasParkingTypesKey(const std::string& line);
// A section header's number: the digits of "[fltsim.N]"; "10000" for a line
// that holds "[fltsim." or "[FLTSIM." without being a valid header; empty for
// any other line and for a line starting with "//".
std::string lf_fltsimNumber(const std::string& line);

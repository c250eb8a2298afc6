/*
 * Takes single configuration lines apart into key values and section numbers by scanning them by
 * hand. The key readers go through lf_regexValue, which gives the text behind the '=' or an empty
 * string, and reduce that with gf_quotedText; they differ in what they make of an empty result.
 * Readers with an out parameter leave it untouched when they answer false, so a caller can offer
 * one line to several of them in turn. Nothing is kept between calls.
 */
#include "liveries/cfg_keys.h"

#include "core/text_utils.h"

#include <stdexcept>

// The lookup is exact and case-sensitive. Containers may share a type, as both Savage entries give
// SAVG.
const std::unordered_map<std::string, std::string> g_stockAircraftTypes = {
    {"Asobo_FlightDesignCT", "FDCT"},
    {"Asobo_Longitude", "C700"},
    {"Asobo_VL3", "VL3"},
    {"Asobo_Savage_Cub", "SAVG"},
    {"Asobo_Savage_ShockUltra", "SAVG"},
    {"Asobo_XCub", "CC19"},
    {"Asobo_Pitts", "PTS2"},
    {"Asobo_SR22", "SR22"},
    {"Asobo_Icon", "A5"},
    {"Asobo_TBM930", "TBM9"},
    {"Asobo_KingAir350", "B350"},
    {"Asobo_E330", "E300"},
    {"Asobo_DV20", "DV20"},
    {"Asobo_DR400", "DR40"},
    {"Asobo_DA62", "DA62"},
    {"Asobo_DA40_TDI", "DA40"},
    {"Asobo_DA40_NG", "DA40"},
    {"Asobo_Cap10C", "CP10"},
    {"Asobo_CJ4", "C25C"},
    {"Asobo_C152", "C152"},
    {"Asobo_C152_Aerobat", "C152"},
    {"Asobo_C172sp_AS1000", "C172"},
    {"Asobo_C172sp_classic", "C172"},
    {"Asobo_Bonanza_G36", "BE36"},
    {"Asobo_Baron_G58", "B58T"},
    {"Asobo_B747_8i", "B748"},
    {"Asobo_B787_10", "B78X"},
    {"Asobo_208B_GRAND_CARAVAN_EX", "C208"},
    {"Asobo_A320_NEO", "A20N"},
    {"FlyByWire_A320_NEO", "A20N"},
};

namespace {

// Works on ASCII letters alone and ignores the locale, so the bytes of UTF-8 characters pass
// unchanged.
char lf_lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t lf_skipSpace(std::string_view line, std::size_t i) {
    while (i < line.size() && lf_isPatternSpace(line[i]))
        ++i;
    return i;
}

// Whether the lower-case word stands at position i, in any letter case.
bool lf_wordAt(std::string_view line, std::size_t i, std::string_view word) {
    // The subtraction is unsigned, so i must not lie beyond the end of the line; lf_skipSpace
    // stops at the end at the latest and so keeps this rule.
    if (line.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lf_lowerAscii(line[i + k]) != word[k])
            return false;
    return true;
}

// The rest of the line from i on is white space only.
bool lf_onlySpaceFrom(std::string_view line, std::size_t i) {
    return lf_skipSpace(line, i) == line.size();
}

} // namespace

bool lf_isPatternSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string lf_regexValue(std::string_view line, std::string_view key) {
    std::size_t i = lf_skipSpace(line, 0);
    if (!lf_wordAt(line, i, key))
        return {};
    // Only white space may stand between key and '='. A longer key that merely begins with this
    // one is refused here: for "title", the line "title_x=1" stops at the '_'.
    i = lf_skipSpace(line, i + key.size());
    if (i == line.size() || line[i] != '=')
        return {};
    const std::size_t first = lf_skipSpace(line, i + 1);
    std::size_t end = line.size();
    // Stopping at first keeps an all-blank value from running back over the '='. For title =
    // "Blue" with two blanks behind it, first is 8 and end goes from 16 to 14, which leaves the
    // quoted word.
    while (end > first && lf_isPatternSpace(line[end - 1]))
        --end;
    if (end == first)
        return {};
    // The value group is ".*\S": its '.' stops at line terminators, so a CR
    // or LF inside the value means the line does not match at all.
    const std::string_view value = line.substr(first, end - first);
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return {};
    return std::string(value);
}

std::string lf_fltsimHeaderNumber(std::string_view line) {
    std::size_t i = lf_skipSpace(line, 0);
    if (!lf_wordAt(line, i, "[fltsim."))
        return {};
    i += 8;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    // The end of the line is tested before line[i] is read. "[fltsim.12]" has its digits from 8 up
    // to 10 and gives "12"; "[fltsim.]" has none and is refused.
    if (i == digits || i == line.size() || line[i] != ']' || !lf_onlySpaceFrom(line, i + 1))
        return {};
    return std::string(line.substr(digits, i - digits));
}

bool lf_readTitle(const std::string& line, std::string& title) {
    const std::string value = lf_regexValue(line, "title");
    if (value.empty())
        return false;
    std::string quoted = gf_quotedText(value);
    // An empty quoted title still counts as a title line, but the caller's old text stays.
    if (!quoted.empty())
        title = std::move(quoted);
    return true;
}

bool lf_readTexture(const std::string& line, std::string& texture) {
    std::string quoted = gf_quotedText(lf_regexValue(line, "texture"));
    if (quoted.empty())
        return false;
    texture = std::move(quoted);
    return true;
}

bool lf_readAtcId(const std::string& line, std::string& atcId) {
    std::string quoted = gf_quotedText(lf_regexValue(line, "atc_id"));
    // The length is counted in bytes and includes blanks inside the quotes, so
    // lf_registrationOfAtcId tests the split pieces again.
    if (quoted.size() < MIN_REGISTRATION_LENGTH)
        return false;
    atcId = std::move(quoted);
    return true;
}

bool lf_readAirline(const std::string& line, std::string& airline) {
    const std::string value = lf_regexValue(line, "icao_airline");
    if (value.empty())
        return false;
    const std::string quoted = gf_quotedText(value);
    // The section reader takes an empty airline text as "key not seen yet", so a key line with
    // empty quotes must give a real code.
    airline = (quoted.empty() || quoted == "ZZZZ") ? std::string("ZZZ") : gf_upperAscii(quoted);
    return true;
}

bool lf_readParkingTypes(const std::string& line, std::string& types) {
    std::string quoted = gf_quotedText(lf_regexValue(line, "atc_parking_types"));
    if (quoted.empty())
        return false;
    types = std::move(quoted);
    return true;
}

std::string lf_typeDesignatorOf(const std::string& line) {
    const std::string value = lf_regexValue(line, "icao_type_designator");
    if (value.empty())
        return {};
    // The view may point into the temporary text of gf_quotedText, so it must not outlive this
    // statement. A shorter text is taken whole.
    return gf_upperAscii(std::string_view(gf_quotedText(value)).substr(0, 4));
}

std::string lf_stockTypeOf(const std::string& line) {
    const std::string value = lf_regexValue(line, "base_container");
    if (value.empty())
        return {};
    const std::string quoted = gf_quotedText(value);
    // The value is relative to the package ("..\" before the container's
    // name); a text too short to hold that prefix cannot be cut.
    if (quoted.size() < 3)
        throw std::out_of_range("invalid string position");
    // Cuts the prefix by length without looking at it: "..\Asobo_DA62" is looked up as
    // "Asobo_DA62" and gives DA62.
    const auto found = g_stockAircraftTypes.find(quoted.substr(3));
    if (found == g_stockAircraftTypes.end())
        return {};
    return gf_upperAscii(found->second);
}

bool lf_hasAtcIdKey(const std::string& line) {
    return line.find("atc_id=") != std::string::npos;
}

bool lf_hasParkingTypesKey(const std::string& line) {
    return line.find("atc_parking_types") != std::string::npos;
}

std::string lf_fltsimNumber(const std::string& line) {
    // Must come before the substring test below, which would otherwise turn a commented-out
    // "//[fltsim.4]" into "10000".
    if (line.size() >= 2 && line[0] == '/' && line[1] == '/')
        return {};
    std::string number = lf_fltsimHeaderNumber(line);
    if (!number.empty())
        return number;
    // A header such as "[fltsim.3] x" fails the strict form but must not vanish unnoticed;
    // lf_checkFltsimNumbering recognises the 10000 and reports a section without a number.
    if (line.find("[fltsim.") != std::string::npos || line.find("[FLTSIM.") != std::string::npos)
        return "10000";
    return {};
}

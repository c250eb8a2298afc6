// The coded forms of the data base. The constants are part of the data format:
// changing any of them makes every published data base unreadable.
#include "core/scrambling.h"

#include "core/log.h"

#include <fmt/format.h>

#include <stdexcept>

// Each offset lies in 0..45, so that one wrapping step always brings a coded
// character back into the range.
const std::array<std::uint32_t, 24> g_regcodeKeyTable = {17, 3, 29, 41, 8,  22, 35, 12, 44, 5,  27, 19,
                                                         38, 1, 31, 14, 25, 9,  42, 20, 6,  33, 16, 28};

namespace {

constexpr int lf_rangeSize = g_codedLast - g_codedFirst + 1; // 46

// Airline form: restored character j is stored at position lf_airlinePositions[j]
// shifted by -lf_airlineShift[j]; positions 1, 2 and 4 are filler.
constexpr std::array<int, 3> lf_airlinePositions = {3, 0, 5};
constexpr std::array<int, 3> lf_airlineShift = {13, -7, 21};
constexpr std::array<int, 3> lf_airlineFiller = {1, 2, 4};

// Type form, per stored length 2, 3 and 4: restored character j is stored at
// position lf_typePositions[j] shifted by -lf_typeShift[j].
struct TypeForm {
    std::array<int, 4> positions;
    std::array<int, 4> shift;
};
constexpr std::array<TypeForm, 3> lf_typeForms = {{
    {{1, 0, 0, 0}, {9, -17, 0, 0}},
    {{2, 0, 1, 0}, {-5, 23, 11, 0}},
    {{1, 3, 0, 2}, {19, -3, -26, 7}},
}};

// One step back into the coded range, as the format defines it: a value
// further out than one range width stays outside.
char lf_wrap(int value) {
    if (value > g_codedLast)
        value -= lf_rangeSize;
    else if (value < g_codedFirst)
        value += lf_rangeSize;
    return static_cast<char>(value);
}

int lf_byte(char c) {
    return static_cast<int>(static_cast<unsigned char>(c));
}

const TypeForm& lf_typeForm(std::size_t length) {
    return lf_typeForms.at(length - 2);
}

} // namespace

bool gf_inCodedRange(std::string_view text) {
    for (const char c : text) {
        const int value = lf_byte(c);
        if (value < g_codedFirst || value > g_codedLast)
            return false;
    }
    return true;
}

std::string gf_unscrambleRegcode(std::string_view stored) {
    std::string result(stored.size(), '\0');
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '+') {
            result[i] = '+';
            continue;
        }
        // at() gives the standard out-of-range error past the table's end.
        result[i] = lf_wrap(lf_byte(stored[i]) - static_cast<int>(g_regcodeKeyTable.at(i)));
    }
    return result;
}

std::string lf_scrambleRegcode(std::string_view registration) {
    if (registration.empty())
        return {};
    if (registration.size() == 1 || registration.size() >= 25)
        gf_logError(registration);
    std::string result(registration.size(), '\0');
    for (std::size_t i = 0; i < registration.size(); ++i) {
        const char c = registration[i];
        if (c >= 'a' && c <= 'z') {
            gf_logLine(fmt::format("lower case in regcode encryp {}", registration));
            throw std::runtime_error("regcode encrypt error");
        }
        if (c == '+') {
            result[i] = '+';
            continue;
        }
        result[i] = lf_wrap(lf_byte(c) + static_cast<int>(g_regcodeKeyTable.at(i)));
    }
    return result;
}

std::string lf_unscrambleAirline(std::string_view stored) {
    switch (stored.size()) {
    case 0:
        return {};
    case 3:
        gf_logError(fmt::format("Unencrypted airline {} in decrypt airl?", stored));
        return std::string(stored);
    case 6: {
        std::string result(3, '\0');
        for (std::size_t j = 0; j < 3; ++j)
            result[j] = lf_wrap(lf_byte(stored[lf_airlinePositions[j]]) + lf_airlineShift[j]);
        return result;
    }
    default:
        throw std::runtime_error(fmt::format("decrypt airl \"{}\" error", stored));
    }
}

std::string gf_scrambleAirline(std::string_view code) {
    if (code.empty())
        return {};
    if (code.size() != 3)
        throw std::invalid_argument(fmt::format("airline code \"{}\" is not 3 characters long", code));
    std::string result(6, '\0');
    int sum = 0;
    for (std::size_t j = 0; j < 3; ++j) {
        result[lf_airlinePositions[j]] = lf_wrap(lf_byte(code[j]) - lf_airlineShift[j]);
        sum += lf_byte(code[j]);
    }
    // The filler depends on the code only, so a data set codes the same way
    // every time it is made.
    for (std::size_t f = 0; f < lf_airlineFiller.size(); ++f)
        result[lf_airlineFiller[f]] =
            static_cast<char>(g_codedFirst + (sum * static_cast<int>(f + 3)) % lf_rangeSize);
    return result;
}

std::string lf_unscrambleType(std::string_view stored) {
    if (stored.empty())
        return {};
    // A 1-character text has no second position for the 2-character reading.
    if (stored.size() == 1)
        throw std::runtime_error(fmt::format("decrypt type \"{}\" error", stored));
    const std::size_t length = stored.size() <= 4 ? stored.size() : 2;
    const TypeForm& form = lf_typeForm(length);
    std::string result(length, '\0');
    for (std::size_t j = 0; j < length; ++j)
        result[j] = lf_wrap(lf_byte(stored[form.positions[j]]) + form.shift[j]);
    return result;
}

std::string gf_scrambleType(std::string_view type) {
    if (type.empty())
        return {};
    if (type.size() < 2 || type.size() > 4)
        throw std::invalid_argument(
            fmt::format("type designator \"{}\" is not 2 to 4 characters long", type));
    const TypeForm& form = lf_typeForm(type.size());
    std::string result(type.size(), '\0');
    for (std::size_t j = 0; j < type.size(); ++j)
        result[form.positions[j]] = lf_wrap(lf_byte(type[j]) - form.shift[j]);
    return result;
}

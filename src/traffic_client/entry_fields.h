// Reading the positional entries of the traffic service's answers, shared by
// the live and the parked conversion: fields by index (an index beyond the
// entry's end reads as null), the hex id, and the checks both apply to a
// registration, a type and a position.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The field at index; null beyond the end. An entry that is no array raises
// the library's type error.
const nlohmann::json& gf_entryField(const nlohmann::json& entry, std::size_t index);
// A text field, else empty.
std::string gf_entryText(const nlohmann::json& entry, std::size_t index);
// A floating-point field, else 0 (a whole number does not count).
double gf_entryFloat(const nlohmann::json& entry, std::size_t index);
// A number field (whole or floating-point), else nothing.
std::optional<double> gf_entryNumber(const nlohmann::json& entry, std::size_t index);

// A hexadecimal number at the start of the text; 0 when it does not start
// with a hexadecimal digit or does not fit 32 bits.
std::uint32_t gf_parseHexId(std::string_view text);
// Longer than 12 characters or "null": no registration.
std::string gf_cleanRegistration(std::string registration);
// "0" and "ZZZZ": no type.
std::string gf_cleanType(std::string type);
// Throws orv::SysErrorException 744 "lalo:{}" for a position outside the
// valid ranges or in the near-null square 0..0.0009, 0..0.05 (no position).
void gf_checkPosition(double lat, double lon);

/*
 * Turns loosely typed JSON array entries into plain values, with a missing or wrongly typed field
 * giving a default instead of an error. The typed readers all go through gf_entryField; only an
 * entry that is no array, or a position that fails its check, throws.
 */
#include "traffic_client/entry_fields.h"

#include "core/exceptions.h"
#include "core/geodesy.h"

#include <charconv>

const nlohmann::json& gf_entryField(const nlohmann::json& entry, std::size_t index) {
    // Static because a reference to it is returned.
    static const nlohmann::json null;
    // A null entry has size 0, so without this test it would pass as an array of missing fields.
    if (!entry.is_array())
        return entry.at(index); // the library's type error
    return index < entry.size() ? entry[index] : null;
}

std::string gf_entryText(const nlohmann::json& entry, std::size_t index) {
    const nlohmann::json& field = gf_entryField(entry, index);
    return field.is_string() ? field.get<std::string>() : std::string();
}

double gf_entryFloat(const nlohmann::json& entry, std::size_t index) {
    const nlohmann::json& field = gf_entryField(entry, index);
    return field.is_number_float() ? field.get<double>() : 0.0;
}

std::optional<double> gf_entryNumber(const nlohmann::json& entry, std::size_t index) {
    const nlohmann::json& field = gf_entryField(entry, index);
    if (!field.is_number())
        return std::nullopt;
    return field.get<double>();
}

std::uint32_t gf_parseHexId(std::string_view text) {
    std::uint32_t value = 0;
    // Parsing stops at the first other character: "3C6z" gives 966, and "0x1F" gives 0 because no
    // prefix is accepted.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return result.ec == std::errc() ? value : 0;
}

std::string gf_cleanRegistration(std::string registration) {
    if (registration.size() > 12 || registration == "null")
        registration.clear();
    return registration;
}

std::string gf_cleanType(std::string type) {
    if (type == "0" || type == "ZZZZ")
        type.clear();
    return type;
}

void gf_checkPosition(double lat, double lon) {
    // NaN fails these comparisons and so counts as invalid.
    const bool valid = lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
    const bool nearNull = lat >= 0.0 && lat <= 0.0009 && lon >= 0.0 && lon <= 0.05;
    if (!valid || nearNull)
        throw orv::SysErrorException(744, "lalo:" + gf_latLonText(LatLon{lat, lon}));
}

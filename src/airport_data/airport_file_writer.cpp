#include "airport_data/airport_file.h"

#include "airport_data/park_airport_load.h"
#include "core/file_utils.h"
#include "core/meta.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/write_failure.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* lf_boolText(bool value) {
    return value ? "true" : "false";
}

bool lf_appendParameters(pugi::xml_document& document, const AirportRecord& record, bool withParameters) {
    pugi::xml_node parameters = document.append_child("parameters");
    if (!parameters)
        return false;
    // A generated file describes the scenery alone: the handmade mark and
    // the quality factors of the park airport's file never go into it.
    const bool handmade = withParameters && g_apfHandmade.load();
    bool ok = gf_appendStringParameter(parameters, "airport_name", record.airport_name) &&
              gf_appendStringParameter(parameters, "publisher", record.publisher);
    if (handmade)
        ok = ok && gf_appendBoolParameter(parameters, "handmade", true);
    if (handmade || !withParameters)
        ok = ok && gf_appendIntParameter(parameters, "altitude", record.altitude);
    ok = ok && gf_appendIntParameter(parameters, "num_parkpos", static_cast<int>(record.stands.size()));
    if (handmade)
        ok = ok && gf_appendIntParameter(parameters, "Qf_real", record.Qf_real) &&
             gf_appendIntParameter(parameters, "Qf_soft", record.Qf_soft);
    if (record.publisher == "unknown")
        ok = ok && gf_appendStringParameter(parameters, "BGLpath", record.BGLpath) &&
             gf_appendStringParameter(parameters, "manufacturer", record.manufacturer) &&
             gf_appendStringParameter(parameters, "creator", record.creator);
    if (!withParameters)
        return ok;
    // The parking settings in force, which the learned-file reader applies
    // again when the airport is loaded next time.
    ok = ok && gf_appendIntParameter(parameters, LATERAL_RANGE.name, LATERAL_RANGE.get()) &&
         gf_appendBoolParameter(parameters, AUTO_RANGE.name, AUTO_RANGE.get()) &&
         gf_appendBoolParameter(parameters, WEEK.name, WEEK.get()) &&
         gf_appendBoolParameter(parameters, PARK_FAKE.name, PARK_FAKE.get()) &&
         gf_appendBoolParameter(parameters, PARK_SOFT.name, PARK_SOFT.get()) &&
         gf_appendIntParameter(parameters, parking_percentage.name, parking_percentage.get()) &&
         gf_appendBoolParameter(parameters, INITIAL_LOAD_ONLY.name, INITIAL_LOAD_ONLY.get()) &&
         gf_appendIntParameter(parameters, MAX_FIT.name, MAX_FIT.get()) &&
         gf_appendBoolParameter(parameters, RT_PARKTRAFFIC_ONLY.name, RT_PARKTRAFFIC_ONLY.get());
    if (MAX_LIVE.get() >= 0)
        ok = ok && gf_appendIntParameter(parameters, MAX_LIVE.name, MAX_LIVE.get());
    return ok && gf_appendBoolParameter(parameters, LEARN_SOFT.name, LEARN_SOFT.get());
}

// Appends the attribute with the number in fixed notation with the given
// decimals, as printf's "%.Nf" and fmt's "{:.Nf}" write it. A scan writes
// hundreds of thousands of these: to_chars takes a third of fmt's time for
// them. Not-a-number and infinity, which no sound stand has, are written in
// capitals, as fmt's "{:.NF}" writes them.
void lf_appendFixed(pugi::xml_node node, const char* name, double value, int decimals) {
    // The longest: a sign, 309 digits, the point, the decimals, the end.
    char text[320 + 16];
    if (!std::isfinite(value)) {
        const auto end = fmt::format_to_n(text, sizeof text - 1, "{:.{}F}", value, decimals).out;
        *end = '\0';
    } else {
        const auto end =
            std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, decimals).ptr;
        *end = '\0';
    }
    node.append_attribute(name) = text;
}

void lf_appendFullSet(pugi::xml_node parkpos, const Stand& stand) {
    lf_appendFixed(parkpos, "latitude", stand.latitude, 6);
    lf_appendFixed(parkpos, "longitude", stand.longitude, 6);
    lf_appendFixed(parkpos, "heading", stand.heading * g_degreesPerRadian, 1);
    lf_appendFixed(parkpos, "radius", stand.radius * g_metresPerNm, 1);
    // A helipad takes no cargo flag.
    if (stand.heli)
        parkpos.append_attribute("heli") = "true";
    else
        parkpos.append_attribute("cargo") = lf_boolText(stand.cargo);
    parkpos.append_attribute("ramp") = lf_boolText(stand.ramp);
    if (stand.manual)
        parkpos.append_attribute("manual") = "true";
}

// Only what a learned file changes of an airport-file stand.
void lf_appendReducedSet(pugi::xml_node parkpos, const Stand& stand) {
    if (stand.radiusChange) {
        parkpos.append_attribute("radius_change") = "true";
        lf_appendFixed(parkpos, "radius", stand.radius * g_metresPerNm, 1);
    }
    if (stand.cargoChange) {
        parkpos.append_attribute("cargo_change") = "true";
        parkpos.append_attribute("cargo") = lf_boolText(stand.cargo);
    }
}

void lf_appendOption(pugi::xml_node parkpos, const StandOption& option) {
    pugi::xml_node opt = parkpos.append_child("opt");
    opt.append_attribute("reg") = option.registration.c_str();
    opt.append_attribute("airl") = option.airline.c_str();
    opt.append_attribute("type") = option.type.c_str();
    if (option.soft)
        opt.append_attribute("soft") = "true";
    opt.append_attribute("day") = option.day;
    opt.append_attribute("hh") = gf_bitsetToHours(option.hours).c_str();
    if (!option.callsign2.empty())
        opt.append_attribute("cs") = (option.callsign + ":" + option.callsign2).c_str();
    else if (!option.callsign.empty())
        opt.append_attribute("cs") = option.callsign.c_str();
}

void lf_appendParkpositions(pugi::xml_node parkpositions, const AirportRecord& record, bool withParameters) {
    const bool handmade = g_apfHandmade.load();
    for (const Stand& stand : record.stands) {
        pugi::xml_node parkpos = parkpositions.append_child("parkpos");
        parkpos.append_attribute("id") = stand.id.c_str();
        if (!withParameters) {
            lf_appendFullSet(parkpos, stand);
            continue;
        }
        // A handmade file replaces the airport's stands when it is read, so
        // every stand needs its place: a changed radius or cargo flag goes
        // into the full set, never into the reduced one.
        if (stand.manual || handmade)
            lf_appendFullSet(parkpos, stand);
        else if (stand.radiusChange || stand.cargoChange)
            lf_appendReducedSet(parkpos, stand);
        for (const StandOption& option : stand.options)
            if (option.inUse())
                lf_appendOption(parkpos, option);
    }
}

} // namespace

bool gf_saveAirportFile(const AirportRecord& record, const fs::path& path, bool withParameters,
                        WriteMode mode) {
    // A document that cannot be made is no failed write.
    gf_noteWriteFailure({}, 0);
    pugi::xml_document document;
    if (!gf_appendMeta(document))
        return false;
    if (!lf_appendParameters(document, record, withParameters))
        return false;
    pugi::xml_node parkpositions = document.append_child("parkpositions");
    if (!parkpositions)
        return false;
    lf_appendParkpositions(parkpositions, record, withParameters);

    return gf_writeBytes(gf_xmlText(document), path, mode);
}

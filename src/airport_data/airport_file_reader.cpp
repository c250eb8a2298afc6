/*
 * Turns a parsed stand file into parameter values and stands. The parameter readers share one
 * look-up and keep an absent parameter apart from one without a value. The stand reader builds
 * every stand and its options in a local list, using lf_readOption, and takes g_standsMutex only
 * for the final append. A repeated id therefore throws before the shared list is touched.
 */
#include "airport_data/airport_file.h"

#include "airport_data/nearest_stand.h"
#include "core/exceptions.h"
#include "core/xml_attributes.h"

#include <pugixml.hpp>

#include <cstring>
#include <unordered_set>

namespace {

// The first parameter with exactly this name wins, case included. A missing parameters element
// needs no check: pugixml gives a null node, whose children are null too, so the loop does not run
// and a null node is returned.
pugi::xml_node lf_findParameter(const pugi::xml_document& document, const char* name) {
    const pugi::xml_node parameters = document.child("parameters");
    for (pugi::xml_node parameter = parameters.child("parameter"); parameter;
         parameter = parameter.next_sibling("parameter"))
        if (std::strcmp(parameter.attribute("name").value(), name) == 0)
            return parameter;
    return {};
}

// "KLM12:KLM34" -> KLM12 and KLM34. With no colon the second is empty; with
// more than one colon, too (only the text before the first one is kept).
void lf_splitCallsigns(std::string_view text, std::string& first, std::string& second) {
    const std::size_t colon = text.find(':');
    // Without a colon find gives npos, and substr(0, npos) takes the whole text. "A:B:C" keeps "A"
    // and leaves second empty.
    first = std::string(text.substr(0, colon));
    second.clear();
    if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos)
        second = std::string(text.substr(colon + 1));
}

} // namespace

std::optional<bool> lf_readParameterBool(const pugi::xml_document& document, const char* name) {
    const pugi::xml_node parameter = lf_findParameter(document, name);
    if (!parameter)
        return std::nullopt;
    return gf_attributeBool(parameter, "value");
}

std::optional<std::int32_t> lf_readParameterInt(const pugi::xml_document& document, const char* name) {
    const pugi::xml_node parameter = lf_findParameter(document, name);
    if (!parameter)
        return std::nullopt;
    // Text that is no number also converts to 0, so callers cannot tell it from a stored 0.
    return parameter.attribute("value").as_int(0);
}

std::optional<std::string> lf_readParameterText(const pugi::xml_document& document, const char* name) {
    const pugi::xml_node parameter = lf_findParameter(document, name);
    if (!parameter)
        return std::nullopt;
    return std::string(parameter.attribute("value").value());
}

std::pair<std::string, std::string> lf_readOptAirlineType(const pugi::xml_node& opt) {
    return {opt.attribute("airl").value(), opt.attribute("type").value()};
}

// The blank is part of the test: "TOW 1" matches, "TOWER1" does not.
bool gf_isTowCallsign(const std::string& callsign) {
    return callsign.rfind("TOW ", 0) == 0;
}

StandOption lf_readOption(const pugi::xml_node& opt, std::uint32_t number, bool open) {
    StandOption option;
    lf_splitCallsigns(opt.attribute("cs").value(), option.callsign, option.callsign2);
    option.registration = opt.attribute("reg").value();
    // The file's airline and type are used only when the look-up by registration returns false;
    // std::tie then assigns both from the pair.
    if (!gf_airlineTypeOfRegistration(option.registration, option.airline, option.type))
        std::tie(option.airline, option.type) = lf_readOptAirlineType(opt);
    option.soft = gf_attributeBool(opt, "soft") ? 1 : 0;
    option.day = static_cast<std::uint32_t>(opt.attribute("day").as_int(0));
    option.hours = lf_hours2bitset(opt.attribute("hh").value());
    option.number = number;
    option.open = open ? 1 : 0;
    return option;
}

void lf_readParkpositions(const pugi::xml_document& document, std::vector<Stand>& stands) {
    const pugi::xml_node parkpositions = document.child("parkpositions");
    if (!parkpositions)
        return;

    // The whole list is read before any stand is appended, so a refused file
    // never leaves half its stands behind.
    std::vector<Stand> read;
    std::unordered_set<std::string> ids;
    for (pugi::xml_node parkpos = parkpositions.child("parkpos"); parkpos;
         parkpos = parkpos.next_sibling("parkpos")) {
        std::string id = parkpos.attribute("id").value();
        // insert reports false when the id is already in the set. Ids are compared within this
        // document only, not with stands already in the list. A missing id reads as "", so two
        // stands without one count as a repeat.
        if (!ids.insert(id).second)
            throw orv::UserErrorException(94, "Parking position " + id + " appears more than once?");

        StandOptions options;
        options.reserve(128);
        for (pugi::xml_node opt = parkpos.child("opt"); opt; opt = opt.next_sibling("opt")) {
            // The callsigns are split here just to test the first one, before a number is given
            // out.
            std::string first, second;
            lf_splitCallsigns(opt.attribute("cs").value(), first, second);
            if (gf_isTowCallsign(first))
                continue;
            // Numbers come from the options kept so far, so a skipped tow leaves no gap: an
            // aircraft, a tow and another aircraft give options 1 and 2.
            options.push_back(lf_readOption(opt, static_cast<std::uint32_t>(options.size() + 1), false));
        }
        // Asks to give back the unused part of the 128 reserved places, since the list stays with
        // the stand.
        options.shrink_to_fit();

        // The heading changes from degrees to radians here: 180 becomes about 3.1416. The writer
        // multiplies by g_degreesPerRadian to go back.
        const StandPosition position{gf_attributeDouble(parkpos, "latitude"),
                                     gf_attributeDouble(parkpos, "longitude"),
                                     gf_attributeDouble(parkpos, "heading") * g_radiansPerDegree};
        read.emplace_back(std::move(id), std::move(options), position, gf_attributeDouble(parkpos, "radius"),
                          gf_attributeBool(parkpos, "cargo"), gf_attributeBool(parkpos, "ramp"),
                          gf_attributeBool(parkpos, "heli"));
    }

    // The lock is taken whichever vector was passed, and is held until lf_forgetNearestStand has
    // returned. The insert may reallocate the vector, which makes pointers and references to its
    // earlier stands invalid.
    std::lock_guard lock(g_standsMutex);
    stands.insert(stands.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    lf_forgetNearestStand();
}

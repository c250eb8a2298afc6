// Writers of the program's reference files. The data base's sections are
// top-level elements without a common root, as the program reads them; list
// sections carry their items in chunks, so that readers see several entries.
#include "reference_data.h"

#include "core/scrambling.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace refdata {
namespace {

// Most items one element of a list section carries: 50 items give elements of 24, 24 and 2.
constexpr std::size_t lf_chunk = 24;

// The items, each passed through code, joined with commas.
template <typename Code>
std::string lf_join(const std::vector<std::string>& items, Code code) {
    std::string joined;
    for (const auto& item : items) {
        // The test is on the text so far, not on the position: "A", "", "B" gives "A,,B", but an
        // empty first item leaves no comma behind.
        if (!joined.empty())
            joined += ',';
        joined += code(item);
    }
    return joined;
}

// The code for lists that are written readable, or whose items were scrambled before they reached
// lf_join.
std::string lf_plain(const std::string& text) {
    return text;
}

// Indents by one space per level. The document has no declaration node of its own, so pugixml puts
// an XML declaration first.
std::string lf_text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, " ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// A list section: items joined with commas, lf_chunk items per element.
void lf_listSection(pugi::xml_document& document, const char* section, const char* element, const char* attribute,
                    const std::vector<std::string>& items) {
    // Appended before the loop, so an empty list still leaves its empty section element in the
    // file.
    pugi::xml_node node = document.append_child(section);
    for (std::size_t first = 0; first < items.size(); first += lf_chunk) {
        // The minimum keeps the end inside items: with 50 items the third chunk starts at 48 and
        // ends at 50, not 72.
        const auto last = items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), first + lf_chunk));
        const std::vector<std::string> chunk(items.begin() + static_cast<std::ptrdiff_t>(first), last);
        node.append_child(element).append_attribute(attribute) = lf_join(chunk, lf_plain).c_str();
    }
}

// Scrambles the designators of the types that keep accepts, in the order of data.types. The result
// goes to lf_listSection, which joins it as it is, so no designator is scrambled twice.
template <typename Keep>
std::vector<std::string> lf_codedTypes(const ReferenceData& data, Keep keep) {
    std::vector<std::string> items;
    for (const TypeFact& type : data.types) {
        if (keep(type))
            items.push_back(gf_scrambleType(type.designator));
    }
    return items;
}

// One type can appear in several sections: a cargo type of category 3 is listed under aircrafts,
// heavy and cargo_types. A type whose category is outside 1 to 5 gets no category section but
// stays in aircrafts.
void lf_typeSections(pugi::xml_document& document, const ReferenceData& data) {
    lf_listSection(document, "aircrafts", "aircraft", "types", lf_codedTypes(data, [](const TypeFact&) { return true; }));
    // Section name, element name and the category value that selects the types. The order here is
    // the order of the sections in the file.
    const std::tuple<const char*, const char*, int> categories[] = {
        {"high_performance", "hpf", 4}, {"heavy", "hvy", 3}, {"large", "lar", 2}, {"buzjet", "bzj", 1},
        {"rotorcraft", "rot", 5}};
    for (const auto& [section, element, category] : categories)
        lf_listSection(document, section, element, "types",
                       lf_codedTypes(data, [c = category](const TypeFact& t) { return t.category == c; }));
    lf_listSection(document, "cargo_types", "cargo_type", "types",
                   lf_codedTypes(data, [](const TypeFact& t) { return t.cargo; }));
    // A group is one element whatever its size. Splitting it by lf_chunk, as the list sections do,
    // would break up types that belong together.
    pugi::xml_node similar = document.append_child("similar_types");
    for (const auto& group : data.similarGroups)
        similar.append_child("similar").append_attribute("types") =
            lf_join(group, [](const std::string& type) { return gf_scrambleType(type); }).c_str();
}

void lf_airlineSections(pugi::xml_document& document, const ReferenceData& data) {
    std::vector<std::string> airlines, cargo;
    for (const AirlineFact& airline : data.airlines) {
        airlines.push_back(gf_scrambleAirline(airline.code));
        // Cargo airlines are listed a second time, not moved, so ICAO_airlines stays complete.
        if (airline.cargo)
            cargo.push_back(gf_scrambleAirline(airline.code));
    }
    lf_listSection(document, "ICAO_airlines", "ICAO", "codes", airlines);
    lf_listSection(document, "cargo_operators", "ICAO", "codes", cargo);
}

void lf_otherSections(pugi::xml_document& document, const ReferenceData& data) {
    pugi::xml_node publishers = document.append_child("publishers");
    for (const auto& text : data.publishers)
        publishers.append_child("pub").append_attribute("names") = text.c_str();
    pugi::xml_node wingspans = document.append_child("wingspans");
    for (const TypeFact& type : data.types) {
        // A wingspan of zero or less yields no entry, rather than an entry with a useless number.
        if (type.wingspanMetres <= 0.0)
            continue;
        pugi::xml_node node = wingspans.append_child("wingspan");
        node.append_attribute("type") = gf_scrambleType(type.designator).c_str();
        // The default format gives the shortest text that reads back as the same number, and it
        // does not depend on the locale: 35.8 is written with a point everywhere.
        node.append_attribute("meters") = fmt::format("{}", type.wingspanMetres).c_str();
    }
    lf_listSection(document, "simaddons20", "simaddon20", "arpts", data.simaddonAirports);
    // Both sections are created before the loop, so each exists even without entries, and facts of
    // the two simulators may come mixed in the data.
    pugi::xml_node lists[2] = {document.append_child("thirdparties20"), document.append_child("thirdparties24")};
    for (const ThirdpartyFact& fact : data.thirdparties) {
        // Anything other than 2020 counts as the second list, so a further simulator value would
        // land in thirdparties24.
        const bool is2020 = fact.simulator == 2020;
        pugi::xml_node node = lists[is2020 ? 0 : 1].append_child(is2020 ? "thirdpartie20" : "thirdpartie24");
        node.append_attribute("pub") = fact.publisher.c_str();
        node.append_attribute("arpts") = lf_join(fact.entries, lf_plain).c_str();
    }
}

// Writes one element per registration without chunking, since each carries its own attributes. The
// operator code goes through the scrambler even when it is empty, so the opr attribute is present
// on each entry.
void lf_registrationSection(pugi::xml_document& document, const ReferenceData& data) {
    pugi::xml_node section = document.append_child("dbase");
    for (const RegistrationFact& r : data.registrations) {
        pugi::xml_node node = section.append_child("db");
        // The same coding as in aigRegcodesXml, so that a registration has the same form in both
        // files.
        node.append_attribute("reg") = lf_scrambleRegcode(r.registration).c_str();
        node.append_attribute("airl") = gf_scrambleAirline(r.airline).c_str();
        node.append_attribute("type") = gf_scrambleType(r.type).c_str();
        node.append_attribute("opr") = gf_scrambleAirline(r.operatorCode).c_str();
        node.append_attribute("cargo") = r.cargo ? "Yes" : "No";
    }
}

} // namespace

// Each helper appends its sections to the shared document, so the order of these calls is the
// order of the sections in the text.
std::string dataBaseXml(const ReferenceData& data) {
    pugi::xml_document document;
    lf_typeSections(document, data);
    lf_airlineSections(document, data);
    lf_otherSections(document, data);
    lf_registrationSection(document, data);
    return lf_text(document);
}

// Coordinates and elevation are already text in the data and are copied unchanged, so no digits
// are lost to a conversion.
std::string airportsXml(const ReferenceData& data) {
    pugi::xml_document document;
    pugi::xml_node list = document.append_child("airports");
    for (const AirportFact& airport : data.airports) {
        pugi::xml_node node = list.append_child("airport");
        node.append_attribute("code") = airport.icao.c_str();
        node.append_attribute("iata") = airport.iata.c_str();
        node.append_attribute("lat") = airport.lat.c_str();
        node.append_attribute("lon") = airport.lon.c_str();
        node.append_attribute("alt") = airport.elevation.c_str();
    }
    return lf_text(document);
}

// Covers the same airports in the same order as airportsXml. The ICAO attribute here holds the
// value that file calls code, which lets the two be matched.
std::string airportNamesXml(const ReferenceData& data) {
    pugi::xml_document document;
    pugi::xml_node list = document.append_child("AirportNames");
    for (const AirportFact& airport : data.airports) {
        pugi::xml_node node = list.append_child("airport");
        node.append_attribute("ICAO") = airport.icao.c_str();
        node.append_attribute("name") = airport.name.c_str();
    }
    return lf_text(document);
}

std::string fixesXml(const ReferenceData& data) {
    pugi::xml_document document;
    pugi::xml_node types = document.append_child("fixes");
    pugi::xml_node pvt = document.append_child("PVT_fixes");
    pugi::xml_node gov = document.append_child("GOV_fixes");
    for (const FixFact& fix : data.fixes) {
        // Any kind besides "type" and "PVT" ends up under GOV_fixes, so a misspelt kind raises no
        // error here.
        pugi::xml_node node = (fix.kind == "type" ? types : fix.kind == "PVT" ? pvt : gov).append_child("fix");
        node.append_attribute("wrong") = fix.wrong.c_str();
        // The other two sections carry no replacement text, so fix.correct is not written for
        // them.
        if (fix.kind == "type")
            node.append_attribute("correct") = fix.correct.c_str();
    }
    return lf_text(document);
}

// Puts all registrations of a livery into one comma-separated attribute, whatever their number, so
// that each title keeps a single element.
std::string aigRegcodesXml(const ReferenceData& data) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AIG-regcodes");
    for (const LiveryCodesFact& livery : data.liveryCodes) {
        pugi::xml_node node = root.append_child("livery");
        node.append_attribute("title") = livery.title.c_str();
        node.append_attribute("reg") =
            lf_join(livery.registrations, [](const std::string& r) { return lf_scrambleRegcode(r); }).c_str();
        // The attribute is left out when false, unlike cargo in the dbase section, which is
        // written as Yes or No.
        if (livery.special)
            node.append_attribute("special") = "true";
    }
    return lf_text(document);
}

} // namespace refdata

/*
 * Assembles data-base text for the tests out of plain, readable codes. Types, airlines and
 * registrations first go through the program's own scrambling functions, then through lf_escaped,
 * and are then set into the XML. dataBaseText strings the sections together through xmlSection,
 * while dbEntry makes single entries that a test can pass in as extra.
 */
#include "data_base_text.h"

#include "core/scrambling.h"

#include <fmt/format.h>

namespace test {
namespace {

// Coded texts may hold "<", which an attribute value must escape.
std::string lf_escaped(const std::string& text) {
    std::string escaped;
    // Both branches build a std::string because the conditional operator needs one common type.
    for (const char c : text)
        escaped += c == '<' ? std::string("&lt;") : std::string(1, c);
    return escaped;
}

} // namespace

std::string xmlSection(const std::string& section, const std::string& element, const std::string& attribute,
                       const std::vector<std::string>& items) {
    // A comma goes in only once joined holds text, so EHAM and LSZH become "EHAM,LSZH" and an
    // empty list gives an empty attribute. An empty first item leaves no trace.
    std::string joined;
    for (const auto& item : items)
        joined += (joined.empty() ? std::string() : std::string(",")) + item;
    return fmt::format("<{0}><{1} {2}=\"{3}\"/></{0}>\n", section, element, attribute, lf_escaped(joined));
}

std::vector<std::string> codedTypes(const std::vector<std::string>& types) {
    std::vector<std::string> coded;
    for (const auto& type : types)
        coded.push_back(gf_scrambleType(type));
    return coded;
}

std::vector<std::string> codedAirlines(const std::vector<std::string>& codes) {
    std::vector<std::string> coded;
    for (const auto& code : codes)
        coded.push_back(gf_scrambleAirline(code));
    return coded;
}

// opr is coded the same way as airline, while cargo is written just as given, neither coded nor
// escaped.
std::string dbEntry(const std::string& reg, const std::string& airline, const std::string& type,
                    const std::string& opr, const std::string& cargo) {
    return fmt::format("<db reg=\"{}\" airl=\"{}\" type=\"{}\" opr=\"{}\" cargo=\"{}\"/>",
                       lf_escaped(lf_scrambleRegcode(reg)), lf_escaped(gf_scrambleAirline(airline)),
                       lf_escaped(gf_scrambleType(type)), lf_escaped(gf_scrambleAirline(opr)), cargo);
}

std::string dataBaseText(const std::string& extra, const std::set<std::string>& omit) {
    struct Section {
        const char* name;
        const char* element;
        const char* attribute;
        std::vector<std::string> items;
    };
    // A type can stand in several sections, such as A320 in heavy and large, while C172 is in the
    // general list alone. The simaddons20 codes go in uncoded.
    const Section sections[] = {
        {"aircrafts", "aircraft", "types",
         codedTypes({"B738", "A320", "B77W", "B744", "C172", "EC35", "F16", "GLF6", "E190"})},
        {"high_performance", "hpf", "types", codedTypes({"F16"})},
        {"heavy", "hvy", "types", codedTypes({"B77W", "B744", "A320"})},
        {"large", "lar", "types", codedTypes({"B738", "A320", "E190"})},
        {"buzjet", "bzj", "types", codedTypes({"GLF6"})},
        {"rotorcraft", "rot", "types", codedTypes({"EC35"})},
        {"cargo_types", "cargo_type", "types", codedTypes({"B744"})},
        {"ICAO_airlines", "ICAO", "codes", codedAirlines({"KLM", "DLH", "FDX"})},
        {"cargo_operators", "ICAO", "codes", codedAirlines({"FDX"})},
        {"simaddons20", "simaddon20", "arpts", {"EHAM", "LSZH"}},
    };
    std::string text = "<?xml version=\"1.0\"?>\n";
    for (const Section& section : sections) {
        // omit is matched against the section name, not the element name; ICAO, for one, is the
        // element of two sections.
        if (!omit.contains(section.name))
            text += xmlSection(section.name, section.element, section.attribute, section.items);
    }
    // The sections stand side by side with no common root element, so extra joins them at the same
    // level.
    return text + extra;
}

} // namespace test

// Reads input/temp2.xml into the data base's containers.
//
// Every section is a top-level element; its entries carry comma lists or one
// record each, in coded form. A malformed item or record (an airline code of
// 4 or 5 characters, a registration longer than the key table, a type of one
// character) is skipped with an error line naming it: one bad entry of a
// downloaded file must not cost the user the whole data base.
#include "core/data_base.h"

#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/publishers.h"
#include "core/scrambling.h"
#include "core/text_utils.h"
#include "core/updates.h"
#include "core/write_failure.h"
#include "core/xml_attributes.h"
#include "core/xml_read_arena.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <system_error>

namespace {

using Restore = std::string (*)(std::string_view);

std::string lf_plain(std::string_view text) {
    return std::string(text);
}

// Restores one list item; a malformed one is logged and answers false.
bool lf_restoreItem(Restore restore, const std::string& item, std::string& restored, std::string_view where) {
    try {
        restored = restore(item);
        return true;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("{}: item \"{}\" skipped: {}", where, item, e.what()));
        return false;
    }
}

// A list section into target. A required section that gives no item at all is
// user error 61.
void lf_readSection(const pugi::xml_document& document, const char* section, TypeSet& target,
                    const char* element, const char* attribute, Restore restore) {
    const std::string where = fmt::format("{} {} {}", section, element, attribute);
    TypeSet items;
    for (const pugi::xml_node node : document.child(section).children(element)) {
        for (const std::string& item : gf_splitComma(node.attribute(attribute).value())) {
            std::string restored;
            if (lf_restoreItem(restore, item, restored, where))
                items.insert(std::move(restored));
        }
    }
    if (items.empty())
        throw orv::UserErrorException(
            61, fmt::format("In an xml file section {} {} {} is empty ", section, element, attribute));
    target.merge(items);
}

void lf_readSimilarTypes(const pugi::xml_document& document) {
    g_similarTypeGroups.reserve(64);
    for (const pugi::xml_node node : document.child("similar_types").children("similar")) {
        std::vector<std::string> group;
        for (const std::string& item : gf_splitComma(node.attribute("types").value())) {
            std::string restored;
            if (lf_restoreItem(lf_unscrambleType, item, restored, "similar_types similar types"))
                group.push_back(std::move(restored));
        }
        std::sort(group.begin(), group.end());
        g_similarTypeGroups.push_back(std::move(group));
    }
    g_similarTypeGroups.shrink_to_fit();
}

void lf_readPublishers(const pugi::xml_document& document) {
    g_publishers.reserve(640);
    std::vector<std::string> texts;
    for (const pugi::xml_node node : document.child("publishers").children("pub"))
        texts.emplace_back(node.attribute("names").value());
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (const std::string& text : texts) {
        std::vector<std::string> list = gf_splitComma(text);
        list.shrink_to_fit();
        g_publishers.push_back(std::move(list));
    }
    g_publishers.shrink_to_fit();
}

// Averages per category; a category without any wingspan gets the largest
// half span, so that no aircraft is taken for smaller than it may be.
void lf_computeCategoryWingspans() {
    std::array<double, g_categoryCount> sums{};
    std::array<int, g_categoryCount> counts{};
    for (const auto& [type, halfSpan] : g_wingspans) {
        const auto category = static_cast<std::size_t>(gf_typeCategory(type));
        sums[category] += halfSpan;
        ++counts[category];
    }
    for (std::size_t c = 0; c < sums.size(); ++c)
        g_categoryWingspans[c] = counts[c] > 0 ? sums[c] / counts[c] : g_maxHalfSpan;
}

void lf_readWingspans(const pugi::xml_document& document) {
    bool any = false;
    for (const pugi::xml_node node : document.child("wingspans").children("wingspan")) {
        std::string type;
        if (!lf_restoreItem(lf_unscrambleType, node.attribute("type").value(), type,
                            "wingspans wingspan type"))
            continue;
        if (!gf_isKnownType(type)) {
            gf_logError(fmt::format("wingspan model {} is no valid model, skipped", type));
            continue;
        }
        const double halfSpan = gf_attributeDouble(node, "meters") * 0.5 * g_nmPerMetre;
        g_wingspans.emplace(std::move(type), halfSpan);
        g_maxHalfSpan = std::max(g_maxHalfSpan, halfSpan);
        any = true;
    }
    if (any)
        lf_computeCategoryWingspans();
}

void lf_readThirdparties(const pugi::xml_document& document, const char* section, const char* element,
                         std::vector<ThirdpartyEntry>& target, std::size_t reserve) {
    target.reserve(reserve);
    for (const pugi::xml_node node : document.child(section).children(element))
        target.push_back(
            ThirdpartyEntry{node.attribute("pub").value(), gf_splitComma(node.attribute("arpts").value())});
}

// One db entry; throws for a malformed one.
std::pair<std::string, RegcodeRecord> lf_readRegistration(const pugi::xml_node& node) {
    std::pair<std::string, RegcodeRecord> entry;
    entry.first = gf_unscrambleRegcode(node.attribute("reg").value());
    entry.second.airl = lf_unscrambleAirline(node.attribute("airl").value());
    entry.second.type = lf_unscrambleType(node.attribute("type").value());
    entry.second.opr = lf_unscrambleAirline(node.attribute("opr").value());
    entry.second.cargo = gf_attributeBool(node, "cargo");
    return entry;
}

void lf_readRegistrations(const pugi::xml_document& document) {
    g_registrations.clear();
    const pugi::xml_node section = document.child("dbase");
    std::size_t count = 0;
    for (pugi::xml_node node = section.child("db"); node; node = node.next_sibling("db"))
        ++count;
    g_registrations.reserve(count);
    std::size_t index = 0;
    for (pugi::xml_node node = section.child("db"); node; node = node.next_sibling("db"), ++index) {
        std::pair<std::string, RegcodeRecord> entry;
        try {
            entry = lf_readRegistration(node);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("db entry {} (reg \"{}\") skipped: {}", index,
                                    node.attribute("reg").value(), e.what()));
            continue;
        }
        const auto [where, inserted] =
            g_registrations.try_emplace(std::move(entry.first), std::move(entry.second));
        if (!inserted)
            gf_logError(fmt::format("regcode {} already exists", where->first));
    }
    gf_logLine(fmt::format("{} dbase records read", g_registrations.size()));
}

} // namespace

void gf_readDataBase() {
    const std::filesystem::path& path = g_dataBasePath;
    // A write that failed on the way is the cause, not the network.
    if (!gf_downloadDataBase(path))
        throw orv::SysErrorException(23, gf_withWriteCause("data base could not be read from on-line?"));
    gf_readDataBaseFile(path);
}

void gf_readDataBaseFile(const std::filesystem::path& path) {
    std::error_code sizeError;
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    // Declared before the document, which must go first.
    XmlReadArena arena(sizeError ? 0 : static_cast<std::size_t>(fileBytes));
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (!result)
        throw orv::UserErrorException(
            60, fmt::format("\"{}\" not read because of {}", path.string(), result.description()));

    for (const auto& [section, element, target] :
         {std::tuple{"aircrafts", "aircraft", &g_aircraftTypes},
          std::tuple{"high_performance", "hpf", &g_highPerfTypes}, std::tuple{"heavy", "hvy", &g_heavyTypes},
          std::tuple{"large", "lar", &g_largeTypes}, std::tuple{"buzjet", "bzj", &g_buzjetTypes},
          std::tuple{"rotorcraft", "rot", &g_rotorcraftTypes},
          std::tuple{"cargo_types", "cargo_type", &g_cargoTypes}})
        lf_readSection(document, section, *target, element, "types", lf_unscrambleType);
    lf_readSimilarTypes(document);
    lf_readSection(document, "ICAO_airlines", g_icaoAirlines, "ICAO", "codes", lf_unscrambleAirline);
    lf_readSection(document, "cargo_operators", g_cargoOperators, "ICAO", "codes", lf_unscrambleAirline);

    try {
        lf_readPublishers(document);
        gf_compilePublisherPatterns();
    } catch (const std::exception& e) {
        throw orv::SysErrorException(
            299, fmt::format("exception {} in reading publishers from \"{}\"", e.what(), path.string()));
    }
    try {
        lf_readWingspans(document);
    } catch (const std::exception& e) {
        throw orv::SysErrorException(
            288, fmt::format("exception {} in reading wingspans from \"{}\"", e.what(), path.string()));
    }

    lf_readSection(document, "simaddons20", g_simaddonAirports, "simaddon20", "arpts", lf_plain);
    lf_readThirdparties(document, "thirdparties20", "thirdpartie20", g_thirdpartyAirports[0], 600);
    lf_readThirdparties(document, "thirdparties24", "thirdpartie24", g_thirdpartyAirports[1], 300);
    lf_readRegistrations(document);

    // The file has served its purpose; one that cannot be removed is read
    // again at the next start, which is harmless.
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        gf_logError(fmt::format("\"{}\" could not be removed: {}", path.string(), error.message()));
}

/*
 * Loads the known corrections of type codes and the private and government airline codes, then
 * settles the one type code of an aircraft.cfg. lf_aircraftTypeOfFile picks a raw code out of the
 * file's lines and hands it to lf_resolveModelCode, which tries the known types and then the
 * corrections. The tables must be filled first: a wrong code looked up earlier would be listed as
 * invalid although a correction exists.
 */
#include "liveries/code_fixes.h"

#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "liveries/cfg_keys.h"
#include "liveries/scan_lists.h"

#include <fmt/format.h>
#include <pugixml.hpp>

std::unordered_map<std::string, std::string> g_modelFixes;
std::set<std::string> g_pvtAirlineCodes;
std::set<std::string> g_govAirlineCodes;

namespace {

// PVT_fixes and GOV_fixes: airline codes that stand for a private or a
// government operator. A real ICAO airline code must not be taken over, and
// an empty code would turn every empty airline into "PVT".
void lf_readAirlineFixes(const pugi::xml_node& list, std::set<std::string>& codes, const char* kind) {
    for (const auto& fix : list.children("fix")) {
        const std::string wrong = fix.attribute("wrong").as_string();
        if (wrong.empty())
            continue;
        if (gf_isIcaoAirline(wrong)) {
            gf_logError(fmt::format("{} fix {} is an ICAO airline code? ", kind, wrong));
            continue;
        }
        if (!codes.insert(wrong).second)
            gf_logError(fmt::format("wrong: {}, already exists, skipped", wrong));
    }
}

} // namespace

void gf_readFixes() {
    gf_readFixesFile(g_fixesPath);
}

// Adds to the tables without clearing them, so a second call keeps the earlier entries and logs
// repeats as already existing.
void gf_readFixesFile(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        throw orv::UserErrorException(3, path.string() + " (or sections of it) not found?");
    for (const auto& fix : document.child("fixes").children("fix")) {
        const std::string wrong = fix.attribute("wrong").as_string();
        const std::string correct = fix.attribute("correct").as_string();
        // Checked here because lf_resolveModelCode returns the correction without looking it up
        // again.
        if (correct.empty() || !gf_isKnownType(correct)) {
            gf_logError(fmt::format("wrong fix {}->{}, the latter is not a valid model", wrong, correct));
            continue;
        }
        if (!g_modelFixes.emplace(wrong, correct).second)
            gf_logError(fmt::format("wrong part of fix: {}, already exists, skipped", wrong));
    }
    lf_readAirlineFixes(document.child("PVT_fixes"), g_pvtAirlineCodes, "PVT");
    lf_readAirlineFixes(document.child("GOV_fixes"), g_govAirlineCodes, "GOV");
    gf_logLine(fmt::format("\"{}\" read", path.string()));
}

std::string lf_resolveModelCode(const std::string& code, const std::string& cfgPath) {
    // Known types go first, so a correction listed for a code that is itself known has no effect.
    if (gf_isKnownType(code))
        return code;
    const auto fix = g_modelFixes.find(code);
    if (fix != g_modelFixes.end()) {
        lf_addCodeFix(fmt::format("Fix: {} found in {} changed into {}", code, cfgPath, fix->second));
        return fix->second;
    }
    lf_addInvalidModelCode(code, cfgPath);
    return {};
}

std::string lf_aircraftTypeOfFile(const std::string& cfgPath, const std::vector<std::string>& lines) {
    // The first designator found decides, even when it proves invalid: an unknown code without a
    // correction gives "" here, and base_container is not tried.
    for (const auto& line : lines) {
        const std::string code = lf_typeDesignatorOf(line);
        if (!code.empty())
            return lf_resolveModelCode(code, cfgPath);
    }
    // A separate pass, because a base_container line may stand above the designator, which takes
    // precedence.
    for (const auto& line : lines) {
        const std::string type = lf_stockTypeOf(line);
        if (!type.empty())
            return lf_resolveModelCode(type, cfgPath);
    }
    // Two package families are known to come without either key; they are
    // not worth a line.
    if (cfgPath.find("pmdg-aircraft-7") == std::string::npos &&
        cfgPath.find("fnx-aircraft-3") == std::string::npos)
        lf_addInvalidCfgFile("Line icao_type_designator= is missing in [General] section of " + cfgPath);
    return {};
}

/*
 * Brings what was learned about a park airport back into its stand list. lf_readLearned loads the
 * document, checks its meta block and applies the settings, then takes one of two paths: a
 * handmade file is read into a list of its own and swapped in under g_standsMutex, while any other
 * file is merged parkpos by parkpos. In the merge a manual entry appends a stand and the rest go
 * to lf_mergeLearnedStand. Stands are matched by id, and a standard exception ends the reading
 * here instead of reaching the caller.
 */
#include "airport_data/learned_file.h"

#include "airport_data/airport_file.h"
#include "airport_data/learned_settings.h"
#include "airport_data/nearest_stand.h"
#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/meta.h"
#include "core/write_failure.h"
#include "core/xml_attributes.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Keeps a file the program could not use before a later save replaces it.
// A copy that cannot be written is told, and raised as the copy's own
// file-system error, which ends the reading of the file.
void lf_keepZeroCopy(const fs::path& path) {
    const fs::path copy = gf_zeroCopyPath(path);
    // Tested left to right: a name without a dot has no copy name, a file that does not exist has
    // nothing to keep, and only then is the copy tried.
    if (copy.empty() || !fs::exists(path) || gf_copyFile(path, copy))
        return;
    // Fetched before the failure is reported, because the exception below must carry the error
    // number of the copy itself.
    const int error = gf_lastWriteFailure().errorNumber;
    gf_reportWriteFailure(fmt::format("could not copy \"{}\" to \"{}\"", path.string(), copy.string()));
    throw fs::filesystem_error("cannot copy file", path, copy,
                               std::error_code(error, std::generic_category()));
}

// Numbers the options without gaps from firstNumber: the list's size before each push is the
// offset, so three opt elements with firstNumber 1 are given 1, 2 and 3.
StandOptions lf_readLearnedOptions(const pugi::xml_node& parkpos, std::uint32_t firstNumber) {
    StandOptions options;
    for (pugi::xml_node opt = parkpos.child("opt"); opt; opt = opt.next_sibling("opt"))
        options.push_back(lf_readOption(opt, firstNumber + static_cast<std::uint32_t>(options.size()), true));
    return options;
}

bool lf_hasStand(const std::vector<Stand>& stands, const std::string& id) {
    return std::any_of(stands.begin(), stands.end(), [&id](const Stand& stand) { return stand.id == id; });
}

void lf_addManualStand(const std::string& id, const pugi::xml_node& parkpos, const fs::path& path,
                       std::vector<Stand>& stands) {
    // The list also holds the manual stands added earlier from this file, so a second manual entry
    // with the same id is refused too.
    if (lf_hasStand(stands, id)) {
        gf_logError(fmt::format("manually created standid {} already exists in {}", id, path.string()));
        return;
    }
    const double latitude = gf_attributeDouble(parkpos, "latitude");
    const double longitude = gf_attributeDouble(parkpos, "longitude");
    const double radius = gf_attributeDouble(parkpos, "radius");
    if (!gf_isValidPosition(latitude, longitude) || radius == 0.0) {
        gf_logError(
            fmt::format("manually created standid {} misses correct attributes in {}", id, path.string()));
        return;
    }
    const StandPosition position{latitude, longitude,
                                 gf_attributeDouble(parkpos, "heading") * g_radiansPerDegree};
    lf_appendStand(id, lf_readLearnedOptions(parkpos, 1), position, radius,
                   gf_attributeBool(parkpos, "cargo"), gf_attributeBool(parkpos, "ramp"),
                   gf_attributeBool(parkpos, "heli"), stands);
    stands.back().manual = 1;
}

// A handmade file replaces the stands only when it reads whole.
void lf_replaceWithHandmade(const pugi::xml_document& document, std::vector<Stand>& stands,
                            std::atomic<bool>& handmade) {
    // A separate list leaves the airport's stands untouched when lf_readParkpositions throws. The
    // swap exchanges capacity as well, hence the reserve: the new list has at least the room of
    // the old one.
    std::vector<Stand> read;
    read.reserve(stands.capacity());
    lf_readParkpositions(document, read);
    {
        // The remembered nearest stand is dropped in the same locked block as the swap; otherwise
        // a lookup could answer with an id from the old list.
        std::lock_guard lock(g_standsMutex);
        stands.swap(read);
        lf_forgetNearestStand();
    }
    handmade.store(true);
    gf_logIndented(
        fmt::format("{:24}: {}", "handmade",
                    lf_readParameterBool(document, "handmade").value_or(false) ? "true" : "false"));
}

void lf_mergeStands(const pugi::xml_document& document, const fs::path& path, std::vector<Stand>& stands) {
    const pugi::xml_node parkpositions = document.child("parkpositions");
    for (pugi::xml_node parkpos = parkpositions.child("parkpos"); parkpos;
         parkpos = parkpos.next_sibling("parkpos")) {
        const std::string id = parkpos.attribute("id").value();
        if (gf_attributeBool(parkpos, "manual")) {
            lf_addManualStand(id, parkpos, path, stands);
            continue;
        }
        // any_of does the merging as a side effect and stops at the first stand that accepts the
        // id, so at most one stand takes the entry.
        const bool merged = std::any_of(stands.begin(), stands.end(), [&](Stand& stand) {
            return lf_mergeLearnedStand(id, parkpos, stand);
        });
        if (!merged)
            gf_log(fmt::format("learned stand {} in {} not found?", id, path.string()));
    }
}

} // namespace

bool gf_isValidPosition(double latitude, double longitude) {
    return !(latitude >= 0.0 && latitude <= 0.0009 && longitude >= 0.0 && longitude <= 0.05);
}

fs::path gf_zeroCopyPath(const fs::path& path) {
    const std::string name = path.filename().string();
    // Only the last dot counts, and it stays with the extension: EHAM.new.xml becomes
    // EHAM.new0.xml.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    return path.parent_path() / win32::pathFromText(name.substr(0, dot) + "0" + name.substr(dot));
}

bool lf_optionsOverlap(const StandOption& added, const StandOption& existing) {
    // Hours are compared slot by slot: with all other fields equal, slots 20 to 23 and 23 to 25
    // overlap in slot 23, while 20 to 22 and 23 to 25 do not.
    return added.day == existing.day && added.soft == existing.soft &&
           added.registration == existing.registration && added.airline == existing.airline &&
           added.type == existing.type && (added.hours & existing.hours).any();
}

bool lf_mergeLearnedStand(const std::string& id, const pugi::xml_node& parkpos, Stand& stand) {
    if (stand.id != id)
        return false;
    if (gf_attributeBool(parkpos, "radius_change")) {
        // A learned file without a usable radius must not shrink the stand
        // to nothing.
        const double radiusMetres = gf_attributeDouble(parkpos, "radius");
        if (radiusMetres > 0.0) {
            // Metres to nautical miles: 36 m becomes about 0.0194.
            stand.radius = radiusMetres * g_nmPerMetre;
            stand.radiusChange = 1;
        } else {
            gf_logError(fmt::format("learned stand {} has radius_change without a radius; radius kept", id));
        }
    }
    if (gf_attributeBool(parkpos, "cargo_change")) {
        stand.cargo = gf_attributeBool(parkpos, "cargo") ? 1 : 0;
        stand.cargoChange = 1;
    }
    // Numbering goes on from the last option, so after number 7 the first new one gets 8. Skipped
    // options do not advance next and leave no gap.
    std::uint32_t next = stand.options.empty() ? 1 : stand.options.back().number + 1;
    for (pugi::xml_node opt = parkpos.child("opt"); opt; opt = opt.next_sibling("opt")) {
        StandOption option = lf_readOption(opt, next, true);
        // Options just added from this file are in the list as well, so entries that overlap
        // within the file are also dropped and the first one wins.
        const bool repeated =
            std::any_of(stand.options.begin(), stand.options.end(), [&option](const StandOption& existing) {
                return lf_optionsOverlap(option, existing);
            });
        if (repeated)
            continue;
        stand.options.push_back(std::move(option));
        ++next;
    }
    return true;
}

void lf_readLearned(const fs::path& path, const ApfSummary& summary, std::vector<Stand>& stands,
                    std::atomic<bool>& handmade, const ApfLoadFrame& frame) {
    try {
        pugi::xml_document document;
        if (const pugi::xml_parse_result loaded = document.load_file(path.c_str()); !loaded) {
            lf_keepZeroCopy(path);
            gf_log(fmt::format("{} found, but could not be loaded, saved as *.0.xml: {}", path.string(),
                               loaded.description()));
            return;
        }
        gf_log(fmt::format("Read from learned airport file: \"{}\"", path.string()));
        if (!gf_checkMeta(document)) {
            lf_keepZeroCopy(path);
            return;
        }
        const std::string name = lf_readParameterText(document, "airport_name").value_or("");
        if (name != summary.name)
            gf_showMessage(
                fmt::format("Warning: learned file airport name: \"{}\" differs from archived file "
                            "airport name: \"{}\"",
                            name, summary.name),
                true);
        // Settings come before the stands, so they stay in force even if a handmade file is
        // refused afterwards.
        lf_applyLearnedSettings(document, frame.autoLateralRange);

        // The presence of the parameter decides, not its value, which lf_replaceWithHandmade only
        // logs.
        if (lf_readParameterText(document, "handmade")) {
            lf_replaceWithHandmade(document, stands, handmade);
            return;
        }
        handmade.store(false);
        lf_mergeStands(document, path, stands);
    } catch (const orv::UserErrorException& e) {
        // A handmade file with a repeated stand id: the airport's own stands
        // stay, and the user learns which file to mend.
        gf_log(fmt::format("exception in lf_readLearned: {}", e.what()));
        gf_logError(fmt::format("learned file {} refused: {}", path.string(), e.what()));
        gf_showError(e.what());
    } catch (const std::exception& e) {
        // Nothing is thrown on, so the caller continues with the stands as they are at this point.
        gf_log(fmt::format("exception in lf_readLearned: {}", e.what()));
    }
}

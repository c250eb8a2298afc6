// In-line registration codes: the atc ids of the scanned liveries, the first
// source of the registration-code map. Two liveries that claim one
// registration clash: the first in store order keeps it, the later one loses
// its atc id, and the clash is listed in output/errors/InlineRegcodes.txt.
#include "core/folders.h"
#include "core/log.h"
#include "liveries/livery_data.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"

#include <fmt/format.h>

#include <filesystem>

namespace {

void lf_checkInlineRegcode(std::list<std::string>& clashes, LiveryData& livery) {
    if (livery.atcId.empty())
        return;
    const std::string_view title = lf_findIndexedTitle(livery.title);
    if (title.empty()) {
        gf_logError(fmt::format("sys error: livery \"{}\" for a [{:3} {:4}] with regcode {} not available",
                                livery.title, livery.airline, livery.type, livery.atcId));
        return;
    }
    const auto [entry, added] = g_regcodeLiveries.emplace(livery.atcId, title);
    if (added || entry->second == title)
        return;
    clashes.push_back(fmt::format("[{:3} {:4}] {} \"{}\" => in use by \"{}\"", livery.airline, livery.type,
                                  livery.atcId, livery.title, entry->second));
    livery.atcId.clear();
}

} // namespace

void lf_collectInlineRegcodes() {
    std::list<std::string> clashes;
    for (auto& livery : g_liveries)
        lf_checkInlineRegcode(clashes, livery);
    if (clashes.empty())
        return;
    std::filesystem::create_directories(g_outputErrorsFolder);
    if (!gf_writeListLines(clashes, g_inlineRegcodesPath))
        return;
    gf_logError(
        fmt::format("{} in-line regcode clashes, see \"{}\"", clashes.size(), g_inlineRegcodesPath.string()));
}

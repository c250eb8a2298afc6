/*
 * Keeps the record of titles the simulator refused and writes the matching summaries to the log. A
 * refusal goes into a list that is counted against the limit, a set that answers the matcher's
 * lookups, and a list of type and airline keys for the summary. The step counts and unmatched keys
 * are filled elsewhere and only printed here.
 */
#include "liveries/match_statistics.h"

#include "core/exceptions.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/text_utils.h"

#include <fmt/format.h>

std::vector<std::string> g_uncreatableLiveries;
std::unordered_set<std::string, TitleHash, std::equal_to<>> g_uncreatableTitleSet;
std::list<std::string> g_failedLiveryKeys;
std::set<std::string> g_unmatchedKeys;
std::array<std::uint32_t, 6> g_matchStepCounts{};

namespace {

const char* const g_simName = "MSFS";

} // namespace

// The transparent hash and equality let the set be searched with a view, without building a string
// for each candidate title.
bool lf_isRefusedTitle(std::string_view title) {
    return !g_uncreatableTitleSet.empty() && g_uncreatableTitleSet.find(title) != g_uncreatableTitleSet.end();
}

void gf_recordFailedLivery(const AircraftDescriptor& aircraft, std::string_view title) {
    gf_showMessage(fmt::format("{} \"{}\" could not be created by your Sim!", aircraft.callsign, title),
                   true);
    // The list grows even when the title was refused before, while the set does not, so repeated
    // refusals of one title also count towards the limit.
    g_uncreatableLiveries.emplace_back(title);
    g_uncreatableTitleSet.emplace(title);
    g_failedLiveryKeys.push_back(aircraft.type + " " + aircraft.airline);
    // With the limit of 20, the 19th refusal returns here and the 20th goes on to throw.
    if (g_uncreatableLiveries.size() < g_refusedTitleLimit)
        return;
    const std::string text =
        fmt::format("there are too many liveries that could not be created by {}!", g_simName);
    gf_logLine(fmt::format("\n{}Error 81, {}\n", g_errorPrefix, text));
    throw orv::UserErrorException(81, text + ", see Log.txt");
}

void gf_logUnmatched() {
    if (g_unmatchedKeys.empty())
        return;
    gf_logLine("\nNo match found for: ");
    for (const auto& key : g_unmatchedKeys)
        gf_logLine(key);
    gf_logLine("");
}

std::vector<std::string> lf_sortedFailedLiveries() {
    // unique drops only neighbouring repeats, so the sort must come first; two "A320 DLH" entries
    // become one line.
    g_failedLiveryKeys.sort();
    g_failedLiveryKeys.unique();
    std::vector<std::string> lines;
    lines.reserve(g_failedLiveryKeys.size());
    for (const auto& key : g_failedLiveryKeys)
        lines.push_back("  " + key);
    return lines;
}

void gf_logMatchingSummary() {
    const std::vector<std::string> failed = lf_sortedFailedLiveries();
    const std::string title = "live traffic livery matching summary";
    std::vector<std::string> lines;
    lines.reserve(32);
    // The title has 36 characters, so 64 is passed here, matching the 64 and 36 of the closing
    // banner.
    lines.push_back(gf_bannerLine(100 - static_cast<int>(title.size()), 0, true, false, title));
    lines.push_back("Matches at step: ");
    for (std::size_t step = 0; step < g_matchStepCounts.size(); ++step)
        lines.push_back(fmt::format("  {}: {}", step + 1, g_matchStepCounts[step]));
    if (!failed.empty()) {
        lines.push_back(fmt::format("\nCould not be created by {}:", g_simName));
        lines.insert(lines.end(), failed.begin(), failed.end());
    }
    lines.push_back(gf_bannerLine(64, 36, false, false, ""));
    for (const auto& line : lines)
        gf_logLine(line);
}

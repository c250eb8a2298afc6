#include "liveries/matcher.h"

#include "core/log.h"
#include "core/numeric.h"
#include "core/regcode_lookup.h"
#include "core/settings.h"
#include "liveries/match_statistics.h"
#include "liveries/regcode_sources.h"
#include "liveries/similar_types.h"

#include <fmt/format.h>

namespace {

const std::string g_genericAirline = "ZZZ";
const std::string g_privateAirline = "PVT";
// Draws tested before the choice falls back to the eligible candidates.
constexpr int g_maxDraws = 5;

// A livery the random pick may settle on: not special, not refused.
bool lf_isEligible(std::string_view title) {
    return (g_specialTitleSet.empty() || g_specialTitleSet.count(title) == 0) && !lf_isRefusedTitle(title);
}

std::size_t lf_drawIndex(std::size_t count) {
    return count == 1 ? 0 : static_cast<std::size_t>(gf_randomEngine()()) % count;
}

const TitleViews* lf_titlesOf(const ByCode<ByCode<TitleViews>>& map, const std::string& airline,
                              const std::string& type) {
    const auto byAirline = map.find(airline);
    if (byAirline == map.end())
        return nullptr;
    const auto byType = byAirline->second.find(type);
    return byType == byAirline->second.end() ? nullptr : &byType->second;
}

bool lf_isSmallCategory(std::uint32_t category) {
    return category == 0 || category == 1 || category == 5;
}

// Steps 2 to 6, as far as the depth allows; the step found or 0. The static
// variant also searches by airline when the aircraft has none.
int lf_matchByEvidence(LiveryMatch& match, int depth, bool withoutAirline) {
    if (depth < 2)
        return 0;
    const AircraftDescriptor& aircraft = match.aircraft;
    if (aircraft.airline == g_privateAirline && lf_matchAirlineModel(match, g_genericAirline, aircraft.type))
        return 4;
    const std::string registrationOperator = gf_operatorOfRegistration(aircraft.registration);
    const bool byAirline = withoutAirline || !aircraft.airline.empty();
    // The airline of the registration record is tried only when that
    // record names an operator (the aircraft flies for someone else).
    if (byAirline &&
        (lf_matchAirlineModel(match, aircraft.airline, aircraft.type) ||
         (!registrationOperator.empty() &&
          lf_matchAirlineModel(match, gf_airlineOfRegistration(aircraft.registration), aircraft.type))))
        return 2;
    if (depth < 3)
        return 0;
    if (byAirline) {
        for (const auto& model : gf_similarModelsOfAirline(aircraft.airline, aircraft.type))
            if (lf_matchAirlineModel(match, aircraft.airline, model))
                return 3;
        if (!registrationOperator.empty()) {
            const std::string owner = gf_airlineOfRegistration(aircraft.registration);
            for (const auto& model : gf_similarModelsOfAirline(aircraft.airline, aircraft.type))
                if (lf_matchAirlineModel(match, owner, model))
                    return 3;
        }
    }
    if (depth == 4 && lf_matchAirlineModel(match, g_genericAirline, aircraft.type))
        return 4;
    // Only light aircraft, business jets and helicopters may take a livery
    // of another airline: an airliner in foreign colours would be wrong.
    if (!lf_isSmallCategory(match.category))
        return 0;
    if (aircraft.airline != g_privateAirline && lf_matchAirlineModel(match, g_genericAirline, aircraft.type))
        return 4;
    if (lf_matchModel(match, aircraft.type))
        return 5;
    for (const auto& type : gf_similarTypes(aircraft.type))
        if (lf_matchModel(match, type))
            return 6;
    return 0;
}

} // namespace

void lf_pickRandomTitle(LiveryMatch& match, const TitleViews& candidates) {
    for (int draw = 0; draw < g_maxDraws; ++draw) {
        match.title = candidates[lf_drawIndex(candidates.size())];
        if (lf_isEligible(match.title))
            return;
    }
    TitleViews eligible;
    for (const auto title : candidates)
        if (lf_isEligible(title))
            eligible.push_back(title);
    match.title = eligible.empty() ? std::string_view() : eligible[lf_drawIndex(eligible.size())];
}

bool lf_matchAirlineModel(LiveryMatch& match, const std::string& airline, const std::string& type) {
    const int kind = match.cargo ? g_cargoTitles : g_paxTitles;
    if (const TitleViews* titles = lf_titlesOf(g_airlineModelTitles[kind], airline, type))
        lf_pickRandomTitle(match, *titles);
    // A freighter may fly a passenger livery of its airline, never the
    // other way round.
    if (match.title.empty() && match.cargo) {
        if (const TitleViews* titles = lf_titlesOf(g_airlineModelTitles[g_paxTitles], airline, type))
            lf_pickRandomTitle(match, *titles);
    }
    return !match.title.empty();
}

bool lf_matchModel(LiveryMatch& match, const std::string& type) {
    const auto& titles = g_modelTitles[match.cargo ? g_cargoTitles : g_paxTitles];
    const auto found = titles.find(type);
    if (found != titles.end())
        lf_pickRandomTitle(match, found->second);
    return !match.title.empty();
}

bool lf_matchRegcode(LiveryMatch& match) {
    if (match.aircraft.registration.empty())
        return false;
    // The registration's own livery, special or not; a refused one is passed
    // over for the next written form.
    for (const auto& key : gf_regcodeCandidates(match.aircraft.registration)) {
        const auto found = g_regcodeLiveries.find(key);
        if (found != g_regcodeLiveries.end() && !lf_isRefusedTitle(found->second)) {
            match.title = found->second;
            return true;
        }
    }
    return false;
}

void gf_matchLiveLivery(LiveryMatch& match) {
    const int step = lf_matchRegcode(match) ? 1 : lf_matchByEvidence(match, MATCHING_DEPTH.get(), false);
    if (match.title.empty())
        return;
    if (lf_isRefusedTitle(match.title)) {
        match.title = {};
        return;
    }
    ++g_matchStepCounts[static_cast<std::size_t>(step - 1)];
    if (LOG.get())
        gf_logLine(fmt::format("          {} ={}= {}", gf_aircraftText(match.aircraft), step, match.title));
    match.fsltlTitle = match.title.find("FSLTL_") != std::string_view::npos ? 1 : 0;
}

bool gf_matchStaticLivery(LiveryMatch& match, std::string_view standId, bool standCargo) {
    if (!match.title.empty()) {
        if (LOG.get())
            gf_logLine(fmt::format("          {} =s= {}", gf_aircraftText(match.aircraft), match.title));
        return true;
    }
    int step = 1;
    if (!lf_matchRegcode(match)) {
        match.cargo = standCargo ? 1 : 0;
        step = lf_matchByEvidence(match, MATCHING_DEPTH.get(), true);
    }
    if (match.title.empty()) {
        if (LOG.get())
            gf_logLine(
                fmt::format("{:8}: {} no livery match ...", standId, gf_aircraftShortText(match.aircraft)));
        return false;
    }
    if (lf_isRefusedTitle(match.title)) {
        match.title = {};
        return false;
    }
    if (LOG.get())
        gf_logLine(fmt::format("          {} ={}= {}", gf_aircraftText(match.aircraft), step, match.title));
    return true;
}

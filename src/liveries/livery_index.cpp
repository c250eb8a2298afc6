#include "liveries/livery_index.h"

#include "core/log.h"
#include "core/status_values.h"
#include "liveries/livery_data.h"
#include "liveries/regcode_sources.h"
#include "liveries/similar_models.h"

#include <fmt/format.h>

ByCode<ByCode<std::vector<LiveryEntry>>> g_airlineLiveries;
std::array<ByCode<ByCode<TitleViews>>, 2> g_airlineModelTitles;
std::array<ByCode<TitleViews>, 2> g_modelTitles;
std::unordered_map<std::string_view, std::string_view> g_indexedTitles;
std::atomic<bool> g_liveriesProcessed{false};

namespace {

// Every stored title, first occurrence wins. Built once the airline map is
// complete, since the views point into its entries.
void lf_buildTitleLookup() {
    g_indexedTitles.clear();
    g_indexedTitles.reserve(g_liveries.size());
    for (const auto& [airline, types] : g_airlineLiveries)
        for (const auto& [type, entries] : types)
            for (const auto& entry : entries)
                g_indexedTitles.emplace(entry.title, entry.title);
}

} // namespace

void lf_showLiveryCount(std::int64_t count) {
    gf_setStatusValue(g_statusWindow.liveryCount, count, StatusBand::status);
}

void lf_buildAirlineLiveries() {
    std::string airline;
    std::string type;
    std::vector<LiveryEntry> entries;
    ByCode<std::vector<LiveryEntry>> types;
    auto storeType = [&] {
        if (entries.empty())
            return;
        entries.shrink_to_fit();
        types.emplace(type, std::move(entries));
        entries = {};
        entries.reserve(128);
    };
    auto storeAirline = [&] {
        if (!types.empty())
            g_airlineLiveries.emplace(airline, std::move(types));
        types = {};
    };
    bool first = true;
    entries.reserve(128);
    // The store is in airline, type order, so each airline and each of its
    // types is one run of records.
    for (const auto& livery : g_liveries) {
        if (first || livery.airline != airline) {
            storeType();
            storeAirline();
            airline = livery.airline;
            type = livery.type;
            first = false;
        } else if (livery.type != type) {
            storeType();
            type = livery.type;
        }
        entries.push_back({livery.title, livery.cargo});
    }
    storeType();
    storeAirline();
}

void lf_buildAirlineModelTitles() {
    for (const auto& [airline, types] : g_airlineLiveries) {
        std::array<ByCode<TitleViews>, 2> byKind;
        for (const auto& [type, entries] : types) {
            std::array<TitleViews, 2> views;
            for (const auto& entry : entries)
                views[entry.cargo ? g_cargoTitles : g_paxTitles].push_back(entry.title);
            for (int kind = 0; kind < 2; ++kind) {
                if (views[kind].empty())
                    continue;
                views[kind].shrink_to_fit();
                byKind[kind].emplace(type, std::move(views[kind]));
            }
        }
        for (int kind = 0; kind < 2; ++kind)
            if (!byKind[kind].empty())
                g_airlineModelTitles[kind].emplace(airline, std::move(byKind[kind]));
    }
}

void lf_buildModelTitles() {
    for (const auto& [airline, types] : g_airlineLiveries)
        for (const auto& [type, entries] : types)
            for (const auto& entry : entries)
                g_modelTitles[entry.cargo ? g_cargoTitles : g_paxTitles][type].push_back(entry.title);
    for (auto& kind : g_modelTitles)
        for (auto& [type, views] : kind)
            views.shrink_to_fit();
}

std::string_view lf_findIndexedTitle(std::string_view title) {
    const auto found = g_indexedTitles.find(title);
    return found == g_indexedTitles.end() ? std::string_view() : found->second;
}

bool lf_airlineHasModel(const std::string& airline, const std::string& type) {
    const auto found = g_airlineLiveries.find(airline);
    return found != g_airlineLiveries.end() && found->second.count(type) != 0;
}

bool lf_hasModel(const std::string& type) {
    return g_modelTitles[g_paxTitles].count(type) != 0 || g_modelTitles[g_cargoTitles].count(type) != 0;
}

std::vector<std::string> lf_indexedAirlines() {
    std::vector<std::string> airlines;
    airlines.reserve(g_airlineLiveries.size());
    for (const auto& [airline, types] : g_airlineLiveries)
        airlines.push_back(airline.substr(0, 3));
    return airlines;
}

void lf_processScannedLiveries() {
    if (g_liveriesProcessed.load()) {
        gf_logLine("Processing scanned liveries skipped; already done in previous start-up");
        return;
    }
    // The window may clear the processed flag on its own (a rescan asked for
    // before the simulator connected); a build never merges into the maps
    // of an earlier one. No aircraft record holds a title view now: the
    // traffic run has not started, or its restart has reset it.
    lf_emptyLiveryIndex();
    gf_logLine("\nProcessing scanned liveries");
    // A hand-edited or reordered LiveriesScanned.xml must not lose liveries
    // to the run-wise build below.
    lf_sortAndDeduplicate(g_liveries);
    lf_showLiveryCount(static_cast<std::int64_t>(g_liveries.size()));
    lf_buildAirlineLiveries();
    lf_buildTitleLookup();
    lf_buildAirlineModelTitles();
    lf_collectInlineRegcodes();
    lf_loadRegcodes();
    gf_logLine(fmt::format("{} registration codes", g_regcodeLiveries.size()));
    lf_buildModelTitles();
    gf_logLine(fmt::format("{} airlines, {} pax aircraft models and {} cargo aircraft models",
                           g_airlineLiveries.size(), g_modelTitles[g_paxTitles].size(),
                           g_modelTitles[g_cargoTitles].size()));
    lf_buildSimilarModels();
    lf_logGenericLiveries();
    for (auto* models : {&g_lightModels, &g_buzjetModels, &g_rotorcraftModels}) {
        models->clear();
        models->reserve(32);
    }
    for (int category = 0; category < 6; ++category)
        lf_summarizeCategories(category);
    g_liveriesProcessed.store(true);
}

void gf_clearLiveryIndex() {
    lf_emptyLiveryIndex();
    g_liveriesProcessed.store(false);
}

void lf_emptyLiveryIndex() {
    g_specialLiveries.clear();
    g_specialTitleSet.clear();
    g_regcodeLiveries.clear();
    g_indexedTitles.clear();
    for (auto& kind : g_modelTitles)
        kind.clear();
    for (auto& kind : g_airlineModelTitles)
        kind.clear();
    g_airlineLiveries.clear();
    // The similar-model tables and the category lists name installed types;
    // a rebuild must start from nothing, not merge into the old tables.
    g_similarTypeLists.clear();
    g_airlineSimilarModels.clear();
    g_lightModels.clear();
    g_buzjetModels.clear();
    g_rotorcraftModels.clear();
}

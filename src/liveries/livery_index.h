// The livery index: the scanned liveries arranged for the matcher.
//
// lf_processScannedLiveries turns the scanned-livery store into liveries by
// airline and type (g_airlineLiveries, which owns every title string of the
// index), title lists by airline and type and by type alone, each split into
// passenger and cargo liveries, and the installed models of the light,
// business-jet and rotorcraft categories; it also loads the registration
// codes and builds the similar-model tables. Everything else refers to the
// titles by non-owning views, so the index is built once on the start-up
// thread before the main loop starts, only read during a traffic run, and
// cleared (gf_clearLiveryIndex) only on the restart path after the main loop
// has stopped.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One livery of an airline and type.
struct LiveryEntry {
    std::string title;
    bool cargo = false;
};

using TitleViews = std::vector<std::string_view>;
template <typename T>
using ByCode = std::unordered_map<std::string, T>;

// Index 0 passenger, 1 cargo.
inline constexpr int g_paxTitles = 0;
inline constexpr int g_cargoTitles = 1;

// All of unit livery_index. Written by the index build (start-up thread),
// read by the matcher (main-loop thread), emptied by gf_clearLiveryIndex; no
// lock (see the file comment for why none is needed).
// Airline -> type -> entries in store order. Owns the titles.
extern ByCode<ByCode<std::vector<LiveryEntry>>> g_airlineLiveries;
// Airline -> type -> title views; an airline and a type appear only in the
// map of the kind they have liveries of.
extern std::array<ByCode<ByCode<TitleViews>>, 2> g_airlineModelTitles;
// Type -> the title views of all airlines.
extern std::array<ByCode<TitleViews>, 2> g_modelTitles;
// Title -> the stored title, for the registration-code readers.
extern std::unordered_map<std::string_view, std::string_view> g_indexedTitles;
// Set once the index is built: a restart keeps the index of the first start.
// Cleared by gf_clearLiveryIndex, which empties everything with it, or by
// the window, in which case the next build empties everything first.
extern std::atomic<bool> g_liveriesProcessed;

// Builds the index from g_liveries (sorted and de-duplicated first).
void lf_processScannedLiveries();
// Empties the index, the registration codes, the special liveries, the
// similar-model tables and the category lists, and clears g_liveriesProcessed.
void gf_clearLiveryIndex();
// The same without touching the flag: every build starts from it.
void lf_emptyLiveryIndex();
// The stored title equal to the text, or an empty view.
std::string_view lf_findIndexedTitle(std::string_view title);
bool lf_airlineHasModel(const std::string& airline, const std::string& type);
bool lf_hasModel(const std::string& type);
// The airline codes of the index, each cut to its first three characters.
std::vector<std::string> lf_indexedAirlines();
// Shows the number of liveries in the status window.
void lf_showLiveryCount(std::int64_t count);

// The builders, in the order lf_processScannedLiveries calls them.
void lf_buildAirlineLiveries();
void lf_buildAirlineModelTitles();
void lf_collectInlineRegcodes();
void lf_buildModelTitles();
void lf_buildSimilarModels();
void lf_logGenericLiveries();
void lf_summarizeCategories(int category);
// Logs the types 20 to a line; for category 0, 1 or 5 also fills that
// category's model list.
void lf_logModelList(const std::vector<std::string>& types, int category);

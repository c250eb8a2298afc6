// Refused titles and the matching statistics.
//
// The simulator can refuse to create an AI object with a livery title (a
// broken package). Refused titles are kept for the whole program run so the
// matcher never picks them again; 20 of them end the run with user error 81.
// The statistics (matches per step, refused titles, airline/type keys that
// found no livery) are main-loop data without a lock; the exit thread reads
// them only after the main loop has stopped.
#pragma once

#include "core/aircraft_descriptor.h"

#include <array>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// All of unit match_statistics; main-loop thread (the exit thread after the
// main loop has stopped); no lock.
// Titles refused by the simulator, in refusal order, each its own copy (it
// outlives a cleared index); never emptied.
extern std::vector<std::string> g_uncreatableLiveries;
// The same titles as a set, for the matcher's test.
struct TitleHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
extern std::unordered_set<std::string, TitleHash, std::equal_to<>> g_uncreatableTitleSet;
// "{type} {airline}" per refusal; sorted and made unique when summarised.
extern std::list<std::string> g_failedLiveryKeys;
// Airline/type/registration keys of aircraft that found no livery. Filled by
// the traffic manager, emptied at a traffic-run reset and when MATCHING_DEPTH
// was raised.
extern std::set<std::string> g_unmatchedKeys;
// Live matches per step (index 0 = step 1), for the whole program run.
extern std::array<std::uint32_t, 6> g_matchStepCounts;

inline constexpr std::size_t g_refusedTitleLimit = 20;

bool lf_isRefusedTitle(std::string_view title);
// Records the title the simulator refused for the aircraft; the 20th and
// every later one raise orv::UserErrorException 81 after recording it.
void gf_recordFailedLivery(const AircraftDescriptor& aircraft, std::string_view title);
// "\nNo match found for: " and the unmatched keys; nothing when there is none.
void gf_logUnmatched();
// The matches per step and the refused liveries, between two banners.
void gf_logMatchingSummary();
std::vector<std::string> lf_sortedFailedLiveries();

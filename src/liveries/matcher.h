// The livery matcher: picks the livery title with which an AI aircraft is
// created.
//
// The search goes from the most specific evidence to the most generic, and
// MATCHING_DEPTH (1..4) limits how far it may go. Steps, as counted and
// logged: 1 registration code, 2 airline and type, 3 airline and a similar
// type, 4 generic airline "ZZZ" and type, 5 type only, 6 a similar type only.
// Within a step the choice among several liveries is random; special
// liveries are chosen by registration only, and titles the simulator refused
// are never chosen. Main-loop thread only: it reads the livery index (built
// before the main loop starts) and reorders the similar-type lists.
//
// The matcher works on a description of the aircraft, not on the caller's
// record: the caller fills a LiveryMatch and copies back what it wants of
// the answer.
#pragma once

#include "core/aircraft_descriptor.h"
#include "liveries/livery_index.h"

#include <cstdint>
#include <string>
#include <string_view>

// One aircraft to match. Airline, type and registration of the descriptor
// are the evidence, the rest of it names the aircraft in the log; category
// (0 Light .. 5 Rotorcraft) and cargo flag choose among the liveries. title
// and fsltlTitle are the answer.
struct LiveryMatch {
    // Category 2 (Large) and no cargo flag, as an aircraft record starts.
    explicit LiveryMatch(const AircraftDescriptor& aircraft, std::uint32_t category = 2,
                         std::uint8_t cargo = 0, std::string_view title = {})
        : aircraft(aircraft), category(category), cargo(cargo), title(title) {}

    const AircraftDescriptor& aircraft;
    std::uint32_t category;
    // The static variant sets the stand's flag unless the registration decides.
    std::uint8_t cargo;
    // A view of a title of the livery index; empty when nothing fits. Valid
    // while the index is not cleared.
    std::string_view title;
    // The title contains "FSLTL_"; set by the live variant only.
    std::uint8_t fsltlTitle = 0;
};

// A live aircraft without a title gets one, or stays without; counts and
// logs the step.
void gf_matchLiveLivery(LiveryMatch& match);
// A static aircraft placed at the stand standId, whose cargo flag it takes
// unless its registration decides. True when it has a title on return (an
// aircraft that has one keeps it).
bool gf_matchStaticLivery(LiveryMatch& match, std::string_view standId, bool standCargo);

// The single lookups; each answers whether the aircraft has a title now.
bool lf_matchRegcode(LiveryMatch& match);
bool lf_matchAirlineModel(LiveryMatch& match, const std::string& airline, const std::string& type);
bool lf_matchModel(LiveryMatch& match, const std::string& type);
// Chooses one of the candidates at random, passing over special and refused
// titles; an empty title when every candidate is one of those.
void lf_pickRandomTitle(LiveryMatch& match, const TitleViews& candidates);

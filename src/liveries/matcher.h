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
#pragma once

#include "airport_data/stands.h"
#include "liveries/livery_index.h"
#include "traffic/ai_aircraft.h"

#include <string>

// A live aircraft without a title gets one, or stays without; counts and
// logs the step.
void gf_matchLiveLivery(AiAircraft& aircraft);
// A static aircraft placed at the stand; it takes the stand's cargo flag
// unless its registration decides. True when it has a title on return (an
// aircraft that has one keeps it).
bool gf_matchStaticLivery(AiAircraft& aircraft, const Stand& stand);

// The single lookups; each answers whether the aircraft has a title now.
bool lf_matchRegcode(AiAircraft& aircraft);
bool lf_matchAirlineModel(AiAircraft& aircraft, const std::string& airline, const std::string& type);
bool lf_matchModel(AiAircraft& aircraft, const std::string& type);
// Chooses one of the candidates at random, passing over special and refused
// titles; an empty title when every candidate is one of those.
void lf_pickRandomTitle(AiAircraft& aircraft, const TitleViews& candidates);

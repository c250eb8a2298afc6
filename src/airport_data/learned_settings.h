// The parking settings that a learned airport file carries.
//
// The traffic manager saves the parking settings in force with the learned
// file; loading the airport again puts them back, in memory and in the
// window, without writing parameters.xml. A file without MAX_LIVE or
// parking_percentage resets them to -1 and 30.
//
// Threads: main-loop thread; no lock is held while a setting or its control
// changes.
#pragma once

#include <cstdint>
#include <functional>

namespace pugi {
class xml_document;
}

// Applies every parking setting of the document's parameters, in the order
// LEARN_SOFT, MAX_LIVE, LATERAL_RANGE, AUTO_RANGE, PARK_FAKE, WEEK,
// PARK_SOFT, parking_percentage, INITIAL_LOAD_ONLY, MAX_FIT (or
// MAX_FIT_WEEK), RT_PARKTRAFFIC_ONLY, logging each one applied.
void lf_applyLearnedSettings(const pugi::xml_document& document,
                             const std::function<void()>& autoLateralRange);

// MAX_FIT := value clamped to 0..47; MAX_FIT_FL := MAX_FIT x 0.5 + 0.5 hours,
// shown in its edit box; logged.
void lf_applyMaxFit(std::int32_t value);

// Parking statistics for the status window: how many aircraft stand at the
// park airport's stands, and how long on average they have stood there
// ("parked live", "parked static" and the two "average fit" gauges).
//
// Threads: main-loop thread (the per-second status, the park-airport check
// and the max-park rule); the window reads the gauges, each one whole value.
#pragma once

#include "core/time_utils.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>

// The static parked aircraft in the simulator or being removed (state 2 or
// 4); with updateGauge (and WEEK off) also the static average-fit gauge.
std::int32_t gf_countParkedAircraft(std::uint8_t updateGauge);
// The live aircraft parked at a stand (phase 6, state 2); with updateGauge
// also the live average-fit gauge.
std::int32_t gf_countLiveParked(std::uint8_t updateGauge);

// One aircraft of the count: counted, and its half-hours at the stand up to
// now added when now is later than its parked-since slot.
void lf_addParkedTime(const AiAircraft& aircraft, HalfHourSlot now, std::int32_t& count, std::int64_t& sum);
void lf_addLiveParkedTime(const LiveAircraft& aircraft, HalfHourSlot now, std::int32_t& count,
                          std::int64_t& sum);

// The gauge of count aircraft with sum half-hours: hours on average, counting
// the half-hour in progress as half an hour; 0 without aircraft.
float gf_averageFit(std::int32_t count, std::int64_t sum);

// Live aircraft as the tests put them into a traffic run, without going
// through the intake.
#pragma once

#include "core/aircraft_descriptor.h"
#include "traffic/traffic.h"

#include <cstdint>
#include <span>

namespace test {

// A live aircraft of the description, with the performance a live record
// gets: made from the first sample, the others queued after it, its times
// at timeStamp; without samples, one that has nothing left to fly (no
// position, no times). Appended to g_liveAircraft; the
// reference is valid until the next append. The caller sets its state,
// phase, object id and position payload where the test needs them.
LiveAircraft& addLive(std::uint32_t hexId, const AircraftDescriptor& descriptor,
                      std::span<const TrafficSample> samples, double timeStamp);

} // namespace test

/*
 * Builds a live aircraft from a descriptor and appends it to the global list, with or without
 * samples to fly.
 */
#include "support/live_aircraft.h"

namespace test {

LiveAircraft& addLive(std::uint32_t hexId, const AircraftDescriptor& descriptor,
                      std::span<const TrafficSample> samples, double timeStamp) {
    AircraftBase base(descriptor);
    base.hexId = hexId;
    gf_setLivePerformance(base);
    if (samples.empty()) {
        LiveAircraft& aircraft = g_liveAircraft.emplace_back();
        // Assigns the base part alone; what LiveAircraft adds to it keeps its default values.
        static_cast<AircraftBase&>(aircraft) = base;
        return aircraft;
    }
    LiveAircraft& aircraft = g_liveAircraft.emplace_back(samples.front(), base, timeStamp);
    // The constructor took the first sample, so of three samples this queues the second and third.
    for (const TrafficSample& sample : samples.subspan(1))
        aircraft.samples.push_back(sample);
    return aircraft;
}

} // namespace test

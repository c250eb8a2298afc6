/*
 * Supplies the data base, records and samples that traffic tests share, and a fixture that runs
 * the traffic code without a simulator. SetUp replaces the exit sequence with a counter, loads the
 * data base, empties the run and the link, and then stops sending. TearDown empties the same state
 * in turn and allows sending again, so the next test does not inherit it.
 */
#include "traffic/support/traffic_test_support.h"
#include "support/live_aircraft.h"

#include "core/data_base.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/settings.h"
#include "sim_link/ai_queues.h"
#include "sim_link/sim_link.h"

#include <atomic>

namespace test {

namespace {

// Atomic, so that requests counted on different threads are not lost.
std::atomic<int> g_exits{0};

void lf_countExit(std::uint32_t) {
    ++g_exits;
}

} // namespace

int exitRequests() {
    return g_exits.load();
}

void TrafficTest::SetUp() {
    gf_openLog();
    // From here on an exit request only raises the counter, and the test process keeps running.
    g_exitSequence = lf_countExit;
    useTrafficDataBase();
    resetTrafficRun();
    // Room for every test's aircraft: references into g_liveAircraft stay
    // valid while a test adds more.
    gf_reserveTrafficContainers();
    gf_resetSimLink();
    g_simStopSending.store(1);
    LOG.store(true);
}

void TrafficTest::TearDown() {
    gf_resetTraffic();
    gf_resetSimLink();
    // What the next run's start does: sending allowed again.
    gf_initSimQueues();
    gf_clearDataBase();
    FolderTest::TearDown();
}

// The airline stays unset, which leaves it to the code under test to find it from the callsign or
// the registration. The span only views the caller's list and is good for the duration of the
// call.
LiveAircraft& TrafficTest::addLive(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                                   std::initializer_list<TrafficSample> samples) {
    AircraftDescriptor descriptor;
    descriptor.callsign = callsign;
    descriptor.type = type;
    return test::addLive(hexId, descriptor, std::span(samples.begin(), samples.size()), 1000.0);
}

void useTrafficDataBase() {
    gf_clearDataBase();
    // C172 goes into none of the class sets below; being known but unclassed is what makes it
    // Light.
    for (const char* type : {"B738", "A320", "B77W", "B744", "E190", "GLF6", "C172", "EC35", "F16"})
        g_aircraftTypes.insert(type);
    for (const char* type : {"B738", "A320", "E190"})
        g_largeTypes.insert(type);
    g_heavyTypes.insert("B77W");
    g_heavyTypes.insert("B744");
    g_buzjetTypes.insert("GLF6");
    g_rotorcraftTypes.insert("EC35");
    g_highPerfTypes.insert("F16");
    // Half the span in nautical miles: 34.32 m become 17.16 / 1852, about 0.00927.
    g_wingspans["B738"] = 34.32 * 0.5 / 1852.0;
    g_wingspans["B77W"] = 64.8 * 0.5 / 1852.0;
    for (const char* airline : {"KLM", "DLH", "FDX"})
        g_icaoAirlines.insert(airline);
    g_registrations["PH-BXA"] = RegcodeRecord{"KLM", "B738", "", false};
    g_registrations["N850FD"] = RegcodeRecord{"FDX", "B744", "", true};
    // The third field names the airline flown for and goes before the first: this aircraft is
    // shown as KLM, not DLH.
    g_registrations["D-AECA"] = RegcodeRecord{"DLH", "E190", "KLM", false};
}

void resetTrafficRun(std::uint32_t tick) {
    gf_resetTraffic();
    // Stored after the reset, so the run starts at the wanted tick whatever the reset does to it.
    g_tick.store(tick);
}

LiveTrafficRecord liveRecord(std::uint32_t hexId, const std::string& callsign, const std::string& type,
                             double lat, double lon, double altitude, double groundSpeed, double time) {
    LiveTrafficRecord record;
    record.hexId = hexId;
    record.callsign = callsign;
    record.type = type;
    record.lat = lat;
    record.lon = lon;
    record.altitude = altitude;
    // Zero and negative altitudes both count as on the ground, so a test cannot describe a flight
    // below sea level this way.
    record.airborne = altitude > 0.0;
    record.groundSpeed = groundSpeed;
    record.groundSpeedKnown = true;
    record.trackKnown = true;
    record.time = time;
    return record;
}

TrafficSample sampleAt(double lat, double lon, std::int32_t dueTick, double altitude, double groundSpeed) {
    TrafficSample sample;
    sample.latitude = lat;
    sample.longitude = lon;
    sample.dueTick = dueTick;
    sample.altitude = altitude;
    sample.airborne = altitude > 0.0;
    sample.groundSpeed = groundSpeed;
    return sample;
}

} // namespace test

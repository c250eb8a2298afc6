// The traffic tick at scale: gf_trafficTick with 500 (and 1,000) live
// aircraft and 256 static parked aircraft in a steady state. The park
// airport has 256 stands for the static aircraft and a second apron for the
// live ones (80 stands for 500, 144 for 1,000), so neither takes the
// other's stands.
//
// The live aircraft fly endless scripted cycles over the park airport
// (traffic_tick/flight_cycle.h): parked, push-back, taxi, take-off roll,
// climb, cruise, approach, landing roll, taxi to the stand, parked again.
// Every 2 s of traffic time the benchmark polls the scripted service the
// way the Traffic Reader does and hands the batch to the intake
// (gf_takeTrafficBatch, 30 s play-out delay), so the samples keep coming and
// no aircraft runs dry; between two ticks a stand-in of the simulator link
// and the simulator (traffic_tick/sim_stand_in.h) takes the positions,
// control events, creations and removals and answers with the created,
// removed and ground-data events. The aircraft are created through the
// program's own path (two a second), so the run first warms up until all
// are in the simulator and then runs ten minutes of traffic time more;
// only then are ticks measured.
//
// Each measured tick is timed on its own: the benchmark's time is the mean
// per tick; the counters give the mean, the 99th percentile and the worst
// tick in microseconds, the mean of the ticks that take the simulator's
// ground data (one in 20), the heap allocations per tick (a replaced operator
// new counts those made inside gf_trafficTick only) and the share of ticks
// that allocated at all, the live and static aircraft in the simulator at
// the end and the creations and removals during the measurement. The
// phases of the live aircraft are printed to standard error before and
// after, to show that every phase is there.
//
// The second benchmark runs the same ticks with the caches emptied before
// each one (untimed), the way the program's main loop finds them after its
// 10 ms sleep while other threads ran: the warm figures are the lower
// bound, the cold ones closer to the program.
//
// ORVL_TICK_BENCH_ALLOCATIONS=1 prints the call stack of every allocation
// site inside the tick with its rate per tick.
#include "airport_data/stands.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "sim_link/connection_state.h"
#include "sim_link/user_aircraft.h"
#include "support/test_folders.h"
#include "traffic/intake/intake.h"
#include "traffic/parking/static_parking.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"
#include "traffic_client/rt_client.h"
#include "traffic_tick/allocation_count.h"
#include "traffic_tick/flight_cycle.h"
#include "traffic_tick/sim_stand_in.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tickbench;

constexpr std::size_t kStaticAircraft = 256;
constexpr std::uint32_t kStartTick = 100000;
// The Traffic Reader polls every 2 s (the service's rrl).
constexpr std::uint32_t kPollTicks = 200;
// After the last creation the traffic runs this long before measuring.
constexpr std::uint32_t kSettleTicks = 60000;
constexpr std::int64_t kMeasuredTicks = 60000;
// Emptying the caches takes about a millisecond: fewer ticks then.
constexpr std::int64_t kColdTicks = 20000;
constexpr std::size_t kEvictionBytes = 16 << 20;
// Aircraft per live stand: one cycle holds a stand for about a tenth of
// it, so seven aircraft share one without meeting there.
constexpr std::size_t kAircraftPerStand = 7;
constexpr double kServiceStart = 1.7e9;
constexpr std::uint32_t kFirstHexId = 0x480000;

struct TypeOf {
    const char* type;
    const char* airline;
    const char* title;
};
// Titles as long as real ones: the copies the creation makes allocate.
constexpr TypeOf kTypes[] = {
    {"B738", "KLM", "Boeing 737-800 KLM Royal Dutch Airlines PH-BXA"},
    {"A320", "DLH", "Airbus A320neo Lufthansa D-AINA"},
    {"B77W", "KLM", "Boeing 777-300ER KLM Royal Dutch Airlines PH-BVA"},
    {"E190", "KLM", "Embraer E190 KLM Cityhopper PH-EZA"},
};

void lf_noExit(std::uint32_t) {}

struct TickWorld {
    std::size_t live;
    test::TestFolders folders;
    AirportLayout layout;
    std::vector<FlightCycle> cycles; // per live stand
    std::vector<ScriptedAircraft> aircraft;
    SimStandIn sim{g_airportElevationFt};
    std::vector<LiveTrafficRecord> batch;

    explicit TickWorld(std::size_t liveAircraft);
    ~TickWorld() {
        gf_resetTraffic();
        gf_closeLog();
    }
    void poll();
    void tick();
    void warmUp();
};

std::size_t lf_liveStands(std::size_t live) {
    const std::size_t rows = (live + 16 * kAircraftPerStand - 1) / (16 * kAircraftPerStand);
    return 16 * std::max<std::size_t>(rows, 1);
}

void lf_addStands(const AirportLayout& layout) {
    std::size_t n = 0;
    for (const Metres& at : layout.liveStands)
        lf_appendStand("L" + std::to_string(++n), {},
                       StandPosition{gf_latitudeOf(at), gf_longitudeOf(at), 0.0}, g_standRadiusMetres, false,
                       false, false);
    n = 0;
    for (const Metres& at : layout.staticStands)
        lf_appendStand("S" + std::to_string(++n), {},
                       StandPosition{gf_latitudeOf(at), gf_longitudeOf(at), 0.0}, g_standRadiusMetres, false,
                       false, false);
    const std::lock_guard lock(g_standsMutex);
    gf_numberStands(g_stands);
    lf_computeStandNeighbours(g_stands);
}

void lf_placeUser(const Metres& at) {
    UserState user;
    user.latitude = gf_latitudeOf(at);
    user.longitude = gf_longitudeOf(at);
    user.altitude = g_airportElevationFt + 5.0;
    g_userState.store(user);
    g_userStateCache.store(user);
    g_userOnGround.store(1);
}

TickWorld::TickWorld(std::size_t liveAircraft)
    : live(liveAircraft), layout(lf_liveStands(liveAircraft), kStaticAircraft) {
    gf_openLog();
    g_exitSequence = lf_noExit;
    test::resetMotionRun(kStartTick);
    gf_initSimQueues();
    gf_reserveTrafficContainers();
    // The stand-in answers instead of the simulator.
    g_simStopSending.store(1);
    g_userObjectId.store(g_startUserObjectId);
    gf_setLateralRange(40);
    test::useParkAirport("EHAM", "AMS", g_airportLat, g_airportLon, g_airportElevationFt);
    lf_addStands(layout);
    // Airliners that fit every stand; no wide-body among the static ones.
    constexpr std::size_t kStaticTypes[] = {0, 1, 3};
    for (std::size_t i = 0; i < kStaticAircraft; ++i) {
        const TypeOf& type = kTypes[kStaticTypes[i % 3]];
        test::parkedInSim(type.type, std::string(type.airline) + std::to_string(5000 + i) + "*",
                          g_stands[layout.liveStands.size() + i]);
    }
    // Every stand may hold an aircraft: the static ones never give way to
    // the live ones that park.
    parking_percentage.store(100);
    gf_wantedParkCount();
    lf_placeUser(layout.user);
    gf_storeNowSlot(gf_currentDaySlot());

    for (std::size_t s = 0; s < layout.liveStands.size(); ++s)
        cycles.push_back(layout.cycleFrom(s));
    const std::size_t stands = layout.liveStands.size();
    for (std::size_t i = 0; i < live; ++i) {
        const TypeOf& type = kTypes[i % 4];
        ScriptedAircraft one;
        one.hexId = kFirstHexId + static_cast<std::uint32_t>(i);
        one.callsign = std::string(type.airline) + std::to_string(100 + i);
        one.type = type.type;
        one.stand = i % stands;
        // The sharers of a stand evenly over the cycle, the stands a little
        // apart from each other.
        const std::size_t sharers = (live - one.stand + stands - 1) / stands;
        const double slot = static_cast<double>(i / stands) + static_cast<double>(one.stand) / stands;
        one.offsetSeconds = slot * cycles[one.stand].seconds / static_cast<double>(sharers);
        one.reportLagSeconds = static_cast<double>(i * 37 % 200) / 100.0;
        aircraft.push_back(one);
        g_liveTitleCache[one.hexId] = type.title;
    }
    gf_setMainLoopActive(true);
}

void TickWorld::poll() {
    const double seconds = static_cast<double>(g_tick.load() - kStartTick) / 100.0;
    batch.clear();
    for (const ScriptedAircraft& one : aircraft)
        batch.push_back(gf_reportOf(one, cycles[one.stand], kServiceStart, seconds));
    g_rtTrafficClient.live.swap(batch);
    gf_takeTrafficBatch(g_rtTrafficClient, g_regularDelaySeconds);
}

// One untimed tick with its poll and the stand-in.
void TickWorld::tick() {
    const std::uint32_t t = g_tick.load();
    if ((t - kStartTick) % kPollTicks == 0)
        poll();
    gf_trafficTick();
    sim.afterTick(t);
}

std::size_t lf_liveInSimulator() {
    return static_cast<std::size_t>(
        std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                      [](const LiveAircraft& a) { return a.state == AI_IN_SIM; }));
}

std::size_t lf_staticInSimulator() {
    return static_cast<std::size_t>(std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                                  [](const AiAircraft& a) { return a.state == AI_IN_SIM; }));
}

// The phases of the live aircraft, to standard error.
void lf_printPhases(const char* when) {
    std::map<std::string, int> phases;
    for (const LiveAircraft& a : g_liveAircraft) {
        std::string name;
        if (a.state != AI_IN_SIM)
            name = "waiting";
        else if (a.phase == PHASE_PARKED)
            name = "parked";
        else if (a.phase == PHASE_PUSH_BACK)
            name = "push-back";
        else if (a.phase == PHASE_PUSH_BACK_DONE)
            name = "pushed back";
        else if (a.phase == PHASE_TAXI_TO_STAND)
            name = "taxi to stand";
        else if (a.phase == PHASE_LIFT_OFF)
            name = "lift-off";
        else if (a.phase == PHASE_TAXI)
            name = a.takeOffRoll ? "take-off roll" : a.landingRoll ? "landing roll" : "taxi";
        else if (a.phase == PHASE_AIRBORNE)
            name = a.approach ? "approach" : a.position.altitude >= 10000.0 ? "cruise" : "climb/descent";
        else
            name = "other";
        ++phases[name];
    }
    std::fprintf(stderr, "%s: %zu live (%zu in the simulator), %zu static in the simulator;", when,
                 g_liveAircraft.size(), lf_liveInSimulator(), lf_staticInSimulator());
    for (const auto& [name, count] : phases)
        std::fprintf(stderr, " %s %d,", name.c_str(), count);
    std::fprintf(stderr, "\n");
}

void TickWorld::warmUp() {
    // Two creations a second: all of them are in after about live / 2 s.
    const std::uint32_t creationTicks = static_cast<std::uint32_t>(live) * 50 + 6000;
    for (std::uint32_t i = 0; i < creationTicks && lf_liveInSimulator() < live; ++i)
        tick();
    for (std::uint32_t i = 0; i < kSettleTicks; ++i)
        tick();
}

std::unique_ptr<TickWorld> g_world;

TickWorld& lf_worldOf(std::size_t live) {
    if (!g_world || g_world->live != live) {
        g_world.reset();
        g_world = std::make_unique<TickWorld>(live);
        g_world->warmUp();
    }
    return *g_world;
}

// Streams through more memory than the caches hold, as the other threads
// and programs do while the main loop sleeps its 10 ms between two ticks.
void lf_evictCaches() {
    static std::vector<unsigned char> other(kEvictionBytes);
    for (std::size_t i = 0; i < other.size(); i += 64)
        ++other[i];
}

void lf_measureTicks(benchmark::State& state, bool coldCaches) {
    TickWorld& world = lf_worldOf(static_cast<std::size_t>(state.range(0)));
    lf_printPhases("before");
    const bool trace = std::getenv("ORVL_TICK_BENCH_ALLOCATIONS") != nullptr;
    if (trace)
        gf_traceAllocationSites();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::uint64_t allocations = 0;
    double groundDataMicros = 0.0;
    std::uint64_t groundDataTicks = 0;
    std::uint64_t allocatingTicks = 0;
    const std::uint64_t created = world.sim.created;
    const std::uint64_t removed = world.sim.removed;
    for (auto _ : state) {
        const std::uint32_t t = g_tick.load();
        if ((t - kStartTick) % kPollTicks == 0)
            world.poll();
        if (coldCaches)
            lf_evictCaches();
        gf_startCounting();
        const auto start = std::chrono::steady_clock::now();
        gf_trafficTick();
        const auto end = std::chrono::steady_clock::now();
        const std::uint64_t made = gf_stopCounting();
        allocations += made;
        allocatingTicks += made != 0 ? 1 : 0;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
        // The tick after an aircraft-in-range request handles its answer:
        // ground data of every live aircraft low enough.
        if ((t - 1) % g_inRangeTicks == 0) {
            groundDataMicros += seconds * 1e6;
            ++groundDataTicks;
        }
        world.sim.afterTick(t);
    }
    const auto ticks = static_cast<double>(micros.size());
    double sum = 0.0;
    for (double value : micros)
        sum += value;
    std::sort(micros.begin(), micros.end());
    const auto percentile = [&](double p) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(std::ceil(p * ticks)) - 1)];
    };
    state.counters["mean_us"] = sum / ticks;
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["ground_data_us"] =
        groundDataMicros / static_cast<double>(std::max<std::uint64_t>(groundDataTicks, 1));
    state.counters["allocs/tick"] = static_cast<double>(allocations) / ticks;
    state.counters["alloc_ticks%"] = 100.0 * static_cast<double>(allocatingTicks) / ticks;
    state.counters["live"] = static_cast<double>(lf_liveInSimulator());
    state.counters["static"] = static_cast<double>(lf_staticInSimulator());
    state.counters["created"] = static_cast<double>(world.sim.created - created);
    state.counters["removed"] = static_cast<double>(world.sim.removed - removed);
    lf_printPhases("after");
    if (trace)
        gf_printAllocationSites(stderr, micros.size(), "gf_trafficTick");
}

} // namespace

void BM_TrafficTick(benchmark::State& state) {
    lf_measureTicks(state, false);
}

// The same ticks with the caches emptied before each: the program's main
// loop wakes to caches that other threads have filled meanwhile.
void BM_TrafficTickColdCaches(benchmark::State& state) {
    lf_measureTicks(state, true);
}

BENCHMARK(BM_TrafficTick)
    ->ArgName("live")
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(kMeasuredTicks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficTickColdCaches)
    ->ArgName("live")
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(kColdTicks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The world goes before the program's own containers are destroyed.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_world.reset();
    benchmark::Shutdown();
    return 0;
}

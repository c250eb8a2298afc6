// Fuzzes the scenario files users write for the embedded simulator and for
// the service emulator: any file is refused with an error that names the
// member at fault, or read and then run, never a crash, a hang or another
// exception.
//
// The first byte chooses the reader: even the simulator's scenario, which
// then runs for a few seconds of simulator time with a client connected (the
// script's changes, frames, once-per-second answers and snapshots); odd the
// emulator's scenario file, whose flights, parked aircraft, stations, keys
// and fault rules are then looked up as the emulator's answers look them up.
#include "platform/simconnect/scenario.h"
#include "platform/simconnect/sim_clock.h"
#include "platform/simconnect/simulator.h"
#include "service_emulator/faults.h"
#include "service_emulator/traffic_scenario.h"
#include "support/fuzz_support.h"
#include "support/temp_folders.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

// Simulator time an input runs for.
constexpr double kRunSeconds = 5.0;

void lf_simulatorScenario(std::string_view text) {
    const fs::path file = fuzz::workFolder() / "scenario.json";
    simconnect::Scenario scenario;
    try {
        scenario = simconnect::gf_parseScenario(text, file);
    } catch (const simconnect::ScenarioError& e) {
        check(std::string_view(e.what()).starts_with(file.string()), "a scenario error names the file");
        return;
    }
    // The folders a scenario names are the user's to choose; here they stay
    // in the program folder, so an input cannot walk the machine's disk.
    if (!scenario.packages.empty())
        scenario.packages = fuzz::workFolder() / "packages";
    if (!scenario.snapshotPath.empty())
        scenario.snapshotPath = fuzz::workFolder() / "world.json";
    for (simconnect::ScriptChange& change : scenario.script)
        if (!change.file.empty())
            change.file = (fuzz::workFolder() / "flight.FLT").string();

    auto clock = std::make_shared<simconnect::ManualSimClock>();
    simconnect::Simulator simulator(std::move(scenario), clock);
    std::uint64_t connection = 0;
    const bool open = simulator.open("fuzz", connection) == S_OK;
    for (int step = 0; step < 10; ++step) {
        clock->advanceSeconds(kRunSeconds / 10.0);
        if (open)
            simulator.dispatch(
                connection, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr);
        const simconnect::World world = simulator.world();
        if (world.quit)
            break;
        for (const auto& [id, object] : world.objects)
            check(std::isfinite(object.latitude) && std::isfinite(object.longitude),
                  "every object of the world has a position");
    }
    if (open)
        simulator.close(connection);
}

void lf_emulatorScenario(std::string_view text) {
    const fs::path file = fuzz::workFolder() / "traffic.json";
    test::writeFile(file, text);
    emu::Scenario scenario;
    try {
        scenario = emu::Scenario::fromFile(file.string());
    } catch (const std::runtime_error&) {
        return;
    }
    for (const std::string& rule : scenario.faults) {
        std::string error;
        const auto fault = emu::parseFault(rule, error);
        check(fault.has_value() || !error.empty(), "a fault rule that cannot be read says why");
    }
    const double now = scenario.now();
    const emu::Box world{90.0, -90.0, -180.0, 180.0};
    for (double time : {now - 600.0, now, now + 600.0}) {
        for (const emu::FlightState& state : scenario.flightsAt(time, world))
            check(state.flight != nullptr, "a reported flight is one of the scenario's");
        scenario.parkedAt(time, world);
    }
    for (const emu::Flight& flight : scenario.flights)
        for (const emu::TrackPoint& point : flight.points)
            emu::gf_flightAt(flight, point.time, scenario.staleSeconds);
    for (const emu::WeatherStation& station : scenario.stations) {
        double distance = 0.0;
        check(scenario.nearestStation(station.lat, station.lon, &distance) != nullptr,
              "a scenario with stations has a nearest one");
        scenario.findStation(station.icao);
    }
    for (const emu::ServiceKey& key : scenario.keys)
        check(scenario.findKey(key.license) != nullptr, "every key of the scenario is found");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    fs::create_directories(fuzz::workFolder() / "packages");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text = fuzz::text(data + 1, size - 1);
    if (data[0] % 2 == 0)
        lf_simulatorScenario(text);
    else
        lf_emulatorScenario(text);
    return 0;
}

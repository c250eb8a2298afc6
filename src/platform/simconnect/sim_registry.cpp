// Which simulator the client API talks to: the one a test installed, or one
// started from the scenario file that ORVL_SIM_SCENARIO names.
#include "platform/simconnect/simulator.h"
#include "platform/win32/environment.h"

#include <cstdlib>
#include <iostream>

namespace simconnect {

namespace {

std::mutex s_registryMutex;
std::shared_ptr<Simulator> s_simulator;
// The last scenario problem reported, so that an open retried every second
// does not repeat it.
std::string s_reportedProblem;

// The simulator started from the environment writes its last picture when
// the program's process ends, whatever the program did before.
void lf_snapshotAtExit() {
    std::shared_ptr<Simulator> simulator;
    {
        std::scoped_lock lock(s_registryMutex);
        simulator = s_simulator;
    }
    try {
        if (simulator)
            simulator->writeSnapshot();
    } catch (const std::exception& e) {
        std::cerr << "simulator: the last snapshot failed: " << e.what() << '\n';
    }
}

} // namespace

std::shared_ptr<Simulator> gf_installSimulator(Scenario scenario, std::shared_ptr<SimClock> clock) {
    auto simulator = std::make_shared<Simulator>(std::move(scenario), std::move(clock));
    std::scoped_lock lock(s_registryMutex);
    s_simulator = simulator;
    return simulator;
}

void gf_uninstallSimulator() {
    std::scoped_lock lock(s_registryMutex);
    s_simulator.reset();
}

std::shared_ptr<Simulator> gf_currentSimulator(bool startFromEnvironment) {
    std::scoped_lock lock(s_registryMutex);
    if (s_simulator || !startFromEnvironment)
        return s_simulator;
    const std::filesystem::path file = win32::environmentPath("ORVL_SIM_SCENARIO");
    if (file.empty())
        return nullptr;
    try {
        s_simulator = std::make_shared<Simulator>(gf_loadScenario(file), std::make_shared<SteadySimClock>());
        static const bool registered = std::atexit(lf_snapshotAtExit) == 0;
        static_cast<void>(registered);
    } catch (const ScenarioError& error) {
        if (s_reportedProblem != error.what()) {
            s_reportedProblem = error.what();
            std::cerr << "simulator: " << error.what() << '\n';
        }
    }
    return s_simulator;
}

} // namespace simconnect

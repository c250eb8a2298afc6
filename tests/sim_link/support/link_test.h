// A driver of the simulator link for the tests: the embedded simulator on a
// clock the test moves, a connection opened and registered as SimClient does
// it, dispatch into the link's own handlers on the test thread, and the exit
// requests recorded instead of running the exit sequence.
#pragma once

#include "core/exit_request.h"
#include "core/sim_events.h"
#include "platform/simconnect/simulator.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"
#include "support/test_folders.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace linktest {

struct ExitRequest {
    ExitReason reason = ExitReason::notYetSet;
    std::uint32_t delay = 0;
};

// The scenario most tests fly: Zurich, on the ground, two installed titles,
// and one aircraft of the simulator's own nearby.
inline constexpr const char* kZurich = R"({
  "simulator": 2020,
  "ground_elevation_ft": 1416,
  "titles": ["Airbus A320 Neo Asobo", "Boeing 747-8i Asobo"],
  "user": { "title": "Cessna Skyhawk G1000 Asobo", "atc_model": "C172",
            "lat": 47.4582, "lon": 8.5555, "on_ground": true },
  "traffic": [ { "title": "Sim Own Traffic", "tail": "OWN1", "lat": 47.4600, "lon": 8.5600,
                 "on_ground": true } ]
})";

class LinkTest : public test::FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the simulator with the scenario (written as scenario.json).
    void start(std::string_view scenarioJson = kZurich);
    // Opens the connection and registers as SimClient does, then dispatches
    // the first messages (the open answer, the "Sim" state).
    void connect();
    // One dispatch into the link's handlers.
    void dispatch();
    // Moves the clock by seconds in steps, dispatching after each.
    void run(double seconds, double step = 0.01);
    // The SimEvents posted since the last call.
    std::vector<SimEvent> takeEvents();
    // The exit requests made so far; waits for count of them (a minute at
    // most: the exit thread may be slow to start on a busy machine).
    std::vector<ExitRequest> exitRequests(std::size_t count = 0);
    // A user state and on-ground answer have arrived: the user position is
    // valid and the user's object id known.
    void establishUser();
    // Queues a creation and runs until the link has identified the new
    // object; the created event (object id 0 when there was none).
    SimEvent createAndIdentify(const std::string& title, const std::string& callsign, std::uint32_t hexId);
    // The same for the installed A320; the object id.
    std::uint32_t createAircraft(const std::string& callsign, std::uint32_t hexId);

    std::shared_ptr<simconnect::ManualSimClock> clock;
    std::shared_ptr<simconnect::Simulator> sim;
};

// Polls the condition every millisecond until it holds or the time is up.
// The default bounds only a test whose condition never comes: no measure of
// anything, long enough for any busy machine.
bool gf_waitFor(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

// A creation at a position near the user, on the ground.
CreationRequest gf_creation(const std::string& title, const std::string& callsign, std::uint32_t hexId);

// Message records as the simulator sends them, for the handlers' own tests.
std::vector<std::uint64_t> gf_record(DWORD id, std::size_t bytes);
template <class Record>
Record& gf_as(std::vector<std::uint64_t>& words) {
    return *reinterpret_cast<Record*>(words.data());
}
// A data reply (SIMOBJECT_DATA or BYTYPE) carrying data.
std::vector<std::uint64_t> gf_dataReply(DWORD kind, DWORD requestId, DWORD objectId, const void* data,
                                        std::size_t bytes);
void gf_dispatchRecord(std::vector<std::uint64_t>& words);

} // namespace linktest

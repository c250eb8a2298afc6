/*
 * Puts the simulator link on one test thread: start() installs the embedded simulator, connect()
 * opens and registers the connection, and run() moves the manual clock and dispatches after each
 * step, so replies reach the link's handlers at points the test chooses. Exit requests arrive from
 * another thread and are kept in a list under a mutex, which exitRequests() and TearDown() wait
 * on. The link's own state is global, so it is reset both before and after a test. The free
 * functions build message records by hand and pass them to the same dispatch handler without a
 * simulator.
 */
#include "link_test.h"

#include "core/log.h"
#include "core/settings.h"
#include "core/sim_events.h"
#include "traffic/traffic.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace linktest {

namespace {

// Guards l_exits, which the exit thread fills while the test thread reads or empties it.
std::mutex l_exitMutex;
std::condition_variable l_exitWake;
std::vector<ExitRequest> l_exits;

// Runs in place of the exit sequence on gf_requestExit's thread.
void lf_recordExit(std::uint32_t delay) {
    std::lock_guard lock(l_exitMutex);
    l_exits.push_back({g_exitReason.load(), delay});
    l_exitWake.notify_all();
}

// Where the payload starts in a data reply. The structure's size would be too far: dwData is
// itself a member, so with a size of 44 bytes and a 4-byte dwData the payload begins at 40.
std::size_t lf_dataOffset() {
    const SIMCONNECT_RECV_SIMOBJECT_DATA probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.dwData) -
                                    reinterpret_cast<const char*>(&probe));
}

} // namespace

void LinkTest::SetUp() {
    gf_openLog();
    // The link as a restart leaves it, and no simulator event of an earlier
    // test waiting (the traffic manager's reset empties their queue).
    gf_resetSimLink();
    gf_resetTraffic();
    {
        std::lock_guard lock(l_exitMutex);
        l_exits.clear();
    }
    g_exitSequence = lf_recordExit;
    MSFS_2020.store(true);
}

void LinkTest::TearDown() {
    {
        // Each exit is recorded on a thread of its own: one the test asked
        // for is waited for, and the list is emptied under the lock, so no
        // recording meets the list's destruction at the process's end.
        std::unique_lock lock(l_exitMutex);
        // Returns at once when no exit is in progress. Otherwise it waits until the recording has
        // come in, for a second at most.
        l_exitWake.wait_for(lock, std::chrono::seconds(1),
                            [] { return g_exitInProgress.load() == 0 || !l_exits.empty(); });
        l_exits.clear();
        g_exitInProgress.store(0);
    }
    // Before the simulator goes: the reset closes a connection the test left
    // open, which must not outlive its simulator.
    gf_resetSimLink();
    simconnect::gf_uninstallSimulator();
    sim.reset();
    test::FolderTest::TearDown();
}

void LinkTest::start(std::string_view scenarioJson) {
    test::writeFile("scenario.json", scenarioJson);
    clock = std::make_shared<simconnect::ManualSimClock>();
    sim = simconnect::gf_installSimulator(
        simconnect::gf_loadScenario(std::filesystem::absolute("scenario.json")), clock);
}

void LinkTest::connect() {
    gf_initSimQueues();
    HANDLE handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0), S_OK);
    // dispatch() reads the handle from here, so it is stored before the first dispatch.
    g_simConnect = handle;
    g_waitingForSim.store(0);
    lf_defineSimData();
    dispatch();
}

void LinkTest::dispatch() {
    SimConnect_CallDispatch(g_simConnect, lf_dispatch, nullptr);
}

void LinkTest::run(double seconds, double step) {
    // Rounded, not truncated, so a quotient just below a whole number loses no step: 1.0 s at 0.01
    // s gives 100 dispatches.
    const auto steps = static_cast<long>(std::llround(seconds / step));
    for (long i = 0; i < steps; ++i) {
        clock->advanceSeconds(step);
        dispatch();
    }
}

std::vector<SimEvent> LinkTest::takeEvents() {
    std::vector<SimEvent> events;
    gf_takeSimEvents(events);
    return events;
}

std::vector<ExitRequest> LinkTest::exitRequests(std::size_t count) {
    std::unique_lock lock(l_exitMutex);
    // With a count of 0 the condition already holds, so a test that expects no exit gets the list
    // as it stands without waiting.
    l_exitWake.wait_for(lock, std::chrono::seconds(60), [count] { return l_exits.size() >= count; });
    return l_exits;
}

void LinkTest::establishUser() {
    gf_requestUserOnGround();
    gf_requestUserPosition();
    dispatch();
    // An on-ground reply that comes before the first user state does not make the position valid.
    // The next one, a second later, finds the state in place.
    run(1.0);
    ASSERT_EQ(g_userPositionValid.load(), 1);
}

SimEvent LinkTest::createAndIdentify(const std::string& title, const std::string& callsign,
                                     std::uint32_t hexId) {
    gf_queueCreate(gf_creation(title, callsign, hexId));
    run(0.1); // a frame sends it; the simulator announces the object
    gf_requestAircraftInRange();
    dispatch();
    // Taking the events empties the queue, so those of other objects are dropped here too.
    for (const SimEvent& event : takeEvents())
        if (event.hexId == hexId &&
            (event.kind == SIM_EVENT_LIVE_CREATED || event.kind == SIM_EVENT_STATIC_CREATED))
            return event;
    return SimEvent{};
}

std::uint32_t LinkTest::createAircraft(const std::string& callsign, std::uint32_t hexId) {
    return createAndIdentify("Airbus A320 Neo Asobo", callsign, hexId).objectId;
}

bool gf_waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // The condition is tested before the time, so even a timeout of zero gives it one chance.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

CreationRequest gf_creation(const std::string& title, const std::string& callsign, std::uint32_t hexId) {
    CreationRequest request;
    request.position.Latitude = 47.4590;
    request.position.Longitude = 8.5560;
    request.position.Heading = 180.0;
    request.position.OnGround = 1;
    request.callsign = callsign;
    request.title = title;
    request.hexId = hexId;
    return request;
}

std::vector<std::uint64_t> gf_record(DWORD id, std::size_t bytes) {
    // Whole 64-bit words keep the record aligned for the casts. 44 bytes take (44 + 7) / 8 = 6
    // words, while dwSize stays 44.
    std::vector<std::uint64_t> words((bytes + 7) / 8, 0);
    auto& record = *reinterpret_cast<SIMCONNECT_RECV*>(words.data());
    record.dwSize = static_cast<DWORD>(bytes);
    record.dwVersion = 1;
    record.dwID = id;
    return words;
}

std::vector<std::uint64_t> gf_dataReply(DWORD kind, DWORD requestId, DWORD objectId, const void* data,
                                        std::size_t bytes) {
    const std::size_t offset = lf_dataOffset();
    // Never smaller than the structure, so the header fields written below lie inside the buffer
    // even when the payload is very short.
    auto words = gf_record(kind, std::max(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA), offset + bytes));
    auto& reply = gf_as<SIMCONNECT_RECV_SIMOBJECT_DATA>(words);
    reply.dwRequestID = requestId;
    reply.dwObjectID = objectId;
    std::memcpy(reinterpret_cast<char*>(words.data()) + offset, data, bytes);
    return words;
}

void gf_dispatchRecord(std::vector<std::uint64_t>& words) {
    auto* record = reinterpret_cast<SIMCONNECT_RECV*>(words.data());
    lf_dispatch(record, record->dwSize, nullptr);
}

} // namespace linktest

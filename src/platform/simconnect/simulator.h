// The embedded simulator behind the client API.
//
// One simulator is installed per process: the tests install their own with a
// scenario and a clock they move by hand; the program gets one on its first
// SimConnect_Open, from the scenario file ORVL_SIM_SCENARIO names, on the
// steady clock (no variable, or a scenario that cannot be read: the simulator
// is not running, and the open fails).
//
// Time: the simulator has no thread. Every call into it first runs the world
// up to the clock's present: the script's changes, the frames at the frame
// rate (the "Frame" event and per-frame requests), the once-per-second
// requests and the snapshot file, in time order. A client that calls
// dispatch every millisecond therefore sees frames as they fall due, and a
// test that moves its clock by a second and dispatches sees that second's
// messages, always the same ones.
//
// Messages are queued per connection and handed out only by dispatch, on the
// dispatching thread, outside the simulator's lock (a callback may call the
// API again). Everything else happens under the lock.
//
// Faults: open refused a number of times, a named call failing (E_FAIL) or
// answered by an exception code, an exception raised on every connection, and
// the simulator quitting (QUIT to every connection; later calls fail).
//
// What the simulator says about itself (a scenario it cannot read, files it
// skips) goes to standard error, not to the program's log: it is another
// program.
#pragma once

#include "platform/simconnect/connection.h"
#include "platform/simconnect/scenario.h"
#include "platform/simconnect/sim_clock.h"
#include "platform/simconnect/world.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace simconnect {

class Simulator {
public:
    Simulator(Scenario scenario, std::shared_ptr<SimClock> clock);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // For tests and the demo. world() runs up to the present and copies.
    World world();
    void advance();
    const Scenario& scenario() const { return m_scenario; }
    const std::vector<std::string>& installedTitles() const { return m_titles; }
    // Writes the snapshot now, to the scenario's file or the one given.
    bool writeSnapshot();
    bool writeSnapshot(const std::filesystem::path& path);
    std::size_t connectionCount();

    // Changes and faults as the script makes them, callable by tests.
    void moveUser(const UserChange& change);
    void pause();
    void resume();
    void loadFlight(const std::string& file, const UserChange& user);
    void setFrameRate(float frameRate);
    void raiseException(DWORD code);
    void failCall(CallFault fault);
    void refuseOpen(int count);
    void quit();

    // The client API by connection id (the handle's value).
    HRESULT open(std::string_view name, std::uint64_t& connection);
    HRESULT close(std::uint64_t connection);
    HRESULT dispatch(std::uint64_t connection, DispatchProc proc, void* context);
    HRESULT lastSentPacket(std::uint64_t connection, DWORD& sendId);
    HRESULT addToDataDefinition(std::uint64_t connection, DWORD defineId, const char* datum,
                                const char* units, SIMCONNECT_DATATYPE type);
    HRESULT clearDataDefinition(std::uint64_t connection, DWORD defineId);
    HRESULT requestData(std::uint64_t connection, DWORD requestId, DWORD defineId, DWORD objectId,
                        SIMCONNECT_PERIOD period);
    HRESULT requestDataByType(std::uint64_t connection, DWORD requestId, DWORD defineId, DWORD radiusMetres,
                              SIMCONNECT_SIMOBJECT_TYPE type);
    HRESULT setData(std::uint64_t connection, DWORD defineId, DWORD objectId, DWORD arrayCount,
                    DWORD unitSize, const void* data);
    HRESULT createAircraft(std::uint64_t connection, const char* title, const char* tail,
                           const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId);
    HRESULT removeObject(std::uint64_t connection, DWORD objectId, DWORD requestId);
    HRESULT releaseControl(std::uint64_t connection, DWORD objectId, DWORD requestId);
    HRESULT setFlightPlan(std::uint64_t connection, DWORD objectId, const char* path, DWORD requestId);
    HRESULT mapClientEvent(std::uint64_t connection, DWORD eventId, const char* name);
    HRESULT addToGroup(std::uint64_t connection, DWORD groupId, DWORD eventId, bool maskable);
    HRESULT setGroupPriority(std::uint64_t connection, DWORD groupId, DWORD priority);
    HRESULT transmitEvent(std::uint64_t connection, DWORD objectId, DWORD eventId, DWORD data, DWORD groupId);
    HRESULT subscribe(std::uint64_t connection, DWORD eventId, const char* name);
    HRESULT unsubscribe(std::uint64_t connection, DWORD eventId);

private:
    // The body of one accepted packet: the connection and the packet's send id.
    using Packet = std::function<void(Connection&, DWORD)>;
    // Runs up to now, finds the connection, applies a fault of the call, counts
    // the packet and runs the body, all under the lock.
    HRESULT send(std::uint64_t connection, const char* call, const Packet& body);
    // Takes one use of a fault of the call; null when there is none.
    std::optional<CallFault> takeFault(std::string_view call);

    // simulator.cpp: time.
    void runUntilNow();
    void runUntil(SimDuration until);
    SimDuration nextPeriodicAnswer() const;
    void setTime(SimDuration time);
    void answerPeriodic(SimDuration time);
    void emitFrame();
    void scheduleFrames(SimDuration from);
    // Frames up to now keep the old rate; the next comes one new interval on.
    void changeFrameRate(float frameRate);
    bool writeSnapshotLocked(const std::filesystem::path& path);

    // sim_world_changes.cpp: changes of the flight.
    void applyChange(const ScriptChange& change);
    void applyUser(const UserChange& change);
    void doPause();
    void doResume();
    void doLoadFlight(const std::string& file, const UserChange& user);
    void doRaiseException(DWORD code);
    void doQuit();
    // Posts a message made for each subscribed client event id of the system
    // event, on every connection.
    void broadcast(std::string_view systemEvent, const std::function<Message(DWORD)>& make);

    // sim_objects.cpp: AI objects.
    SimObject& addObject(std::uint64_t owner, const std::string& title, const std::string& tail);
    void removeObjectLocked(DWORD objectId);
    bool installed(std::string_view title) const;

    // sim_data.cpp: data answers.
    void answer(Connection& connection, DWORD requestId, DWORD defineId, const SimObject& object);

    Connection* findConnection(std::uint64_t connection);

    std::mutex m_mutex;
    const Scenario m_scenario;
    const std::shared_ptr<SimClock> m_clock;
    const SimDuration m_start;
    std::vector<std::string> m_titles;
    std::set<std::string> m_titleKeys; // upper case
    World m_world;
    std::map<std::uint64_t, Connection> m_connections;
    std::size_t m_nextChange = 0;
    SimDuration m_now{0}; // since the start; the world has run up to here
    SimDuration m_frameBase{0};
    std::uint64_t m_framesSinceBase = 0;
    SimDuration m_nextFrame{0};
    SimDuration m_nextSnapshot{0};
    DWORD m_nextObjectId = 0;
    int m_refuseOpen = 0;
    std::vector<CallFault> m_faults;
    bool m_snapshotFailed = false; // reported once
};

// The process's simulator. Install replaces the one before (its connections
// end: their handles fail).
std::shared_ptr<Simulator> gf_installSimulator(Scenario scenario, std::shared_ptr<SimClock> clock);
void gf_uninstallSimulator();
// The installed simulator; when there is none, one is started from
// ORVL_SIM_SCENARIO on the steady clock when startFromEnvironment is set.
// Null when the simulator is not running.
std::shared_ptr<Simulator> gf_currentSimulator(bool startFromEnvironment = false);

// Makes the client library unusable, as a missing SimConnect.dll makes it on
// Windows: every SimConnect_Open fails, the simulator running or not, and
// gf_clientLibraryProblem (client_library.h) answers the text. An empty
// text ends it. For the tests of the link's waiting.
void gf_setClientLibraryProblem(std::string problem);

} // namespace simconnect

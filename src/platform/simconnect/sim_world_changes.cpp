// The changes of the flight that the script makes and tests call: the user
// aircraft moved or teleported, pause and resume, a flight loaded, the frame
// rate, faults and the simulator quitting.
#include "platform/simconnect/simulator.h"
#include "platform/units.h"

#include <algorithm>

namespace simconnect {

namespace {


} // namespace

// Like the other public changes that call runUntilNow, this does so first and under the same lock,
// so the change lands on the state that call leaves behind.
void Simulator::moveUser(const UserChange& change) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    applyUser(change);
}

void Simulator::pause() {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    doPause();
}

void Simulator::resume() {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    doResume();
}

void Simulator::loadFlight(const std::string& file, const UserChange& user) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    doLoadFlight(file, user);
}

void Simulator::setFrameRate(float frameRate) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    changeFrameRate(frameRate);
}

void Simulator::raiseException(DWORD code) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    doRaiseException(code);
}

// Only queues the fault, behind those already waiting; the world is not touched, so runUntilNow is
// not needed.
void Simulator::failCall(CallFault fault) {
    std::scoped_lock lock(m_mutex);
    m_faults.push_back(std::move(fault));
}

// Counts add up over calls: 2 and then 3 give 5. A negative count is taken as 0, so it cannot
// cancel refusals already pending.
void Simulator::refuseOpen(int count) {
    std::scoped_lock lock(m_mutex);
    m_refuseOpen += std::max(count, 0);
}

void Simulator::quit() {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    doQuit();
}

// Takes no lock itself, and neither do the helpers it shares with the public methods, so the
// caller must already hold m_mutex.
void Simulator::applyChange(const ScriptChange& change) {
    switch (change.kind) {
    case ChangeKind::Move:
    case ChangeKind::Teleport:
        applyUser(change.user);
        break;
    case ChangeKind::Pause:
        doPause();
        break;
    case ChangeKind::Resume:
        doResume();
        break;
    case ChangeKind::FlightLoad:
        doLoadFlight(change.file, change.user);
        break;
    case ChangeKind::FrameRate:
        changeFrameRate(change.frameRate);
        break;
    case ChangeKind::Exception:
        doRaiseException(change.code);
        break;
    case ChangeKind::FailCall:
        m_faults.push_back(change.fault);
        break;
    case ChangeKind::RefuseOpen:
        m_refuseOpen += change.count;
        break;
    case ChangeKind::Quit:
        doQuit();
        break;
    }
}

// Fields left empty keep their present value. The ground rules come last because they override the
// altitude and vertical speed given in the same change.
void Simulator::applyUser(const UserChange& change) {
    SimObject& user = m_world.userAircraft();
    if (change.latitude)
        user.latitude = *change.latitude;
    if (change.longitude)
        user.longitude = *change.longitude;
    // Changes give angles in degrees while the object keeps radians: a heading of 90 is stored as
    // about 1.571.
    if (change.heading)
        user.heading = *change.heading * g_radiansPerDegree;
    if (change.pitch)
        user.pitch = *change.pitch * g_radiansPerDegree;
    if (change.bank)
        user.bank = *change.bank * g_radiansPerDegree;
    if (change.groundSpeed)
        user.groundSpeed = *change.groundSpeed;
    // Divided by 60 because the object holds feet per second: -600 feet per minute becomes -10.
    if (change.verticalSpeed)
        user.verticalSpeed = *change.verticalSpeed / 60.0;
    if (change.lights)
        user.lights = *change.lights;
    if (change.title)
        user.title = *change.title;
    if (change.atcModel)
        user.atcModel = *change.atcModel;
    if (change.atcId)
        user.atcId = *change.atcId;
    if (change.altitude)
        user.altitude = *change.altitude;
    // An absent onGround counts as false, and false does not lift the aircraft. With ground at
    // 1000 and a static height of 6, true gives altitude 1006.
    if (change.onGround.value_or(false)) {
        user.altitude = m_world.groundElevation + user.staticCgHeight;
        user.verticalSpeed = 0.0;
    }
    // Applies to every change, even one without an altitude, so the user aircraft never ends up
    // below its resting height: 500 over that same ground becomes 1006.
    user.altitude = std::max(user.altitude, m_world.groundElevation + user.staticCgHeight);
}

// A second pause sends nothing, so subscribers see a SIM event only when the state really changes.
void Simulator::doPause() {
    if (!m_world.running)
        return;
    m_world.running = false;
    broadcast("SIM", [](DWORD eventId) { return gf_eventMessage(eventId, 0); });
}

void Simulator::doResume() {
    if (m_world.running)
        return;
    m_world.running = true;
    // Set before the broadcast. From here on the position variables report the user aircraft's
    // real place instead of the origin.
    m_world.flightStarted = true;
    broadcast("SIM", [](DWORD eventId) { return gf_eventMessage(eventId, 1); });
}

// The simulator leaves the running flight, announces the flight file, puts
// the user aircraft where the flight starts and runs again.
void Simulator::doLoadFlight(const std::string& file, const UserChange& user) {
    // The order gives subscribers SIM 0, FLIGHTLOADED, SIM 1. If the simulator was not running,
    // the first of these is left out.
    doPause();
    broadcast("FLIGHTLOADED", [&file](DWORD eventId) { return gf_fileNameMessage(eventId, file); });
    applyUser(user);
    doResume();
}

// Each connection gets the code tied to its own last packet; index 0 means no single argument is
// blamed.
void Simulator::doRaiseException(DWORD code) {
    for (auto& [id, connection] : m_connections)
        connection.post(gf_exceptionMessage(code, connection.lastPacket, 0));
}

// Runs once; a repeated quit posts no second message and writes no second snapshot. No SIM 0 event
// is sent, only the quit message.
void Simulator::doQuit() {
    if (m_world.quit)
        return;
    m_world.running = false;
    m_world.quit = true;
    for (auto& [id, connection] : m_connections) {
        // Ends the repeating requests before the quit message is queued.
        connection.periodic.clear();
        connection.post(gf_quitMessage());
    }
    // The last picture of the world says it quit.
    writeSnapshotLocked(m_scenario.snapshotPath);
}

// Calls make anew for each subscribed id, since the message carries the client's own event id. A
// connection with two ids for the event gets two messages, and one with none gets nothing.
void Simulator::broadcast(std::string_view systemEvent, const std::function<Message(DWORD)>& make) {
    for (auto& [id, connection] : m_connections)
        for (DWORD eventId : connection.subscribers(systemEvent))
            connection.post(make(eventId));
}

} // namespace simconnect

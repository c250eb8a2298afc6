/*
 * Plays the simulator's side of the client calls against a world built from a scenario. Simulated
 * time moves when a call comes in: world, advance, send, open, close and dispatch take the mutex
 * and first run the world up to the clock's present. On the way runUntil works through script
 * changes, periodic answers, frames and snapshots in time order and posts messages to the
 * connections' queues, which dispatch later hands to the client's callback. Helpers such as
 * runUntil, findConnection and takeFault take no lock themselves and rely on the caller to hold
 * it.
 */
#include "platform/simconnect/simulator.h"

#include "platform/simconnect/installed_titles.h"
#include "platform/simconnect/snapshot.h"

#include "platform/simconnect/text.h"
#include "platform/units.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>

namespace simconnect {

namespace {

// Connection ids are unique in the process, so a handle of a replaced
// simulator never names a connection of the new one.
std::atomic<std::uint64_t> s_nextConnectionId{1};

// Marks an event that will not come: being the largest duration, it loses every std::min. Nothing
// may be added to it, as that would overflow.
constexpr SimDuration kNever = SimDuration::max();
constexpr SimDuration kOneSecond = std::chrono::seconds(1);

} // namespace

// The body reads m_scenario and m_clock, not the parameters, which have been moved from. The
// world's ground elevation and frame rate must be set before the objects are placed and the frames
// scheduled, since both steps use them.
Simulator::Simulator(Scenario scenario, std::shared_ptr<SimClock> clock)
    : m_scenario(std::move(scenario)), m_clock(std::move(clock)), m_start(m_clock->now()) {
    if (!m_scenario.packages.empty()) {
        std::vector<std::string> problems;
        m_titles = gf_scanInstalledTitles(m_scenario.packages, problems);
        for (const std::string& problem : problems)
            std::cerr << "simulator: skipped " << problem << '\n';
    }
    m_titles.insert(m_titles.end(), m_scenario.titles.begin(), m_scenario.titles.end());
    for (const std::string& title : m_titles)
        m_titleKeys.insert(gf_upperText(title));

    m_world.groundElevation = m_scenario.groundElevation;
    m_world.frameRate = m_scenario.frameRate;
    m_world.running = m_scenario.running;
    m_world.flightStarted = m_scenario.running;
    m_world.zuluStart = m_scenario.zuluStart;
    m_world.userId = m_scenario.userObjectId;

    SimObject& user = m_world.objects[m_world.userId];
    user.id = m_world.userId;
    user.user = true;
    user.title = "Stand-in User Aircraft";
    user.atcModel = "C172";
    user.atcId = "N12345";
    user.latitude = 47.4582;
    user.longitude = 8.5555;
    user.staticCgHeight = m_scenario.userStaticCg;
    user.staticPitch = m_scenario.aiStaticPitch;
    UserChange start = m_scenario.user;
    // A scenario that sets neither an altitude nor a ground state starts the user on the ground.
    if (!start.altitude && !start.onGround)
        start.onGround = true;
    applyUser(start);

    // AI objects get ids well above the user's, as the simulator's own do.
    m_nextObjectId = std::max<DWORD>(m_world.userId, 1000) + 1;
    // Scenario traffic gets owner 0, which no connection has, so closing a client never removes
    // it.
    for (const TrafficObject& traffic : m_scenario.traffic) {
        SimObject& object = addObject(0, traffic.title, traffic.tail);
        object.latitude = traffic.latitude;
        object.longitude = traffic.longitude;
        // Scenario headings are in degrees and the object's are in radians: 90 becomes about
        // 1.5708.
        object.heading = traffic.heading * g_pi / 180.0;
        object.altitude =
            traffic.onGround ? m_world.groundElevation + object.staticCgHeight : traffic.altitude;
    }

    m_refuseOpen = m_scenario.refuseOpen;
    scheduleFrames(SimDuration(0));
    // The first snapshot falls one interval after the start; an interval of zero or less turns
    // them off.
    m_nextSnapshot = m_scenario.snapshotInterval > 0.0 ? gf_simSeconds(m_scenario.snapshotInterval) : kNever;
}

// Returns a copy made while the lock is held, so the caller can read it while the simulator moves
// on.
World Simulator::world() {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    return m_world;
}

void Simulator::advance() {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
}

bool Simulator::writeSnapshot() {
    return writeSnapshot(m_scenario.snapshotPath);
}

// An empty path gives false, though time has still been run up to the present. A failed write is
// reported by the result alone, without the message that writeSnapshotLocked prints.
bool Simulator::writeSnapshot(const std::filesystem::path& path) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    return !path.empty() && gf_writeWorldSnapshot(m_world, path);
}

std::size_t Simulator::connectionCount() {
    std::scoped_lock lock(m_mutex);
    return m_connections.size();
}

// ---- Time ----

void Simulator::runUntilNow() {
    runUntil(m_clock->now() - m_start);
}

// Jumps from one event to the next instead of stepping evenly. An event exactly at the end time
// still runs: with frames at 0.5 s and 1.0 s, a run until 1.0 s emits both.
void Simulator::runUntil(SimDuration until) {
    const auto& script = m_scenario.script;
    while (!m_world.quit) {
        const SimDuration scriptAt =
            m_nextChange < script.size() ? gf_simSeconds(script[m_nextChange].at) : kNever;
        const SimDuration next = std::min({scriptAt, m_nextFrame, nextPeriodicAnswer(), m_nextSnapshot});
        if (next > until)
            break;
        // An event that is already overdue runs at the present time, so time never goes backwards.
        setTime(std::max(next, m_now));
        // At one instant: the script's changes first, then the answers due,
        // the frame, and the snapshot that shows all of it.
        while (!m_world.quit && m_nextChange < script.size() &&
               gf_simSeconds(script[m_nextChange].at) <= m_now)
            applyChange(script[m_nextChange++]);
        if (m_world.quit)
            break;
        answerPeriodic(m_now);
        if (m_nextFrame <= m_now)
            emitFrame();
        if (m_nextSnapshot <= m_now) {
            writeSnapshotLocked(m_scenario.snapshotPath);
            // Counting on from the due time keeps the interval even after a long gap: with 10 s
            // between snapshots, a 35 s jump writes at 10, 20 and 30.
            m_nextSnapshot += gf_simSeconds(m_scenario.snapshotInterval);
        }
    }
    // Covers the stretch after the last event, and is also reached after a quit.
    setTime(std::max(until, m_now));
}

void Simulator::setTime(SimDuration time) {
    // The flight is run for the time elapsed, so this must come before m_now is overwritten.
    m_world.runFlight(gf_toSeconds(time - m_now));
    m_now = time;
    m_world.clockSeconds = gf_toSeconds(time);
}

SimDuration Simulator::nextPeriodicAnswer() const {
    // Only the one-second requests have due times of their own; the per-frame ones are answered by
    // emitFrame.
    SimDuration next = kNever;
    for (const auto& [id, connection] : m_connections)
        for (const auto& [requestId, request] : connection.periodic)
            if (request.period == SIMCONNECT_PERIOD_SECOND)
                next = std::min(next, request.next);
    return next;
}

void Simulator::answerPeriodic(SimDuration time) {
    for (auto& [id, connection] : m_connections) {
        for (auto it = connection.periodic.begin(); it != connection.periodic.end();) {
            PeriodicRequest& request = it->second;
            if (request.period != SIMCONNECT_PERIOD_SECOND || request.next > time) {
                ++it;
                continue;
            }
            const SimObject* object = m_world.resolve(request.objectId);
            if (object == nullptr) {
                // The object left the simulator; its request ends with it.
                it = connection.periodic.erase(it);
                continue;
            }
            answer(connection, request.requestId, request.defineId, *object);
            // Stepping from the due time keeps the rhythm: an answer due at 2.3 s is followed by
            // one at 3.3 s.
            request.next += kOneSecond;
            ++it;
        }
    }
}

void Simulator::emitFrame() {
    ++m_world.frames;
    // Each connection gets its frame events before its per-frame data. A request whose object
    // cannot be found is passed over and kept.
    for (auto& [id, connection] : m_connections) {
        for (DWORD eventId : connection.subscribers("FRAME"))
            connection.post(gf_frameMessage(eventId, m_world.frameRate));
        for (const auto& [requestId, request] : connection.periodic) {
            if (request.period != SIMCONNECT_PERIOD_VISUAL_FRAME &&
                request.period != SIMCONNECT_PERIOD_SIM_FRAME)
                continue;
            const SimObject* object = m_world.resolve(request.objectId);
            if (object != nullptr)
                answer(connection, request.requestId, request.defineId, *object);
        }
    }
    // Frame n after the base falls at n / rate seconds, so the frames keep
    // their rate exactly however the clock is stepped.
    ++m_framesSinceBase;
    // At 30 frames per second the third frame falls at 100000 microseconds; adding a rounded 33333
    // three times would give 99999, and the error would grow.
    const double offset = std::floor(static_cast<double>(m_framesSinceBase + 1) * 1e6 / m_world.frameRate);
    m_nextFrame = m_frameBase + SimDuration(static_cast<SimDuration::rep>(offset));
}

void Simulator::changeFrameRate(float frameRate) {
    // Script changes run before the frame of the same instant, and rescheduling would discard a
    // frame already due, so it is emitted first.
    if (m_nextFrame <= m_now)
        emitFrame();
    // The lower bound keeps the divisions by the rate sound, and the upper one keeps frames at
    // least 1000 microseconds apart.
    m_world.frameRate = std::clamp(frameRate, 1.0f, 1000.0f);
    scheduleFrames(m_now);
}

void Simulator::scheduleFrames(SimDuration from) {
    m_frameBase = from;
    m_framesSinceBase = 0;
    m_nextFrame = from + SimDuration(static_cast<SimDuration::rep>(std::floor(1e6 / m_world.frameRate)));
}

bool Simulator::writeSnapshotLocked(const std::filesystem::path& path) {
    if (path.empty())
        return false;
    const bool written = gf_writeWorldSnapshot(m_world, path);
    // Only the first failure is printed, so a bad path does not repeat the message at each
    // interval.
    if (!written && !m_snapshotFailed) {
        m_snapshotFailed = true;
        std::cerr << "simulator: the snapshot " << path.string() << " cannot be written\n";
    }
    return written;
}

// ---- Connections ----

Connection* Simulator::findConnection(std::uint64_t connection) {
    auto it = m_connections.find(connection);
    return it == m_connections.end() ? nullptr : &it->second;
}

// Finds the first fault planned for this call and uses it up once. A count of 2 fires twice and is
// then erased; a negative count fires every time; zero is skipped.
std::optional<CallFault> Simulator::takeFault(std::string_view call) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->call != call || it->count == 0)
            continue;
        // Copied before the erase, which invalidates the iterator.
        CallFault fault = *it;
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

// Gives the call a packet number and runs its body under the lock. A planned fault replaces the
// body: with exception 0 the call fails and uses no number, otherwise it returns S_OK and the
// exception arrives as a message.
HRESULT Simulator::send(std::uint64_t id, const char* call, const Packet& body) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    Connection* connection = findConnection(id);
    if (connection == nullptr || m_world.quit)
        return E_FAIL;
    if (auto fault = takeFault(call)) {
        if (fault->exception == 0)
            return E_FAIL;
        // The exception carries the number just taken, so a client can match it with
        // SimConnect_GetLastSentPacketID.
        connection->post(gf_exceptionMessage(fault->exception, ++connection->lastPacket, 0));
        return S_OK;
    }
    body(*connection, ++connection->lastPacket);
    return S_OK;
}

HRESULT Simulator::open(std::string_view name, std::uint64_t& id) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    if (m_world.quit)
        return E_FAIL;
    // Counts refusals down: a value of 2 fails two opens and lets the third go on.
    if (m_refuseOpen > 0) {
        --m_refuseOpen;
        return E_FAIL;
    }
    if (takeFault("SimConnect_Open"))
        return E_FAIL;
    Connection connection;
    connection.id = s_nextConnectionId++;
    connection.name = std::string(name);
    // Queued before the connection is stored, so the open message is the first one the client
    // receives.
    connection.post(gf_openMessage(m_scenario.effectiveApplicationName(), m_scenario.version));
    id = connection.id;
    m_connections.emplace(id, std::move(connection));
    return S_OK;
}

HRESULT Simulator::close(std::uint64_t id) {
    std::scoped_lock lock(m_mutex);
    runUntilNow();
    if (findConnection(id) == nullptr)
        return E_FAIL;
    if (takeFault("SimConnect_Close"))
        return E_FAIL;
    m_connections.erase(id);
    // The AI objects of a client leave with it.
    std::vector<DWORD> owned;
    // The ids are collected first because removing objects during the loop would disturb the
    // iteration.
    for (const auto& [objectId, object] : m_world.objects)
        if (object.owner == id)
            owned.push_back(objectId);
    for (DWORD objectId : owned)
        removeObjectLocked(objectId);
    m_world.removedWithConnection += owned.size();
    // A client that closes may be about to end its process: the file shows
    // the world as it left it, not as it was at the last interval.
    writeSnapshotLocked(m_scenario.snapshotPath);
    return S_OK;
}

// Takes the whole queue under the lock, then calls the handler without it, so the handler can call
// back into the simulator. Messages posted meanwhile wait for the next dispatch.
HRESULT Simulator::dispatch(std::uint64_t id, DispatchProc proc, void* context) {
    std::deque<Message> messages;
    {
        std::scoped_lock lock(m_mutex);
        runUntilNow();
        Connection* connection = findConnection(id);
        if (connection == nullptr)
            return E_FAIL;
        if (proc == nullptr)
            return E_INVALIDARG;
        if (takeFault("SimConnect_CallDispatch"))
            return E_FAIL;
        messages.swap(connection->queue);
        // After a quit the messages still queued are delivered; the call fails once none are left.
        if (messages.empty() && m_world.quit)
            return E_FAIL;
    }
    while (!messages.empty()) {
        Message message = std::move(messages.front());
        messages.pop_front();
        try {
            proc(message.record(), message.size(), context);
        } catch (...) {
            // A handler that throws ends this dispatch; the messages after
            // its own wait for the next one.
            std::scoped_lock lock(m_mutex);
            // Looked up again because the handler may have closed the connection, in which case
            // the rest is dropped. Otherwise the rest goes in front of newer messages, which keeps
            // the order.
            if (Connection* connection = findConnection(id))
                connection->queue.insert(connection->queue.begin(), std::make_move_iterator(messages.begin()),
                                         std::make_move_iterator(messages.end()));
            throw;
        }
    }
    return S_OK;
}

// Does not run time on, and leaves sendId untouched on failure.
HRESULT Simulator::lastSentPacket(std::uint64_t id, DWORD& sendId) {
    std::scoped_lock lock(m_mutex);
    Connection* connection = findConnection(id);
    if (connection == nullptr || takeFault("SimConnect_GetLastSentPacketID"))
        return E_FAIL;
    sendId = connection->lastPacket;
    return S_OK;
}

} // namespace simconnect

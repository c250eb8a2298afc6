// The user aircraft as the simulator link sees it.
//
// The link thread handles the simulator's replies about the user aircraft:
// its state (request 109, asked for once a second by the main loop), its
// on-ground flag (request 108, answered every second; the main loop's
// one-second clock), its title and its ATC MODEL (once per traffic run).
// From them it keeps the user state cache, the user's object id, the stand
// under the user aircraft, the simulator's clock and the user aircraft's half
// wingspan, and it asks for a restart when the user aircraft jumps. When a
// flight ends it reports so; what follows from that (the stand the user
// aircraft stands at kept as the park airport's reserved stand) is the
// traffic manager's decision.
//
// Threads: the replies are handled on the link thread; the requests are sent
// from the main loop and the start-up thread under g_simConnectMutex. The two
// whole user states (the link's cache and the main loop's copy) are each
// guarded by a lock of their own and only copied in and out whole; the
// single values are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The user aircraft's state: data definition 403, in its order and sizes.
struct UserState {
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double pitch = 0.0;     // radians
    double bank = 0.0;      // radians
    double heading = 0.0;   // radians true
    double altitude = 0.0;  // feet
    double altitudeAboveGround = 0.0;
    double groundSpeed = 0.0;       // knots
    std::int64_t zuluTime = 0;      // seconds of the day
    std::int64_t zuluDayOfYear = 0; // 1 January is day 1
    std::int64_t zuluYear = 0;
    std::int64_t lightStates = 0; // bit mask
};
static_assert(sizeof(UserState) == 96, "UserState is the simulator's block of definition 403");

// One UserState that one thread replaces and others copy, each whole under
// the cell's own lock.
class UserStateCell {
public:
    UserState load() const {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    void store(const UserState& state) {
        std::lock_guard lock(m_mutex);
        m_state = state;
    }

private:
    mutable std::mutex m_mutex;
    UserState m_state{};
};

// The last reply of request 109; all zero at program start and after a
// restart. Written by the link thread; read by the main loop (through
// gf_requestUserPosition and directly), the traffic client and the exit
// thread.
extern UserStateCell g_userStateCache;
// The main loop's copy, taken from gf_requestUserPosition. Written by the
// user-aircraft wait of the start-up and by the traffic tick (main loop);
// read by the main loop, the link thread (through the flight-end handler),
// the Traffic Reader and the exit thread.
extern UserStateCell g_userState;

// The user's object id until the first user state names it.
inline constexpr std::uint32_t g_startUserObjectId = 2;

// The user aircraft's object id from the replies of request 109; 2 at program
// start and after a restart. Object ids at or below it are never moved,
// removed or sent events, and never taken for new AI objects. Written by the
// link thread; read by it, the traffic manager and the exit thread.
extern std::atomic<std::uint32_t> g_userObjectId;
// A valid on-ground reply arrived after the first user state away from the
// origin. Written by the link thread, cleared by the restart; read by the
// start-up and the main loop.
extern std::atomic<std::uint8_t> g_userPositionValid;
// The user aircraft is on the ground. Written by the link thread; read by it
// (the stand under the user aircraft), the main loop and the traffic manager.
extern std::atomic<std::uint8_t> g_userOnGround;
// Set by every on-ground reply (once a second); the main loop exchanges it to
// 0 and runs its per-second work.
extern std::atomic<std::uint8_t> g_newSimData;
// Half the user aircraft's wingspan in nautical miles. Written by the link
// thread (model identification); read by the main loop's collision
// avoidance. Keeps its value across runs until the next model reply.
extern std::atomic<double> g_userHalfSpan;

// Link thread only (and the exit thread after the link thread ended): the
// user aircraft's title (at most 48 bytes) and the stand under the user
// aircraft at the last user state.
extern std::string g_userTitle;
extern std::string g_userStandName;

// A position the simulator reports before a flight position exists:
// latitude 0..0.0009 and longitude 0..0.05 degrees, bounds included.
bool gf_isAtOrigin(double latitude, double longitude);

// Called on the link thread when a flight ends: a flight or flight file was
// loaded (before the restart is asked for) or the link thread ends. The user
// state of the flight that ended is still in g_userStateCache and
// g_userState then. The dispatch holds no lock while it runs, so the handler
// may take the locks it needs, one at a time.
using FlightEndHandler = void (*)();
// Set by the shell before it starts the link thread; null reports nothing.
void gf_setFlightEndHandler(FlightEndHandler handler);

// Unless sending is stopped, asks once for the user state (request 109).
// Returns a copy of the cache, that is the state of the previous reply; the
// reply to this request arrives later on the link thread. Main loop and
// start-up thread.
UserState gf_requestUserPosition();
// Asks once for the user aircraft's title (106) and then its model (107).
// Once per traffic run, after a valid position arrived.
void gf_requestUserAircraft();
// Asks for the user aircraft's on-ground flag every second (request 108),
// once per traffic run by the user-aircraft wait of the start-up.
void gf_requestUserOnGround();

// The traffic run start: the last step of the start-up, on its thread.
//
// It prepares the simulator link's queues and the traffic manager's
// containers, starts the simulator link thread, waits for a running flight
// and a real user position, sets the automatic range and the traffic box,
// logs in to the traffic service, starts the Weather Reader and the Traffic
// Reader with short waits for their first data, places the static parked
// aircraft and then runs the main loop on the same thread until the run
// ends (exit or restart).
//
// Threads: the start-up thread. The flags it waits on are atomics written
// by the simulator link thread, the readers and the exit thread. Every wait
// ends on the exit flags, and the login and the starts of the simulator link
// and the readers test them under g_runStartMutex, so an exit or restart
// never finds a thread of the run started behind its back.
#pragma once

#include <chrono>
#include <mutex>

// Unit traffic_run.cpp.
// Orders the login and the starts of the simulator link and the readers
// (start-up thread) against the exit sequence (exit thread), which reads the
// login id and stops those threads. Once the exit sequence has held it, the
// start logs in no more and starts nothing: it tests the exit flags under
// it. Taken before g_trafficMutex.
extern std::mutex g_runStartMutex;

// The sequence; returns when the main loop has ended or the run could not
// start (a failure is shown and ends the program with SYSTEM ERROR).
void lf_startTrafficRun();
// Waits until no login runs, at most limit; true when none runs. The exit
// thread gives a login in progress this grace before it gives it up.
bool gf_waitForLoginEnd(std::chrono::milliseconds limit);
// True once a flight runs and the user position is known; false when an
// exit began or the user closed the program while waiting.
bool lf_waitForUserAircraft();

// The waits' pass lengths and counts. Tests shorten them; start-up thread
// only.
struct TrafficRunWaits {
    std::chrono::milliseconds flightPoll{100};
    std::chrono::milliseconds positionPass{500};
    std::chrono::milliseconds secondPositionPass{200};
    std::chrono::milliseconds loginPass{300};
    int loginPasses = 10;
    std::chrono::milliseconds qnhPass{300};
    int qnhPasses = 10;
    std::chrono::milliseconds trafficPass{100};
    int trafficPasses = 150;
};
extern TrafficRunWaits g_trafficRunWaits;

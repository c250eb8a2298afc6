// The main loop: the heartbeat of a traffic run.
//
// mainLoop runs on the start-up thread after the traffic run start and
// wakes every 10 ms on an absolute deadline. While a flight runs each wake
// runs the traffic manager's tick; once per second, when the simulator link
// has delivered the user aircraft's per-second data, it runs the per-second
// work and a schedule on g_seconds (15, 16, 30, 60, 61, 62, 1200 and 86400
// seconds). While no flight runs a pause pass takes the tick's place and
// the schedule stands still. The requests the window raises
// (core/requests.h) are carried out here, on this thread. The loop ends
// within one wake of an exit flag.
//
// Threads: the start-up thread runs everything here. Each wake's work holds
// the traffic manager's g_trafficMutex (traffic/traffic.h), which the exit
// sequence takes for its changes of the traffic manager's lists, so the two
// never change them at the same time. Lock order: g_trafficMutex before
// every lock of the traffic manager and the simulator link.
#pragma once

#include <atomic>
#include <cstdint>

// Unit main_loop.cpp.
// The flight is paused (no flight running). Set by the pause pass, cleared
// by the per-second work and the restart; start-up thread, and the exit
// thread after the loop ended.
extern std::atomic<bool> g_flightPaused;
// The step of the static-parking renewal: 0 idle or first step due, 1
// second step due. Main loop; reset by the restart.
extern std::atomic<std::uint8_t> g_renewalPhase;

// The loop; catches everything and hands it to the central reporter.
void mainLoop();
// One wake's work (the caller holds g_trafficMutex).
void lf_tick();
// The tick's replacement while no flight runs.
void lf_pausePass();
// The work after each arrival of the per-second data.
void lf_perSecondWork();
// The 30-second step of the schedule.
void lf_thirtySecondTask();
// Serves a pending Re-read request unless the static parking is being
// computed; also called by the traffic run start while it waits for QNH.
void lf_completeReRead();
// Carries out a raised g_destinationRequest: the airport of DESTINATION
// becomes the first park airport.
void lf_serveDestinationRequest();
// Every live aircraft leaves the simulator; one whose creation is only
// queued has that creation cancelled, its record with it. The caller holds
// g_trafficMutex (main loop or exit thread).
void gf_takeOutAllLive();

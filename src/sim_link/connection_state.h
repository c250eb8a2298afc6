// The simulator link's connection state, as other subsystems read it.
//
// The link thread (SimClient, sim_link.h) opens the connection and writes
// these values from the simulator's messages; the main loop, the start-up
// thread, the traffic manager and the window read them on their own threads,
// so each single value is an atomic. The handle itself is written and used
// under g_simConnectMutex (ai_queues.h) by every thread but the link's own,
// which is its only writer.
//
// Window copies of the connection (connected light, flight-running lamp, the
// simulator's name) live in the status window's state (core/status_values.h)
// and are written by the link only when they change.
#pragma once

#include "platform/simconnect/simconnect.h"

#include <atomic>
#include <cstdint>

// The connection to the simulator; null until SimClient opens it and after
// it closed it or the restart dropped it. Written by the link thread under
// g_simConnectMutex; read by senders under that lock and by the link thread.
extern HANDLE g_simConnect;

// A flight is loaded and running. Written by the link thread ("Sim" event,
// QUIT, failures) and the restart (exit thread); read by the main loop and
// the user-aircraft wait of the start-up.
extern std::atomic<std::uint8_t> g_flightRunning;
// 1 until the link has opened its connection in this traffic run. Cleared by
// the link thread when the connection opens; set to 1 again by the restart
// (exit thread); read by the window's commands (GUI thread).
extern std::atomic<std::uint8_t> g_waitingForSim;
// Nothing more is sent to the simulator in this run: three requests failed.
// Set by gf_countRequestError (under g_simConnectMutex), cleared by
// gf_initSimQueues; read without the lock by every sender.
extern std::atomic<std::uint8_t> g_simStopSending;
// Failed requests and commands in this run. Changed only under
// g_simConnectMutex (gf_countRequestError); reset by the restart.
extern std::int32_t g_simRequestErrors;
// The simulator's frame rate, sampled on every 30th Frame event by the link
// thread; read by the traffic manager's position hand-over.
extern std::atomic<float> g_frameRate;
// The simulator's UTC time in whole Unix seconds; written by the link thread
// while the traffic-service account is professional; read by the time-shift
// follow-up (main loop) and the SIM_TIME check box (GUI thread).
extern std::atomic<std::int64_t> g_simTime;

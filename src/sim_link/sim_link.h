// The simulator link: the one part of the program that talks to the flight
// simulator.
//
// SimClient runs on a thread of its own (the shell's g_simClientThread). It
// waits for the simulator, opening a connection under the client name "ORVL"
// once a second (while the simulator's client library cannot be used, on
// Windows a missing SimConnect.dll, the open fails the same way, and the
// reason is told once per run); registers its data definitions, events and notification
// group (sim_ids.h); checks that the simulator at the other end is the one
// MSFS_2020 selects; and then dispatches the simulator's messages every
// millisecond until its stop is requested. The dispatch handles the
// connection's events (flight running, objects added and removed, flight
// loaded, frames), the replies about the user aircraft (user_aircraft.h) and
// about the aircraft in range, and the simulator's exceptions; on every Frame
// event it sends what the traffic manager queued (ai_queues.h). Results reach
// the traffic manager as SimEvent records (core/sim_events.h).
//
// A loaded flight or flight file, a jump of the user aircraft and three
// failed requests end the traffic run through a restart request; a lost
// connection or an unexpected error ends the program (SIM WAS CLOSED); a user
// error (wrong simulator, no user aircraft) stays on the message line and
// ends only the thread.
//
// Threads: SimClient runs the dispatch and every handler; the main loop, the
// start-up thread and the GUI thread call the request and queue functions
// under g_simConnectMutex; the exit thread stops SimClient and then resets
// the link's state (gf_resetSimLink).
//
// Calls from other subsystems: the traffic manager queues its commands
// (ai_queues.h), sends requests (sim_link.h, sim_ids.h) and reads the user
// aircraft (user_aircraft.h); the shell starts and stops SimClient and reads
// the connection state; the Traffic Reader and the nearest-stand lookup read
// the user aircraft. The link in turn names the stand under the user
// aircraft (airport_data/nearest_stand.h) and reads the account type
// (traffic_client/rt_client.h) for the simulator's clock; the end of a
// flight it reports through the handler the shell sets, and the traffic
// manager decides what follows (user_aircraft.h).
#pragma once

#include "sim_link/ai_queues.h"
#include "sim_link/connection_state.h"
#include "sim_link/sim_ids.h"
#include "sim_link/user_aircraft.h"

#include <stop_token>

// The thread body. Names its thread, counts itself in g_activeThreads while
// it runs and ends through the central exception reporter.
void SimClient(std::stop_token stop);

// Counts a failed request or command to the simulator; the caller holds
// g_simConnectMutex. From the third failure of a run on: shows "SimConnect
// request error {}, see Log.txt", stops sending and asks for a restart in
// 10 seconds.
void gf_countRequestError();

// The restart's reset of the link (exit thread, after SimClient ended): the
// connection state, the user aircraft, the queues and the window's copies
// back to their start values.
void gf_resetSimLink();

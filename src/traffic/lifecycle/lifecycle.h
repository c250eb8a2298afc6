// The life of an AI object: its simulator states, the simulator's events
// about it, the follow-up after its creation, its removal, the cancelling of
// queued creations, and the landing of a live aircraft.
//
// This room (traffic/lifecycle/) offers the states and events of an AI
// object (below) and its creation (creation.cpp), the lookup of objects by
// callsign (object_ids.h), the flight plans (flight_plans.h), the conflicts
// between AI aircraft (conflicts.h) and the collision avoidance with the
// user aircraft (user_collision.h).
//
// States (AiAircraft::state): 0 waiting for the creation decision, 1
// creation queued, 2 in the simulator, 3 removed to be created again with
// another identity, 4 being removed. 0 -> 1 when the creation is prepared;
// 1 -> 2 200 ticks after the simulator reported the object created; 2 -> 3 on
// a livery change; 3 -> 0 and 4 -> erased when the simulator reports the
// object removed; any state -> erased when the creation fails.
//
// Threads: main-loop thread (FinalExit after the main loop stopped). The
// events are taken out of g_simEvents under g_simEventMutex and handled
// after it is released; the follow-ups are stepped under it. Commands to the
// simulator go through the link's queues (g_simConnectMutex, taken after).
#pragma once

#include "core/sim_events.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <string>

// Ticks from the simulator's report of a created live object until the
// aircraft is in the simulator and moves (state 2).
inline constexpr std::int32_t g_createdFollowUpTicks = 200;

// Handles every queued SimEvent in order, then steps the follow-ups and
// drops the finished ones.
void gf_processSimEvents();
// A live object was created: its object id, gear, flight plan and static
// centre of gravity.
void liveAIAdded(LiveAircraft& aircraft, const SimEvent& event);
// One follow-up step of a created object (lights at counts 50 and 100, the
// aircraft taken into the simulator at 200); finished is set when the entry
// is done.
void gf_allLightsToggle(bool& finished, SimEvent& followUp);
// Takes the aircraft out of the simulator (state 4, object id queued for
// removal); an aircraft in state 0 is only marked for erasure.
void gf_removeAiAircraft(AiAircraft& aircraft);
// Drops every queued live (static) creation request with the callsign and
// erases its aircraft; true when one was dropped.
bool gf_cancelQueuedCreation(const std::string& callsign);
bool gf_cancelQueuedParkedCreation(const std::string& callsign);
// While the static parking is computed its controls are disabled.
void gf_disableParkingControls();
void gf_enableParkingControls();
// The simulator reports a live aircraft on the ground.
void lf_detectLanding(LiveAircraft& aircraft);

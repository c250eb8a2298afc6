// The life of an AI object: its removal, the cancelling of queued creations
// and the parking controls while the static parking is computed.
//
// Threads: main-loop thread (FinalExit after the main loop stopped).
#pragma once

#include "traffic/ai_aircraft.h"

#include <string>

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

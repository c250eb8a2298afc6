// Finding an injected live aircraft among the simulator's objects: the
// lookup of one callsign typed into the status window, and
// Callsign2ObjectId.txt, the list of every live AI in the simulator with its
// object id, in the working folder.
//
// Threads: main-loop thread; only the traffic manager's records are read.
// The window's text is written through the status window's state.
#pragma once

#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <string>
#include <vector>

// Shows the object id of the first live aircraft in the simulator whose
// callsign is the text of CALLSIGN_2_OBJECTID and selects it; else the
// information "callsign \"{}\" is unknown".
void gf_lookUpObjectId();
// Writes Callsign2ObjectId.txt, one sorted line per live AI in the
// simulator; a file that cannot be written is skipped silently.
void gf_writeCallsign2ObjectId();
// Adds the line of one live aircraft when it is in the simulator (state 2).
void lf_callsignLine(std::vector<std::string>& lines, const LiveAircraft& aircraft);
// The aircraft with this object id leaves the simulator or changes its
// object: when it is the selected one, the selection and its text are
// cleared, and CALLSIGN_2_OBJECTID becomes newCallsign (its edit box
// updated) unless both are empty.
void gf_dropSelectedObject(std::uint32_t objectId, const std::string& newCallsign);

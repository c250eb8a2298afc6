// The edit boxes of the status window: what Enter in a box does.
//
// Enter reads the typed text, checks and converts it, stores it in the
// setting (saving it in most cases), reports on the message line, writes the
// stored value back into the box and starts the setting's follow-up: new
// ranges, a parking renewal, a time shift, blocking a callsign, a new
// destination, a callsign look-up, or a new install path with a restart.
// Work on the aircraft lists and the park airports is left to the main loop
// through the request flags of requests.h.
//
// Threads: the GUI thread (the boxes' Enter handlers). gf_announceParkingChange
// is also called by the window's commands.
#pragma once

#include "core/parameter.h"

#include <cstdint>
#include <string>

// The Enter handlers of the integer boxes, the text boxes and MAX_FIT_FL.
void lf_intEditProc(TextBoxIntParameter& setting);
void lf_stringEditProc(TextBoxStringParameter& setting);
void lf_maxFitEditProc();

// Reads and stores an integer box; true when the value changed.
bool procesTbInt(TextBoxIntParameter& setting);
// Reads and stores the MAX_FIT_FL box (hours) and MAX_FIT (half-hours);
// true when the value changed.
bool procesTbFloat(TextBoxFloatParameter& setting);
// A box's text, at most 2046 UTF-16 units; empty when it does not convert.
std::string gf_editTextUtf8(std::uint16_t controlId);

// A parking setting changed: marks the learned file for saving and, unless
// INITIAL_LOAD_ONLY is on, asks for a parking renewal at the main loop's
// next 15-second step and says when that will be.
void gf_announceParkingChange();

void lf_blockCallsign();
void lf_unblockCallsign();
void lf_destinationEntered();
// Makes the airport the destination: stores, saves and shows the code and
// asks the main loop (g_destinationRequest) to make it the first park
// airport. A caller on the main loop's own thread takes that request and
// does so at once.
void gf_setDestination(const std::string& icao);
// A typed simulator install path: the packages folder holding Community,
// or the Community folder itself. A found one is saved and restarts the run.
void lf_newSimPath(StringParameter& setting, const std::string& text);
void lf_communityFound();

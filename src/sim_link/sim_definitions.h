// What the link registers with the simulator once its connection is open:
// the system events, the data definitions (each variable with its unit and
// type), the client events and their notification group.
//
// Taking the handle lets the simulator's own tests register exactly what the
// program does, from this one table.
#pragma once

#include "platform/simconnect/simconnect.h"

// Registers everything on the connection, in the program's order. Results
// are not checked: a refusal arrives as an exception.
void gf_registerSimData(HANDLE simConnect);

// Conflicts between AI aircraft.
//
// Threads: main-loop thread.
#pragma once

// Removes the AI aircraft standing at the reserved stand.
void gf_freeReservedStand();

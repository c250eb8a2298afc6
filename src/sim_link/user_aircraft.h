// The simulator link's view of the user aircraft that other subsystems read.
//
// The link thread (SimClient) writes these values from the simulator's
// replies; the main loop, the traffic manager and the stand lookup read them
// on their own threads, so each is one atomic value.
#pragma once

#include <atomic>

// The user aircraft is on the ground: the once-per-second on-ground reply
// of the simulator. Written by the simulator link's thread; read by the main
// loop, the traffic manager and the nearest-stand lookup.
extern std::atomic<bool> g_userOnGround;

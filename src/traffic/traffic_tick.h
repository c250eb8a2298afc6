// The traffic tick: the traffic manager's 10 ms step on the main loop, and
// the creation pacing it drives.
//
// Threads: main-loop thread only.
#pragma once

// Removes the farthest live aircraft until at most MAX_LIVE are in the
// simulator (nothing while MAX_LIVE is -1).
void gf_trimLiveToMax();

// The status window's counts of AI aircraft, refreshed by the main loop.
#pragma once

// Refreshes liveCount (live aircraft in the simulator and not parked at a
// stand), parkedLive and parkedStatic, repainting only the bands whose
// values changed. Main loop only: it walks the aircraft lists.
void gf_updateStatusCounters();

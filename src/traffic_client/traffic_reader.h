// The Traffic Reader's hand-over to the traffic manager.
//
// Threads: the hand-over runs on the main-loop thread under the traffic
// client's lock.
#pragma once

// Lowers collectingIds and moves the callsigns and hex ids collected from the
// live traffic into g_bufferedCallsigns and g_bufferedHexIds.
void gf_handOverBufferedIds();

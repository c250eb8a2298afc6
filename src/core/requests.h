// Requests from the window to the main loop, and the main loop's clock.
//
// The GUI thread never walks the aircraft lists, the park airports or the
// livery index. A command or an edit box raises one of these flags instead,
// and the thread that owns the data carries the request out on its next pass
// (the main loop's per-second, 15-second or 30-second work; the restart for
// g_clearLiveryIndexes). Each flag is one atomic byte: the window raises it,
// the consumer takes it with an exchange (gf_takeRequest), so a request
// raised again while the work runs is served on the following pass.
#pragma once

#include <atomic>
#include <cstdint>

using RequestFlag = std::atomic<std::uint8_t>;

// All of unit requests.cpp. Raised by the GUI thread (window commands and
// edit boxes) unless said otherwise; taken by the main loop (start-up
// thread). No lock: each is read and cleared whole.
extern RequestFlag g_reReadRequest;           // "Re-read"; taken by the re-read completion
extern RequestFlag g_flushStaticRequest;      // "Flush static"; per-second work
extern RequestFlag g_navLightsRequest;        // NAV_LIGHTS_WHILE_PARKED toggled; per-second work
extern RequestFlag g_autoRangeRequest;        // AUTO_RANGE switched on; per-second work
extern RequestFlag g_timeShiftRemovalRequest; // a time shift typed: remove and re-create the AI
extern RequestFlag g_trimLiveRequest;         // MAX_LIVE typed: trim the live aircraft
extern RequestFlag g_destinationRequest;      // DESTINATION set: make it the first park airport
extern RequestFlag g_blockRequest;            // BLOCK_CALLSIGN set or cleared
extern RequestFlag g_callsignLookupRequest;   // CALLSIGN_2_OBJECTID typed
extern RequestFlag g_clearMatchCache;         // MATCHING_DEPTH raised; the 30-second task
// The static-parking renewal; also raised by the main loop every 1200 s and
// cleared by the renewal's second phase.
extern RequestFlag g_renewParkingRequest;
// A copy of RT_PARKTRAFFIC_ONLY's new value, set by its check box and taken
// by the renewal.
extern RequestFlag g_parkTrafficOnly;
// MSFS_2020 toggled: the restart empties the livery indexes after the
// traffic run's threads have stopped (exit thread).
extern RequestFlag g_clearLiveryIndexes;

// The main loop's seconds counter: per-second passes of a running flight.
// Written by the main loop (start-up thread) and the restart; read by the
// window's parking announcement (GUI thread).
extern std::atomic<std::uint32_t> g_seconds;
// The simulator time last seen by the time-shift follow-up, whole Unix
// seconds. Written by the main loop and by the SIM_TIME check box (GUI).
extern std::atomic<std::int64_t> g_lastSimTime;

inline void gf_raiseRequest(RequestFlag& flag) {
    flag.exchange(1);
}
// Reads and clears the flag in one step; true when it was raised.
inline bool gf_takeRequest(RequestFlag& flag) {
    return flag.exchange(0) != 0;
}

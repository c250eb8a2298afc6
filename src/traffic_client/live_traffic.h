// Live traffic conversion: one entry of a live-traffic answer (a JSON array
// of positional fields) into one LiveTrafficRecord, or nothing.
//
// The conversion drops what the traffic manager cannot use: ground vehicles,
// gliders and balloons, positions outside the lateral range, tows, entries
// without registration and callsign, aircraft on the ground away from the
// park airport, and (while the range is at its airport value) aircraft high
// above the park airport. The altitude is corrected by the QNH and set to 0
// for an aircraft that is, by its height above the park airport and its
// speed, on the ground.
//
// What the conversion reads of the rest of the program (the reference
// position, the range, the park airport, the blocked callsign, the QNH) is
// taken once per answer into a LiveConversionFrame, so that every entry of
// one answer sees the same values and no entry reads a value another thread
// is replacing.
//
// Threads: the Traffic Reader only; the collected ids are added under the
// traffic client's lock.
#pragma once

#include "traffic_client/rt_client.h"

#include <cstdint>
#include <string>

struct LiveConversionFrame {
    double refLat = 0.0; // the user position of the range filter
    double refLon = 0.0;
    double rangeNm = 0.0;            // the lateral range
    bool autoRangeAtAirport = false; // the automatic range is at its airport value
    bool parkAirport = false;        // a park airport is chosen
    double parkLat = 0.0;            // its position, degrees
    double parkLon = 0.0;
    bool parkStandsLoaded = false; // its stands are loaded
    double parkElevation = 0.0;    // feet
    bool parkElevationValid = false;
    std::string blockCallsign; // BLOCK_CALLSIGN
    std::int32_t qnh = g_standardQnh;
};

// The frame's values that the client and the settings hold: the reference
// position, the range, the park elevation, the blocked callsign, the QNH.
// The park airport's choice and the automatic range are the caller's to add.
LiveConversionFrame gf_liveConversionFrame(RtTrafficClient& client);

// Converts client.entry; appends at most one record to client.live. Catches
// its own errors.
void processLine(RtTrafficClient& client, const LiveConversionFrame& frame);

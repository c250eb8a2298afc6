// Parked traffic: the aircraft the service last saw parked around the park
// airport, fetched when the traffic manager computes or adjusts the static
// parking.
//
// The fetch asks for a box of 3 nm around the park airport, converts each
// reported aircraft (the data base completes airline and type from the
// registration), drops types the settings leave out, the reserved stand and
// the user's own stand, turns report times into ages in half-hours, drops
// old reports (unless RT_PARKTRAFFIC_ONLY) and keeps the youngest report per
// stand and per callsign. The result, youngest first, is in the traffic
// client's parked list.
//
// Threads: the main loop only, with the traffic client's parked fields; it
// may run while the Traffic Reader polls with its own handle and answer.
#pragma once

#include "traffic_client/rt_client.h"

#include <cstdint>
#include <string>
#include <vector>

// What the fetch needs of the traffic manager and the simulator link, taken
// by the caller on the main loop.
struct ParkedFetchFrame {
    double parkLat = 0.0; // the park airport's position, degrees
    double parkLon = 0.0;
    std::string reservedStand; // the park airport's reserved stand
    // The stand under the user aircraft (gf_nearestStandName of the user
    // position; empty when none).
    std::string userStand;
};

// Fetches and prepares g_rtTrafficClient.parked; true when the service
// answered with status 200. Throws orv::SysErrorException 400 and 403.
bool gf_fetchParkTraffic(const ParkedFetchFrame& frame);
// The request and the conversion of every member; false with code set when
// the service's status was not 200.
bool lf_postParkedTraffic(RtTrafficClient& client, std::int32_t& code, const ParkedFetchFrame& frame);
// Converts client.parkedEntry, the member named key (the hex id); appends at
// most one record to client.parked. Catches its own errors.
void processLine(RtTrafficClient& client, const std::string& key, const ParkedFetchFrame& frame);
void lf_readParkRegistration(RtTrafficClient& client, ParkTrafficRecord& record);
// Removes the records older than MAX_FIT half-hours, keeping the order of
// the rest; answers how many it removed.
std::size_t lf_dropOldParkTraffic(std::vector<ParkTrafficRecord>& parked);

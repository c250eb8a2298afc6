// Parked traffic placement: the aircraft the traffic service reports parked
// at the park airport now come first in the static parking plan.
//
// Each reported aircraft that is not live and that finds a free stand
// within 110 m of its reported position becomes a plan entry marked as
// coming from parked traffic. Where a static aircraft that also came from
// parked traffic already stands, the one seen there later keeps the stand.
// With RT_PARKTRAFFIC_ONLY these are the only static aircraft.
//
// Threads: main-loop thread only; the traffic client's parked list was
// written by the fetch that the main loop ran just before.
#pragma once

#include "airport_data/stands.h"
#include "traffic/ai_aircraft.h"
#include "traffic_client/traffic_records.h"

#include <cstdint>

// Places every record of the last parked-traffic fetch, up to the wanted
// number (all of them with RT_PARKTRAFFIC_ONLY).
void lf_placeParkTraffic();
// Places one record.
void lf_placeParkTrafficRecord(std::int64_t wanted, const ParkTrafficRecord& record);
// The live aircraft is the reported one: same hex id, same callsign (or the
// callsign with "_"), or the same registration.
bool lf_isLiveTwinOfParkTraffic(const ParkTrafficRecord& record, const LiveAircraft& live);
// The static aircraft from parked traffic at the stand against the record:
// true when it acted on that aircraft. The aircraft seen earlier gives way;
// when the static one stays, handled is set and the record is not placed.
bool lf_settleParkTrafficStand(const Stand& stand, const ParkTrafficRecord& record, bool& handled,
                               AiAircraft& parked);

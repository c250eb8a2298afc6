// The parking room of the traffic manager (traffic/parking/): where static
// parked aircraft stand and where live aircraft park.
//
// It offers the park airport as other subsystems see it and its choice
// (park_airport.h, park_airport_choice.h, park_airports.h), the static
// parking plan and its upkeep and renewal (static_parking.h,
// static_parking_upkeep.h, parking_renewal.h, parked_traffic_placement.h),
// the stand search and the arrival of a live aircraft at its stand
// (stand_search.h, stand_arrival.h), what the running program learns of the
// stands (stand_learning.h) and the statistics the status window shows
// (parking_statistics.h). A caller includes the header it needs; this one
// includes them all for a reader who wants the room at a glance.
#pragma once

#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/parking/parked_traffic_placement.h"
#include "traffic/parking/parking_renewal.h"
#include "traffic/parking/parking_statistics.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/parking/stand_learning.h"
#include "traffic/parking/stand_search.h"
#include "traffic/parking/static_parking.h"
#include "traffic/parking/static_parking_upkeep.h"

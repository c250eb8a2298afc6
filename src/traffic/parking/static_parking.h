// The static parking computation: which aircraft stand at which stands of
// the park airport now.
//
// Once the park airport's stands are loaded, the plan (g_staticParkingPlan)
// is filled first with the parked aircraft the traffic service reports
// there, then, up to the wanted number, from the stands' options: aircraft
// observed (real) or assumed (soft) at a stand on this weekday in this
// half-hour, or level by level up to MAX_FIT half-hours earlier. The tick
// turns one plan entry every 500 ms into a static aircraft in the simulator
// (static_parking_upkeep.h), the most recently seen first; the 20-minute
// renewal (parking_renewal.h) tops the plan up with the same option passes.
//
// Threads: main-loop thread only. The parking settings are read whole; the
// window cannot change them while their controls are disabled, which they
// are from the start of a computation until its plan has been worked off.
#pragma once

#include "core/time_utils.h"
#include "traffic/parking/option_search.h"

#include <cstdint>
#include <vector>

// Unit static_parking: the deepest fit level the last real and the last soft
// option pass reached (the soft one -1 after a real pass); read by the
// parking renewal when it judges the static aircraft that stand.
extern std::int32_t g_lastRealFit;
extern std::int32_t g_lastSoftFit;

// The computation, run once the park airport's stands are loaded. A failed
// parked-traffic request that raises an error ends it (the plan stays as it
// was) and reaches the main loop's reporter.
void gf_computeStaticParking();

// The wanted number of static parked aircraft, from the parking percentage
// (CUSTOM_PARKING_PERCENTAGE when set) and CUSTOM_MAX_PARK; also the window's
// "max park" count and percentage.
std::int64_t gf_wantedParkCount();

// Tops the plan up from the stands' options, real then soft, until already +
// the new entries reach wanted.
void lf_planFromOptions(HalfHourSlot slot, std::int64_t wanted, std::int64_t already);
// The option search level by level (fit 0, 1, ... MAX_FIT); true when the
// number of taken stands reached wanted.
bool lf_searchFitLevels(HalfHourSlot slot, bool soft, std::int64_t wanted, std::vector<ParkingPick>& found,
                        std::vector<ParkingPick>& accumulated);
// Drops count picks chosen at random.
void lf_dropRandomPicks(std::int64_t count, std::vector<ParkingPick>& picks);

// Logs the weekday and hour of the parking and returns the current slot.
HalfHourSlot gf_logParkingDay();
// Blocks the reserved stand and the stand under the user aircraft.
void gf_markBlockedStands();
// Takes over the callsigns and hex ids the traffic client collected from the
// live traffic into g_bufferedCallsigns and g_bufferedHexIds.
void gf_takeOverLiveIds();

// The plan sorted by age: ascending (the entries seen longest ago last) or
// descending (the creation takes the last entry first, so the most recently
// seen aircraft appears first).
void gf_sortPlanByAge(bool descending);
// Whether the parked-traffic request succeeded; the frame is the park
// airport's position, its reserved stand and the stand under the user.
bool gf_fetchParkTrafficForPlan();

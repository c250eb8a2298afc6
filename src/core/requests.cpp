/*
 * Holds the request flags and clock values shared between threads; all start at zero, so no
 * request is pending until one is raised.
 */
#include "core/requests.h"

RequestFlag g_reReadRequest{0};
RequestFlag g_flushStaticRequest{0};
RequestFlag g_navLightsRequest{0};
RequestFlag g_autoRangeRequest{0};
RequestFlag g_timeShiftRemovalRequest{0};
RequestFlag g_trimLiveRequest{0};
RequestFlag g_destinationRequest{0};
RequestFlag g_blockRequest{0};
RequestFlag g_callsignLookupRequest{0};
RequestFlag g_clearMatchCache{0};
RequestFlag g_renewParkingRequest{0};
RequestFlag g_parkTrafficOnly{0};
RequestFlag g_clearLiveryIndexes{0};

std::atomic<std::uint32_t> g_seconds{0};
std::atomic<std::int64_t> g_lastSimTime{0};

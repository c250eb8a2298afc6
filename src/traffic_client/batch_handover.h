// The hand-over of the Traffic Reader's batches to the traffic manager.
//
// Each batch is stamped: every record is due at now + the play-out delay,
// moved by its report time against the batch's median time in tenths of a
// second; a regular batch that comes in late is stamped as if it had come
// in as early as the earliest of the last minute. A regular poll's batch
// (delay 30 s) crosses to the main loop through g_pendingLiveItems, only
// while the main loop takes batches and has taken the previous one;
// otherwise it is dropped. The five history slices of the first, buffered
// request (delays 0 to 24 s) are all kept, in order, in g_bufferedSliceItems;
// the traffic manager matches them before the main loop runs (the traffic
// run start waits for the reader's last slice) and at the start of each
// tick.
//
// Threads: gf_takeTrafficBatch runs on the Traffic Reader thread, the
// taking on the main-loop thread (and the traffic run start before it);
// the lists, the flag and the batch clock only under g_liveItemsMutex.
// Lock order: the traffic manager's g_trafficMutex before g_liveItemsMutex
// before the simulator link's g_simConnectMutex.
#pragma once

#include "traffic_client/rt_client.h"
#include "traffic_client/traffic_records.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The play-out delay of a regular poll, seconds.
inline constexpr std::uint32_t g_regularDelaySeconds = 30;

// The batch of records the main loop matches next, the buffered slices'
// records not matched yet, and whether the main loop takes batches. All
// only under g_liveItemsMutex (Traffic Reader and main loop).
extern std::vector<LiveTrafficRecord> g_pendingLiveItems;
extern std::vector<LiveTrafficRecord> g_bufferedSliceItems;
extern bool g_mainLoopActive;
extern std::mutex g_liveItemsMutex;

// Stamps and hands on the client's batch (client.live), which is empty
// afterwards in every case; an empty batch sets client.timeStamp to 0.
// Traffic Reader thread; takes g_liveItemsMutex.
void gf_takeTrafficBatch(RtTrafficClient& client, std::uint32_t delaySeconds);
// The buffered slices' records handed on so far, oldest first; none are
// left behind. Takes g_liveItemsMutex.
std::vector<LiveTrafficRecord> gf_takeBufferedSliceItems();
// Whether the main loop takes batches; under g_liveItemsMutex.
void gf_setMainLoopActive(bool active);
// Forgets how the traffic clock stood to the service's in the last minute's
// batches (a regular batch that comes in late is stamped as if it had come
// as early as the earliest of them); takes g_liveItemsMutex.
void gf_resetBatchClock();
// The restart's reset: no batch, no slice, the main loop takes none, and
// the batch clock forgotten.
void gf_resetHandOver();

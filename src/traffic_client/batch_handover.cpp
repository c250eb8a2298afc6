// The stamping of the reader's batches and their hand-over.
#include "traffic_client/batch_handover.h"

#include "core/traffic_clock.h"

#include <algorithm>
#include <array>
#include <cmath>

std::vector<LiveTrafficRecord> g_pendingLiveItems;
std::vector<LiveTrafficRecord> g_bufferedSliceItems;
bool g_mainLoopActive = false;
std::mutex g_liveItemsMutex;

namespace {

// A report time this far from the batch's median is not believed; its
// record is due with the median (ticks, one day).
constexpr double kLargestOffsetTicks = 8640000.0;
// The due tick's offset from the batch's base: tenths of a second,
// truncated toward zero, in ticks of 1/100 s.
std::int64_t lf_offsetTicks(double time, double median) {
    const double tenths = std::trunc(10.0 * (time - median));
    if (!std::isfinite(tenths) || std::fabs(10.0 * tenths) > kLargestOffsetTicks)
        return 0;
    return 10 * static_cast<std::int64_t>(tenths);
}

// How the traffic clock stood to the service's clock when each regular
// batch of the last minute came in (ticks minus report time in ticks): the
// earliest comer shows how they stand, and a batch that came in later (its
// poll, or the machine, was slow) is stamped as if it had come as early.
// Otherwise every late poll would move its reports' due ticks later, and an
// aircraft would dawdle and then hurry by its speed times the lateness. On
// the Traffic Reader thread, under g_liveItemsMutex; cleared by the
// restart's reset.
struct BatchClock {
    std::int64_t tick;
    std::int64_t stand;
};
constexpr std::size_t kBatchClockSize = 30;       // a minute of 2-s polls
constexpr std::int64_t kBatchClockTicks = 6000;   // a minute
constexpr std::int64_t kLatestMakeUpTicks = 1000; // 10 s
std::array<BatchClock, kBatchClockSize> g_batchClock{};
std::size_t g_batchClockCount = 0;
std::size_t g_batchClockNext = 0;

// The ticks by which the batch came in later than the earliest of the last
// minute; notes the batch. Later by more than kLatestMakeUpTicks is no slow
// poll: the clocks changed (a time shift, the service's own clock), and the
// batches before tell nothing of this one.
std::int64_t lf_batchLateness(std::int64_t tick, double median) {
    if (!std::isfinite(median))
        return 0;
    const std::int64_t stand = tick - std::llround(100.0 * median);
    std::int64_t earliest = stand;
    for (std::size_t i = 0; i < g_batchClockCount; ++i)
        if (g_batchClock[i].tick >= tick - kBatchClockTicks && g_batchClock[i].tick <= tick)
            earliest = std::min(earliest, g_batchClock[i].stand);
    std::int64_t lateness = stand - earliest;
    if (lateness > kLatestMakeUpTicks) {
        g_batchClockCount = 0;
        g_batchClockNext = 0;
        lateness = 0;
    }
    g_batchClock[g_batchClockNext] = BatchClock{tick, stand};
    g_batchClockNext = (g_batchClockNext + 1) % kBatchClockSize;
    g_batchClockCount = std::min(g_batchClockCount + 1, kBatchClockSize);
    return lateness;
}

double lf_medianTime(const std::vector<LiveTrafficRecord>& batch) {
    std::vector<double> times;
    times.reserve(batch.size());
    for (const LiveTrafficRecord& record : batch)
        times.push_back(record.time);
    // NaN sorts nowhere; such a record gets no offset anyway.
    std::sort(times.begin(), times.end(), [](double a, double b) { return a < b; });
    return times[times.size() / 2];
}

} // namespace

void gf_takeTrafficBatch(RtTrafficClient& client, std::uint32_t delaySeconds) {
    std::vector<LiveTrafficRecord>& batch = client.live;
    if (batch.empty()) {
        client.timeStamp.store(0.0);
        return;
    }
    const double median = lf_medianTime(batch);
    const std::int64_t tick = static_cast<std::int64_t>(g_tick.load());
    const auto stamp = [&](std::int64_t lateness) {
        const std::int64_t base = tick + std::int64_t{delaySeconds} * 100 - lateness;
        for (LiveTrafficRecord& record : batch)
            record.dueTick = static_cast<std::uint32_t>(base + lf_offsetTicks(record.time, median));
    };
    if (delaySeconds != g_regularDelaySeconds) {
        stamp(0);
        // Every slice is kept: the traffic manager matches them all before
        // the main loop runs.
        const std::lock_guard lock(g_liveItemsMutex);
        g_bufferedSliceItems.insert(g_bufferedSliceItems.end(), batch.begin(), batch.end());
    } else {
        const std::lock_guard lock(g_liveItemsMutex);
        stamp(lf_batchLateness(tick, median));
        // The swap hands the batch over whole and gives the reader the
        // emptied room of the batch before.
        if (g_mainLoopActive && g_pendingLiveItems.empty())
            g_pendingLiveItems.swap(batch);
    }
    batch.clear();
}

std::vector<LiveTrafficRecord> gf_takeBufferedSliceItems() {
    std::vector<LiveTrafficRecord> items;
    const std::lock_guard lock(g_liveItemsMutex);
    items.swap(g_bufferedSliceItems);
    return items;
}

void gf_resetBatchClock() {
    const std::lock_guard lock(g_liveItemsMutex);
    g_batchClockCount = 0;
    g_batchClockNext = 0;
}

void gf_setMainLoopActive(bool active) {
    const std::lock_guard lock(g_liveItemsMutex);
    g_mainLoopActive = active;
}

void gf_resetHandOver() {
    gf_resetBatchClock();
    const std::lock_guard lock(g_liveItemsMutex);
    g_pendingLiveItems.clear();
    g_bufferedSliceItems.clear();
    g_mainLoopActive = false;
}

#include "core/tasks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

std::atomic<int> g_runningTasks{0};
std::atomic<int> g_taskLimit{1};

namespace {

std::mutex g_taskSlotMutex;
std::condition_variable g_taskSlotFreed;

} // namespace

void gf_setTaskLimit(int limit) {
    g_taskLimit.store(limit < 1 ? 1 : limit);
}

void gf_waitForTaskSlot() {
    if (g_runningTasks.load() < g_taskLimit.load())
        return;
    std::unique_lock lock(g_taskSlotMutex);
    g_taskSlotFreed.wait(lock, [] { return g_runningTasks.load() < g_taskLimit.load(); });
}

void gf_taskFinished() {
    // Decrement and notify under the lock, so a waiter between its test and
    // its sleep cannot miss the wake-up.
    std::lock_guard lock(g_taskSlotMutex);
    g_runningTasks.fetch_sub(1);
    g_taskSlotFreed.notify_all();
}

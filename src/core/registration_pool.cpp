#include "core/registration_pool.h"

#include "core/huge_page_region.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t lf_regionBytes = std::size_t{64} << 20;

// Unit registration_pool; the start-up thread fills it while reading the data
// base, any thread may give blocks back; guarded by g_registrationPoolMutex.
std::mutex g_registrationPoolMutex;
std::vector<std::unique_ptr<HugePageRegion>> g_registrationRegions;
std::size_t g_registrationBlocks = 0;

// A block from the newest region, or from a new one; null when no region
// can be had.
void* lf_regionBlock(std::size_t bytes) {
    void* block = g_registrationRegions.empty() ? nullptr : g_registrationRegions.back()->allocate(bytes);
    if (block != nullptr)
        return block;
    auto region = std::make_unique<HugePageRegion>(std::max(bytes, lf_regionBytes));
    block = region->allocate(bytes);
    if (block != nullptr)
        g_registrationRegions.push_back(std::move(region));
    return block;
}

} // namespace

void* gf_registrationPoolAllocate(std::size_t bytes) {
    const std::lock_guard lock(g_registrationPoolMutex);
    void* block = lf_regionBlock(bytes);
    if (block == nullptr) {
        block = std::malloc(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
    }
    ++g_registrationBlocks;
    return block;
}

void gf_registrationPoolRelease(void* block) {
    const std::lock_guard lock(g_registrationPoolMutex);
    const bool inRegion = std::any_of(g_registrationRegions.begin(), g_registrationRegions.end(),
                                      [block](const auto& region) { return region->owns(block); });
    if (!inRegion)
        std::free(block);
    if (g_registrationBlocks > 0 && --g_registrationBlocks == 0)
        g_registrationRegions.clear();
}

std::size_t gf_registrationPoolBlocks() {
    const std::lock_guard lock(g_registrationPoolMutex);
    return g_registrationBlocks;
}

#include "core/registration_pool.h"

#include "core/huge_page_region.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::size_t lf_regionBytes = std::size_t{64} << 20;

// Unit registration_pool; the start-up thread fills it while reading the data
// base, any thread may give blocks back; guarded by its mutex.
struct RegistrationPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<HugePageRegion>> regions;
    std::size_t blocks = 0;
};

// The pool is never destroyed: the registration map, a global of another
// file, may give its blocks back during the program's exit, after this file's
// globals would have gone. The system takes the regions back at exit.
RegistrationPool& lf_pool() {
    alignas(RegistrationPool) static unsigned char storage[sizeof(RegistrationPool)];
    static RegistrationPool* const pool = ::new (static_cast<void*>(storage)) RegistrationPool();
    return *pool;
}

// A block from the newest region, or from a new one; null when no region
// can be had.
void* lf_regionBlock(RegistrationPool& pool, std::size_t bytes) {
    void* block = pool.regions.empty() ? nullptr : pool.regions.back()->allocate(bytes);
    if (block != nullptr)
        return block;
    auto region = std::make_unique<HugePageRegion>(std::max(bytes, lf_regionBytes));
    block = region->allocate(bytes);
    if (block != nullptr)
        pool.regions.push_back(std::move(region));
    return block;
}

} // namespace

void* gf_registrationPoolAllocate(std::size_t bytes) {
    RegistrationPool& pool = lf_pool();
    const std::lock_guard lock(pool.mutex);
    void* block = lf_regionBlock(pool, bytes);
    if (block == nullptr) {
        block = std::malloc(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
    }
    ++pool.blocks;
    return block;
}

void gf_registrationPoolRelease(void* block) {
    RegistrationPool& pool = lf_pool();
    const std::lock_guard lock(pool.mutex);
    const bool inRegion = std::any_of(pool.regions.begin(), pool.regions.end(),
                                      [block](const auto& region) { return region->owns(block); });
    if (!inRegion)
        std::free(block);
    if (pool.blocks > 0 && --pool.blocks == 0)
        pool.regions.clear();
}

std::size_t gf_registrationPoolBlocks() {
    RegistrationPool& pool = lf_pool();
    const std::lock_guard lock(pool.mutex);
    return pool.blocks;
}

// Storage for the data base's registration records.
//
// Half a million records are inserted once at start-up; from malloc every new
// page of them costs a page fault. The map's allocator takes its blocks from
// huge-page regions instead (core/huge_page_region.h). Region blocks are not
// reused one by one; the regions are released when the last block has been
// given back (the map is gone or emptied with its buckets). Any thread may
// allocate; a mutex guards the pool.
#pragma once

#include <cstddef>
#include <new>

// A block of bytes for the registration map, from a region or, when none can
// be had, from malloc; throws std::bad_alloc when neither gives one.
void* gf_registrationPoolAllocate(std::size_t bytes);
// Gives a block back (malloc's blocks to free); the regions go when no block
// is left.
void gf_registrationPoolRelease(void* block);
// Blocks handed out and not yet given back.
std::size_t gf_registrationPoolBlocks();

template <typename T>
struct RegistrationAllocator {
    using value_type = T;

    RegistrationAllocator() noexcept = default;
    template <typename U>
    RegistrationAllocator(const RegistrationAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(gf_registrationPoolAllocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t) noexcept { gf_registrationPoolRelease(block); }

    friend bool operator==(const RegistrationAllocator&, const RegistrationAllocator&) noexcept {
        return true;
    }
};

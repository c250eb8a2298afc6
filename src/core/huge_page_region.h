// One reserved stretch of address space handed out front to back, backed by
// huge pages where the system allows. The large one-time reads (the data
// base's document tree and registration records) fill hundreds of megabytes
// at start-up; with 4 KiB pages every page costs a fault, with 2 MiB pages one
// in 512 does. Blocks are never returned one by one: the region is released
// whole when it ends. Not thread-safe; each region belongs to one writer.
#pragma once

#include <cstddef>

class HugePageRegion {
public:
    // Reserves bytes of address space (nothing is touched yet). When the
    // reservation fails, and always under the address sanitizer, the region
    // stays empty and allocate answers null: callers then use malloc.
    explicit HugePageRegion(std::size_t bytes);
    ~HugePageRegion();
    HugePageRegion(const HugePageRegion&) = delete;
    HugePageRegion& operator=(const HugePageRegion&) = delete;

    // A block aligned for any type, or null when the region has no room.
    void* allocate(std::size_t size);
    bool owns(const void* pointer) const;
    std::size_t used() const { return static_cast<std::size_t>(m_next - m_first); }

private:
    void* m_mapping = nullptr;
    std::size_t m_mappingBytes = 0;
    char* m_first = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

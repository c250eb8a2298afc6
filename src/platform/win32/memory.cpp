/*
 * Maps private anonymous pages for reading and writing; unmapRegion needs the same size that
 * mapRegion was given.
 */
#include "platform/win32/memory.h"

#include <sys/mman.h>

namespace win32 {

void* mapRegion(std::size_t bytes) {
    void* mapping =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null, so it is translated.
    return mapping == MAP_FAILED ? nullptr : mapping;
}

void unmapRegion(void* region, std::size_t bytes) {
    ::munmap(region, bytes);
}

void adviseHugePages(void* start, std::size_t bytes) {
    ::madvise(start, bytes, MADV_HUGEPAGE);
}

} // namespace win32

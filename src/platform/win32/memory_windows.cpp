#include "platform/win32/memory.h"

#include <windows.h>

namespace win32 {

void* mapRegion(std::size_t bytes) {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmapRegion(void* region, std::size_t /*bytes*/) {
    ::VirtualFree(region, 0, MEM_RELEASE);
}

// Large pages need a privilege that programs do not have by default.
void adviseHugePages(void* /*start*/, std::size_t /*bytes*/) {}

} // namespace win32

#include "core/xml_read_arena.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A document tree takes up to about eight times its file's bytes (an
// attribute of a few characters is a 40-byte record); what does not fit is
// taken from malloc.
constexpr std::size_t lf_bytesPerFileByte = 8;

// The region of the calling thread's arena, if any. Only its own thread
// allocates from it, so no lock is needed.
thread_local HugePageRegion* g_threadRegion = nullptr;

void* lf_allocate(std::size_t size) {
    // The library asks for a file's whole size plus one; a folder opened as a
    // file reports a size near the largest offset. No allocator can meet a
    // request beyond PTRDIFF_MAX: the load fails as out of memory, the same
    // whatever malloc would do with it (the address sanitizer ends the
    // program instead of answering null).
    if (size > static_cast<std::size_t>(PTRDIFF_MAX))
        return nullptr;
    if (g_threadRegion != nullptr) {
        if (void* block = g_threadRegion->allocate(size))
            return block;
    }
    return std::malloc(size);
}

// Arena blocks are released with the arena as a whole.
void lf_deallocate(void* pointer) {
    if (g_threadRegion == nullptr || !g_threadRegion->owns(pointer))
        std::free(pointer);
}

// The library's memory functions are replaced once, before main; outside an
// arena they are plain malloc and free, so documents made before or after an
// arena, or on other threads, are unaffected.
const bool g_memoryFunctionsSet = [] {
    pugi::set_memory_management_functions(lf_allocate, lf_deallocate);
    return true;
}();

} // namespace

XmlReadArena::XmlReadArena(std::size_t fileBytes) {
    static_cast<void>(g_memoryFunctionsSet);
    if (g_threadRegion != nullptr || fileBytes == 0 || fileBytes > SIZE_MAX / (4 * lf_bytesPerFileByte))
        return;
    m_active = true;
    m_region = std::make_unique<HugePageRegion>(fileBytes * lf_bytesPerFileByte);
    g_threadRegion = m_region.get();
}

XmlReadArena::~XmlReadArena() {
    if (m_active)
        g_threadRegion = nullptr;
}

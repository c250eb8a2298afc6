#include "core/huge_page_region.h"

#include "platform/win32/memory.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define ORVL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVL_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr std::size_t lf_hugePage = std::size_t{2} << 20;

} // namespace

HugePageRegion::HugePageRegion(std::size_t bytes) {
#ifdef ORVL_ADDRESS_SANITIZER
    // Under the address sanitizer every block comes from malloc, where the
    // sanitizer watches its bounds.
    bytes = 0;
#endif
    if (bytes == 0 || bytes > SIZE_MAX / 2 - 2 * lf_hugePage)
        return;
    // One huge page more, to align the start to a huge-page boundary.
    const std::size_t mappingBytes = (bytes + 2 * lf_hugePage - 1) & ~(lf_hugePage - 1);
    void* mapping = win32::mapRegion(mappingBytes);
    if (mapping == nullptr)
        return;
    m_mapping = mapping;
    m_mappingBytes = mappingBytes;
    m_first = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(mapping) + lf_hugePage - 1) &
                                      ~(lf_hugePage - 1));
    m_next = m_first;
    m_end = static_cast<char*>(mapping) + mappingBytes;
    // Refused silently where huge pages are off; the region then works with
    // ordinary pages.
    win32::adviseHugePages(m_first, static_cast<std::size_t>(m_end - m_first));
}

HugePageRegion::~HugePageRegion() {
    if (m_mapping != nullptr)
        win32::unmapRegion(m_mapping, m_mappingBytes);
}

void* HugePageRegion::allocate(std::size_t size) {
    constexpr std::size_t alignment = alignof(std::max_align_t);
    const std::size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (m_first == nullptr || rounded < size || static_cast<std::size_t>(m_end - m_next) < rounded)
        return nullptr;
    void* block = m_next;
    m_next += rounded;
    return block;
}

bool HugePageRegion::owns(const void* pointer) const {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    return m_first != nullptr && address >= reinterpret_cast<std::uintptr_t>(m_first) &&
           address < reinterpret_cast<std::uintptr_t>(m_end);
}

// A scratch arena for reading one very large XML file.
//
// The data base holds half a million registration records; its document tree
// is several times the file's size, and on a fresh process every page of it
// costs a page fault, which made the first read several times slower than a
// repeated one. While an XmlReadArena is alive on a thread, the XML library's
// allocations on that thread are carved out of one HugePageRegion and
// released together when the arena ends. Every other allocation, on this
// thread before and after, and on all other threads, goes to malloc and free
// as usual.
//
// Declare the arena before the document it serves, so that the document is
// destroyed first.
#pragma once

#include "core/huge_page_region.h"

#include <cstddef>
#include <memory>

class XmlReadArena {
public:
    // Reserves room for a document read from a file of fileBytes bytes; with
    // 0, or when another arena is alive on this thread, the arena stays empty
    // and the library allocates as usual (or from the outer arena).
    explicit XmlReadArena(std::size_t fileBytes);
    ~XmlReadArena();
    XmlReadArena(const XmlReadArena&) = delete;
    XmlReadArena& operator=(const XmlReadArena&) = delete;

    // Bytes handed out so far.
    std::size_t used() const { return m_region ? m_region->used() : 0; }

private:
    bool m_active = false;
    std::unique_ptr<HugePageRegion> m_region;
};

// Large anonymous memory regions for the XML read arena: reserved and
// committed in one piece, zero-filled on first touch, given back whole.
#pragma once

#include <cstddef>

namespace win32 {

// The region, or null when the system refuses it.
void* mapRegion(std::size_t bytes);
void unmapRegion(void* region, std::size_t bytes);
// Asks for huge pages where the system offers them on request (Linux);
// a refusal is silent and the region works with ordinary pages.
void adviseHugePages(void* start, std::size_t bytes);

} // namespace win32

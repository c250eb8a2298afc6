// Heap allocations made inside a stretch of code, counted by a replaced
// global operator new.
//
// Counting is per thread and only while switched on, so the benchmark's own
// set-up and the stand-ins between ticks are not counted. With the call-site
// trace on, every counted allocation also records its call stack; the sites
// are printed with their counts at the end (resolved by addr2line), so an
// allocation that creeps into the tick can be found at once.
//
// Threads: any; each thread counts its own.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tickbench {

void gf_startCounting();
// The allocations since gf_startCounting on this thread.
std::uint64_t gf_stopCounting();

// Records the call stack of every counted allocation from now on.
void gf_traceAllocationSites();
bool gf_tracingAllocationSites();
// Prints every recorded site, most frequent first, with its count per tick
// (frames down to the function named stopAt, when given), then forgets them.
void gf_printAllocationSites(std::FILE* out, std::uint64_t ticks, const char* stopAt);

} // namespace tickbench

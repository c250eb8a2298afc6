/*
 * Replaces the global operator new and delete so that a benchmark can count the allocations one
 * thread makes between gf_startCounting and gf_stopCounting. The new forms all end in lf_allocate,
 * which counts in thread-local state and, while tracing is on, files the call stack in a fixed
 * table that the threads share under a mutex. gf_printAllocationSites takes the table's contents,
 * empties it and names the addresses through addr2line. Direct malloc calls do not pass through
 * here and are not counted.
 */
#include "traffic_tick/allocation_count.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Per thread, so allocations of other threads running during a count do not enter it.
thread_local bool t_counting = false;
// Set while a stack is being recorded. An allocation made by the recorder itself is then neither
// counted nor recorded; without this it would re-enter lf_recordSite and could lock a mutex its
// own thread already holds.
thread_local bool t_recording = false;
thread_local std::uint64_t t_count = 0;
std::atomic<bool> g_trace{false};

// Call stacks are kept in fixed room, so recording one never allocates.
constexpr int kDepth = 28;
// The frames of the recorder itself: lf_recordSite, lf_allocate, operator new.
constexpr int kOwnFrames = 3;
// One distinct call stack and how often it allocated. Frames run from the innermost caller
// outwards, and only the first depth entries have meaning.
struct Site {
    void* frames[kDepth] = {};
    int depth = 0;
    std::uint64_t count = 0;
};
constexpr std::size_t kSites = 2048;
Site g_sites[kSites];
std::size_t g_siteCount = 0;
// Counts allocations that found the table full, not distinct stacks: one unlisted stack hit ten
// times adds ten.
std::uint64_t g_lostSites = 0;
std::mutex g_sitesMutex;

// Kept out of line, like lf_allocate, because kOwnFrames relies on each of them having a frame of
// its own; inlining one would cut off a real caller.
[[gnu::noinline]] void lf_recordSite() {
    void* frames[kDepth + kOwnFrames];
    // A stack of 10 frames leaves 7 after the recorder's own 3; a shorter one than that is held at
    // 0 rather than going negative.
    const int depth = std::max(::backtrace(frames, kDepth + kOwnFrames) - kOwnFrames, 0);
    const std::lock_guard lock(g_sitesMutex);
    // Two allocations share a site only if depth and every return address agree, so two calls from
    // different places in one function are listed apart.
    for (std::size_t i = 0; i < g_siteCount; ++i) {
        Site& site = g_sites[i];
        if (site.depth == depth && std::memcmp(site.frames, frames + kOwnFrames,
                                               sizeof(void*) * static_cast<std::size_t>(depth)) == 0) {
            ++site.count;
            return;
        }
    }
    // The search comes first, so sites already in the table go on counting when it is full.
    if (g_siteCount == kSites) {
        ++g_lostSites;
        return;
    }
    Site& site = g_sites[g_siteCount++];
    std::memcpy(site.frames, frames + kOwnFrames, sizeof(void*) * static_cast<std::size_t>(depth));
    site.depth = depth;
    site.count = 1;
}

[[gnu::noinline]] void* lf_allocate(std::size_t size, std::size_t alignment) {
    if (t_counting && !t_recording) {
        // Counted before the memory is obtained, so a request that then fails is included.
        ++t_count;
        if (g_trace.load(std::memory_order_relaxed)) {
            t_recording = true;
            lf_recordSite();
            t_recording = false;
        }
    }
    // operator new must not return null for a size of zero, but malloc(0) may, and that would be
    // taken for a failure below.
    if (size == 0)
        size = 1;
    void* memory = nullptr;
    // The plain forms pass 0 and go to malloc, whose memory already suits alignments up to
    // max_align_t. Memory from either branch is released with free, which is why all the delete
    // forms below are the same.
    if (alignment > alignof(std::max_align_t)) {
        if (::posix_memalign(&memory, alignment, size) != 0)
            memory = nullptr;
    } else {
        memory = std::malloc(size);
    }
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* lf_allocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return lf_allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// "function at file:line" of each address of one object file, through
// addr2line; inlined frames follow their address on lines of their own.
std::map<void*, std::vector<std::string>>
lf_resolve(const std::string& file, const std::vector<std::pair<void*, std::uintptr_t>>& addresses) {
    std::map<void*, std::vector<std::string>> names;
    std::string command = "addr2line -a -f -C -i -p -e '" + file + "'";
    for (const auto& [address, offset] : addresses)
        command += " 0x" + [](std::uintptr_t value) {
            char text[32];
            std::snprintf(text, sizeof text, "%zx", static_cast<std::size_t>(value));
            return std::string(text);
        }(offset);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    // The answers come in the order of the addresses on the command line, so this index pairs each
    // new line with its address.
    std::size_t index = 0;
    char line[4096];
    std::vector<std::string>* current = nullptr;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // The prefix is 14 characters long. Such a line belongs to the address before it and must
        // not advance the index.
        if (text.rfind(" (inlined by) ", 0) == 0) {
            if (current != nullptr)
                current->push_back(text.substr(14));
            continue;
        }
        if (index >= addresses.size())
            break;
        current = &names[addresses[index++].first];
        // Drops the address that -a puts in front, as in "0x1234: name at file:line".
        const std::size_t colon = text.find(": ");
        current->push_back(colon == std::string::npos ? text : text.substr(colon + 2));
    }
    ::pclose(pipe);
    return names;
}

// Template arguments collapsed to "<…>" and a long parameter list to
// "(…)": the library's instantiations are long, their place says enough.
std::string lf_shortName(const std::string& name) {
    // The '<' of an operator name has no closing partner, so the loop below would swallow the rest
    // of the name.
    if (name.find("operator<") != std::string::npos)
        return name;
    std::string result;
    // Nesting level of the angle brackets; only the outermost opening writes the mark.
    // "std::vector<std::pair<int, int>>::push_back" becomes "std::vector<…>::push_back".
    int depth = 0;
    for (char c : name) {
        if (c == '<' && depth++ == 0)
            result += "<…>";
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0)
            result += c;
    }
    const std::size_t open = result.find('(');
    const std::size_t close = result.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open + 80)
        result = result.substr(0, open) + "(…)" + result.substr(close + 1);
    return result;
}

// "function at file:line" with a short name and the source path from the
// project's or the library's own folder on.
std::string lf_shortLine(const std::string& text) {
    const std::size_t in = text.find(" at ");
    if (in == std::string::npos)
        return lf_shortName(text);
    std::string where = text.substr(in + 4);
    // The first marker in this order that occurs wins, not the leftmost in the path:
    // "/home/bench/src/a.cpp" gives "src/a.cpp". A path with none of them stays whole.
    for (const char* marker : {"/src/", "/bench/", "/tests/", "/include/c++/"}) {
        const std::size_t at = where.find(marker);
        if (at != std::string::npos) {
            where = where.substr(at + 1);
            break;
        }
    }
    return lf_shortName(text.substr(0, in)) + " at " + where;
}

} // namespace

void* operator new(std::size_t size) {
    return lf_allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return lf_allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return lf_allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return lf_allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return lf_allocateNoThrow(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return lf_allocateNoThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return lf_allocateNoThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return lf_allocateNoThrow(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace tickbench {

// A new start discards the previous count of this thread.
void gf_startCounting() {
    t_count = 0;
    t_counting = true;
}

std::uint64_t gf_stopCounting() {
    t_counting = false;
    return t_count;
}

void gf_traceAllocationSites() {
    // The first backtrace loads the unwinder, which allocates: not in a tick.
    void* frames[4];
    ::backtrace(frames, 4);
    // Tracing is for the whole process, but a thread's stacks are recorded only while that thread
    // is counting.
    g_trace.store(true);
}

bool gf_tracingAllocationSites() {
    return g_trace.load();
}

// Prints the sites gathered since the last print, the most frequent first. ticks is the divisor of
// the per-tick figures, and stopAt, if not null, names the function at which each stack's listing
// ends.
void gf_printAllocationSites(std::FILE* out, std::uint64_t ticks, const char* stopAt) {
    // Off until the end of the print: the copy below allocates while holding g_sitesMutex, and
    // recording that allocation would lock the mutex again.
    const bool tracing = g_trace.exchange(false);
    std::vector<Site> sites;
    {
        const std::lock_guard lock(g_sitesMutex);
        sites.assign(g_sites, g_sites + g_siteCount);
        // Resetting the count is enough to empty the table, since a new site overwrites the depth,
        // the count and the frames in use.
        g_siteCount = 0;
    }
    std::sort(sites.begin(), sites.end(), [](const Site& a, const Site& b) { return a.count > b.count; });
    // Resolve every address once, per object file.
    std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byFile;
    std::map<void*, bool> seen;
    for (const Site& site : sites)
        for (int i = 0; i < site.depth; ++i) {
            void* address = site.frames[i];
            // Outer callers recur in many stacks; each address is looked up once.
            if (seen.emplace(address, true).second) {
                Dl_info info{};
                // An address without a known object file gets no name and is printed as a bare
                // pointer below.
                if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
                    // A return address points after the call; one byte back
                    // names the call's own line.
                    const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                                        reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
                    byFile[info.dli_fname].emplace_back(address, offset);
                }
            }
        }
    std::map<void*, std::vector<std::string>> names;
    for (const auto& [file, addresses] : byFile) {
        // The program itself may be named relative to a folder left since.
        std::string path = file;
        if (path.empty() || path.front() != '/') {
            char exe[4096];
            // readlink does not end the text with a zero, so its length decides how much is taken.
            const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
            path.assign(exe, length > 0 ? static_cast<std::size_t>(length) : 0);
        }
        names.merge(lf_resolve(path, addresses));
    }
    std::fprintf(out, "Allocation sites in %llu ticks (%zu sites%s):\n",
                 static_cast<unsigned long long>(ticks), sites.size(), g_lostSites != 0 ? ", some lost" : "");
    for (const Site& site : sites) {
        // 300 allocations in 1,000 ticks print as 0.3000 per tick.
        std::fprintf(out, "  %.4f per tick (%llu)\n",
                     static_cast<double>(site.count) / static_cast<double>(ticks),
                     static_cast<unsigned long long>(site.count));
        bool stop = false;
        for (int i = 0; i < site.depth && !stop; ++i) {
            const auto found = names.find(site.frames[i]);
            if (found == names.end()) {
                std::fprintf(out, "      %p\n", site.frames[i]);
                continue;
            }
            for (const std::string& name : found->second) {
                std::fprintf(out, "      %s\n", lf_shortLine(name).c_str());
                // Tested on the full name, before shortening. The remaining inlined names of this
                // frame are still printed; only the frames further out are left off.
                stop = stop || (stopAt != nullptr && name.find(stopAt) != std::string::npos);
            }
        }
    }
    g_trace.store(tracing);
}

} // namespace tickbench

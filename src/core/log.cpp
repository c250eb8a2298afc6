#include "core/log.h"
#include "core/exception_reporter.h"
#include "core/exceptions.h"
#include "core/time_utils.h"
#include "core/version.h"
#include "platform/win32/crash_hook.h"
#include "platform/win32/files.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

std::ofstream g_log;
std::mutex g_logMutex;
std::atomic<bool> g_logOpen{false};
const std::string g_errorPrefix = "===> ";

namespace {

constexpr const char* kLogPath = "Log.txt";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kPendingBytes = 64 * 1024;
constexpr std::size_t kCrashPathBytes = 4096;

// The lines written since the last flush. A fixed array rather than the
// stream's own buffer, so that the crash hook can write out what it holds
// whatever the crashing thread was doing. Guarded by g_logMutex; the size
// is atomic only for the crash hook, which reads it without the lock.
char s_pending[kPendingBytes];
std::atomic<std::size_t> s_pendingSize{0};
// Log.txt's absolute path for the crash hook, which cannot build one; empty
// while the log is closed.
char s_crashPath[kCrashPathBytes];
// Wakes the flusher when the first line after a flush arrives.
std::condition_variable_any s_flushWake;
// Defined last, so it ends before the objects above are destroyed.
std::jthread s_flusher;

// Log.txt -> Log0.txt -> Log00.txt: the generations are named by inserting
// "0" before the last ".".
void lf_rotateLogs(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return;
    const std::string stem = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    const std::string gen1 = stem + "0" + extension;
    const std::string gen2 = stem + "00" + extension;
    if (fs::exists(gen1))
        win32::copyFileOver(gen1, gen2);
    if (fs::exists(path))
        win32::copyFileOver(path, gen1);
}

// Hands the pending lines to the file. g_logMutex held. The stream is
// unbuffered, so they are in the file system when this returns.
void lf_flushLocked() {
    const std::size_t size = s_pendingSize.load(std::memory_order_relaxed);
    if (size == 0)
        return;
    if (g_log.is_open())
        g_log.write(s_pending, static_cast<std::streamsize>(size));
    s_pendingSize.store(0, std::memory_order_release);
}

// g_logMutex held.
void lf_put(std::string_view bytes) {
    // An empty view may have no data at all, which memcpy must not be given.
    if (bytes.empty())
        return;
    std::size_t size = s_pendingSize.load(std::memory_order_relaxed);
    if (size + bytes.size() > kPendingBytes) {
        lf_flushLocked();
        size = 0;
        if (bytes.size() > kPendingBytes) {
            g_log.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return;
        }
    }
    std::memcpy(s_pending + size, bytes.data(), bytes.size());
    s_pendingSize.store(size + bytes.size(), std::memory_order_release);
}

// A line break inside a text ends its piece as every line ends, with CR LF,
// so Log.txt never mixes line ends.
void lf_putText(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        const bool hasCr = lf > 0 && text[lf - 1] == '\r';
        lf_put(text.substr(start, lf - start));
        lf_put(hasCr ? std::string_view("\n") : kLineEnd);
        start = lf + 1;
    }
    lf_put(text.substr(start));
}

// Ordinary lines reach the file within this delay of the first one that
// waits; a burst of lines costs one write.
constexpr auto kFlushDelay = std::chrono::milliseconds(250);

void lf_flushLoop(const std::stop_token& stop) {
    std::unique_lock lock(g_logMutex);
    while (s_flushWake.wait(lock, stop, [] { return s_pendingSize.load(std::memory_order_relaxed) > 0; })) {
        s_flushWake.wait_for(lock, stop, kFlushDelay, [] { return false; });
        lf_flushLocked();
    }
    lf_flushLocked();
}

void lf_flusher(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "LogFlush");
    try {
        lf_flushLoop(stop);
    } catch (...) {
        gf_reportException("lf_flusher");
    }
}

// Runs inside the fatal-signal handler: only the pending bytes and a plain
// append, nothing that locks or allocates.
void lf_onCrash() {
    const std::size_t size = std::min(s_pendingSize.load(std::memory_order_acquire), kPendingBytes);
    if (size > 0 && s_crashPath[0] != '\0')
        win32::crashAppend(s_crashPath, s_pending, size);
}

void lf_rememberCrashPath() {
    const std::string path = win32::textFromPath(fs::absolute(kLogPath));
    s_crashPath[0] = '\0';
    if (path.size() < kCrashPathBytes)
        std::memcpy(s_crashPath, path.c_str(), path.size() + 1);
}

} // namespace

void gf_logRaw(std::string_view prefix, std::string_view text, bool flush) {
    if (!g_logOpen.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(g_logMutex);
    if (!g_log.is_open())
        return;
    const bool wasEmpty = s_pendingSize.load(std::memory_order_relaxed) == 0;
    lf_put(prefix);
    lf_putText(text);
    lf_put(kLineEnd);
    if (flush)
        lf_flushLocked();
    else if (wasEmpty)
        s_flushWake.notify_one();
}

void gf_logLine(std::string_view text) {
    gf_logRaw({}, text, false);
}
void gf_log(const std::string& text) {
    gf_logRaw({}, text, false);
}
void gf_logError(std::string_view text) {
    gf_logRaw(g_errorPrefix, text, true);
}
void gf_logIndented(std::string_view text) {
    gf_logRaw("          ", text, false);
}

void gf_openLog() {
    lf_rotateLogs(kLogPath);
    {
        std::lock_guard lock(g_logMutex);
        // Unbuffered: the lines wait in s_pending, where the crash hook
        // finds them. Binary mode: the writers themselves end each line
        // with CR LF, the same on every platform.
        if (!g_log.is_open())
            g_log.rdbuf()->pubsetbuf(nullptr, 0);
        g_log.open(kLogPath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!g_log.is_open()) {
            g_log.clear();
            throw orv::SysErrorException(40, fmt::format("Failed to write file {}", kLogPath));
        }
        g_log.clear();
        s_pendingSize.store(0);
        lf_rememberCrashPath();
        g_logOpen.store(true, std::memory_order_release);
    }
    win32::setCrashHook(lf_onCrash);
    if (!s_flusher.joinable())
        s_flusher = std::jthread(lf_flusher);
    gf_logLine(fmt::format("{} (utc) {} version {} for {}", gf_utcTimeText(std::time(nullptr)), "ORVL",
                           gf_formatVersion(g_programVersion), "MSFS 2020/2024"));
}

void gf_flushLog() {
    std::lock_guard lock(g_logMutex);
    if (g_log.is_open())
        lf_flushLocked();
}

void gf_closeLog() {
    // The flusher takes g_logMutex itself, so it ends before the lock is
    // taken here; it flushes what is pending on its way out.
    if (s_flusher.joinable()) {
        s_flusher.request_stop();
        s_flusher.join();
    }
    std::lock_guard lock(g_logMutex);
    g_logOpen.store(false, std::memory_order_release);
    if (g_log.is_open()) {
        lf_flushLocked();
        g_log.close();
    }
    s_pendingSize.store(0);
    s_crashPath[0] = '\0';
    g_log.clear();
}

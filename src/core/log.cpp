#include "core/log.h"
#include "core/exception_reporter.h"
#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/time_utils.h"
#include "core/version.h"
#include "core/write_failure.h"
#include "platform/win32/crash_hook.h"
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
#include <utility>

namespace fs = std::filesystem;

OutputFile g_log;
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
// Raised while a flush hands the pending bytes to the file, on the thread
// doing it: the crash hook cannot tell whether they have reached the file
// until the size is reset, so it waits for that on any other thread, and on
// the flushing thread takes them as handed over, rather than write them a
// second time.
std::atomic<bool> s_handingOver{false};
thread_local bool t_handingOver = false;
// Log.txt's absolute path for the crash hook, which cannot build one; empty
// while the log is closed.
char s_crashPath[kCrashPathBytes];
// The bytes of Log.txt that were written whole: where the file is cut back
// to when a write fails, so that it ends with a whole line. Guarded by
// g_logMutex.
std::uintmax_t s_writtenBytes = 0;
// Why the log could no longer be written, until the user has been told
// (by the flusher, or by the close when the flusher has ended). Guarded by
// g_logMutex.
std::string s_untoldFailure;
// Wakes the flusher when the first line after a flush arrives, and when a
// failure waits to be told.
std::condition_variable_any s_flushWake;
// Defined last, so it ends before the objects above are destroyed.
std::jthread s_flusher;

// Copies one generation over the next, whole or not at all: a disk too full
// for the copy leaves the older generation as it was, and the log is not
// opened (which would empty Log.txt with its lines not kept anywhere).
void lf_copyGeneration(const std::string& from, const std::string& to) {
    if (!gf_copyFile(from, to))
        throw fs::filesystem_error(
            "cannot copy file", from, to,
            std::error_code(gf_lastWriteFailure().errorNumber, std::generic_category()));
}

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
        lf_copyGeneration(gen1, gen2);
    if (fs::exists(path))
        lf_copyGeneration(path, gen1);
}

// The log can no longer be written (g_logMutex held): the file is cut back to
// its last whole line (an empty file goes), closed for good, and the
// failure waits for the flusher to tell the user, which it may not do
// here: the message line's mutex comes before this one.
void lf_giveUp(int errorNumber) {
    g_log.close();
    // The crash hook's path is the one the log was opened at, wherever the
    // working folder is now; the hook must not append to the file after
    // this either.
    g_logOpen.store(false, std::memory_order_release);
    const fs::path path = s_crashPath[0] != '\0' ? win32::pathFromText(s_crashPath) : fs::path(kLogPath);
    s_crashPath[0] = '\0';
    std::error_code ec;
    if (s_writtenBytes == 0)
        fs::remove(path, ec);
    else
        fs::resize_file(path, s_writtenBytes, ec);
    g_writeFailed.store(true);
    s_untoldFailure = gf_systemErrorText(errorNumber);
    s_flushWake.notify_one();
}

// Writes bytes to the file at once. g_logMutex held.
void lf_writeOut(const char* data, std::size_t size) {
    if (!g_log.isOpen())
        return;
    if (g_log.write(std::string_view(data, size)) && g_log.flush())
        s_writtenBytes += size;
    else
        lf_giveUp(g_log.error());
}

// Says once, on standard error and on the message line, that the log can
// no longer be written. Neither g_logMutex nor the message line's mutex
// held.
void lf_tellFailure() {
    std::string reason;
    {
        std::lock_guard lock(g_logMutex);
        reason = std::exchange(s_untoldFailure, std::string());
    }
    if (!reason.empty())
        gf_reportWriteFailure(
            orv::SysErrorException(40, fmt::format("Failed to write file {}", kLogPath)).what(), reason);
}

// Hands the pending lines to the file. g_logMutex held. They are in the
// file system when this returns.
void lf_flushLocked() {
    const std::size_t size = s_pendingSize.load(std::memory_order_relaxed);
    if (size == 0)
        return;
    t_handingOver = true;
    s_handingOver.store(true, std::memory_order_seq_cst);
    lf_writeOut(s_pending, size);
    s_pendingSize.store(0, std::memory_order_release);
    s_handingOver.store(false, std::memory_order_release);
    t_handingOver = false;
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
            lf_writeOut(bytes.data(), bytes.size());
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
    const auto work = [] {
        return s_pendingSize.load(std::memory_order_relaxed) > 0 || !s_untoldFailure.empty();
    };
    while (s_flushWake.wait(lock, stop, work)) {
        // A failure is told at once: the lines it cost are lost anyway.
        s_flushWake.wait_for(lock, stop, kFlushDelay, [] { return !s_untoldFailure.empty(); });
        lf_flushLocked();
        if (!s_untoldFailure.empty()) {
            lock.unlock();
            lf_tellFailure();
            lock.lock();
        }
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

// How long the crash hook waits for a flush on another thread: a write of
// at most 64 KiB ends in far less; one that hangs must not hold the crash.
constexpr auto kHandOverWait = std::chrono::seconds(2);

// Runs inside the fatal-signal handler: only the pending bytes and a plain
// append, nothing that locks or allocates.
void lf_onCrash() {
    if (t_handingOver)
        return;
    const auto waitEnd = std::chrono::steady_clock::now() + kHandOverWait;
    while (s_handingOver.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < waitEnd) {
    }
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
    if (!g_log.isOpen())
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
        // The lines wait in s_pending, where the crash hook finds them, and
        // each flush goes to the file at once. Binary mode: the writers
        // themselves end each line with CR LF, the same on every platform.
        if (!g_log.open(kLogPath)) {
            const int error = g_log.error();
            gf_noteWriteFailure(kLogPath, error);
            throw orv::SysErrorException(
                40, fmt::format("Failed to write file {} ({})", kLogPath, gf_systemErrorText(error)));
        }
        s_pendingSize.store(0);
        s_writtenBytes = 0;
        s_untoldFailure.clear();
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
    if (g_log.isOpen())
        lf_flushLocked();
}

void gf_closeLog() {
    // The flusher takes g_logMutex itself, so it ends before the lock is
    // taken here; it flushes what is pending on its way out.
    if (s_flusher.joinable()) {
        s_flusher.request_stop();
        s_flusher.join();
    }
    {
        std::lock_guard lock(g_logMutex);
        if (g_log.isOpen()) {
            lf_flushLocked();
            if (g_log.isOpen() && !g_log.close())
                lf_giveUp(g_log.error());
        }
        g_logOpen.store(false, std::memory_order_release);
        s_pendingSize.store(0);
        s_crashPath[0] = '\0';
    }
    // The flusher has ended: a failure it did not tell yet is told here.
    lf_tellFailure();
}

// Log.txt: one text log shared by every thread.
//
// Opened as the very first act of the program (after rotating the two older
// generations Log0.txt and Log00.txt) and closed when the program finishes.
// Every line is written whole under g_logMutex. The writers add nothing but
// the line end (CR LF on disk, also for a line break inside a text): no time
// stamp, no level. While the log is closed every writer is a silent no-op.
//
// When a line reaches the disk: error lines at once; ordinary lines wait in
// a buffer of the log's own, which a flusher thread hands to the file within
// a quarter of a second of the first waiting line (so a burst of lines costs
// one write, and a user who opens Log.txt sees every line of the last
// second), and which a crash writes out before the process dies. The message
// line flushes the log before it shows a text, so a message that sends the
// user to the log never arrives before the lines it points at.
//
// A log that can no longer be written (a full disk) is cut back to its last
// whole line and closed for good; the user is told once, on standard error
// and on the message line, and the program will not end with the exit code
// of a clean run (write_failure.h).
#pragma once

#include "core/output_file.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

// The log file. Written by any thread under g_logMutex.
extern OutputFile g_log;
// Guards g_log; every line is written while holding it and nothing else is
// done under it. Lock order: the message-line mutex before this one.
extern std::mutex g_logMutex;
// True while g_log is open (false again once a write failed). Read without
// the lock to skip closed-log writes cheaply; writers test g_log itself
// again under the lock.
extern std::atomic<bool> g_logOpen;
// "===> ", put in front of error lines.
extern const std::string g_errorPrefix;

// Rotates Log0.txt to Log00.txt and Log.txt to Log0.txt, opens a fresh Log.txt
// in the working folder and writes the banner line. Throws
// orv::SysErrorException 40 when the file cannot be opened; a failed rotation
// copy throws std::filesystem::filesystem_error.
void gf_openLog();
// Flushes and closes the log; later writes are no-ops. Tells the user of a
// write failure not told yet: the caller holds neither the log's nor the
// message line's mutex.
void gf_closeLog();
// Hands the waiting ordinary lines to the file now.
void gf_flushLog();

void gf_logLine(std::string_view text);
void gf_log(const std::string& text);
// "===> " + text, flushed at once. For errors and warnings.
void gf_logError(std::string_view text);
// Ten blanks + text: sub-items under a preceding line.
void gf_logIndented(std::string_view text);
// Writes an already composed line (the caller's own prefix included).
void gf_logRaw(std::string_view prefix, std::string_view text, bool flush);

// gf_logLine and gf_logIndented of a formatted text, composed in a buffer on
// the stack: the lines the traffic tick writes as aircraft take off, land
// and park cost no heap allocation.
template <typename... Args>
void gf_logFormat(fmt::format_string<Args...> format, Args&&... args) {
    fmt::memory_buffer line;
    fmt::format_to(fmt::appender(line), format, std::forward<Args>(args)...);
    gf_logLine(std::string_view(line.data(), line.size()));
}
template <typename... Args>
void gf_logIndentedFormat(fmt::format_string<Args...> format, Args&&... args) {
    fmt::memory_buffer line;
    fmt::format_to(fmt::appender(line), format, std::forward<Args>(args)...);
    gf_logIndented(std::string_view(line.data(), line.size()));
}

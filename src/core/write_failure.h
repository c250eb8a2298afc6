// Telling the user that a file could not be written.
//
// The file writers (file_utils.h, the downloader) note why their last write
// failed: the file and the system's reason. The code that asked for the
// write keeps its own text for the failure and adds that cause after it, so
// that a full disk reads as a full disk and not, say, as a network fault.
// gf_reportWriteFailure puts the text on standard error and on the message
// line (which also logs it, while the log can still be written), and marks
// the process, so that it never ends with the exit code of a clean run.
//
// Threads: the noted failure is the calling thread's own; the mark is an
// atomic any thread sets.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

struct WriteFailure {
    std::filesystem::path file; // the file the caller asked for, not a temporary one
    int errorNumber = 0;        // 0: the last write of this thread did not fail
};

// A file write failed since the program started (or since a test reset it).
// Set by gf_reportWriteFailure and by the log when it can no longer be
// written; read by the finish for the exit code.
extern std::atomic<bool> g_writeFailed;

// Notes the failure of a write of this thread; errorNumber 0 clears it. Each
// writer of file_utils.h clears it as it begins, so the note always belongs
// to the last write of the thread.
void gf_noteWriteFailure(const std::filesystem::path& file, int errorNumber);
const WriteFailure& gf_lastWriteFailure();
// The cause of the noted failure, "<file>: <reason>"; empty when there is
// none.
std::string gf_writeFailureCause();
// The text with the noted cause after it, "<text> (<file>: <reason>)"; the
// text alone when no write failed.
std::string gf_withWriteCause(std::string_view text);
// Tells the user of a failed write: gf_withWriteCause(text) on standard
// error and as the message line's error; marks g_writeFailed.
void gf_reportWriteFailure(std::string_view text);
// The same with a cause the caller has (the log's own failure).
void gf_reportWriteFailure(std::string_view text, std::string_view cause);

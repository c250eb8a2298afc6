/*
 * Keeps one failure note per thread, builds the user's text from it and reports that text. A
 * writer notes its error first, and the asking code then reads the cause on the same thread,
 * before another write replaces it.
 */
#include "core/write_failure.h"
#include "core/folders.h"
#include "core/message_line.h"
#include "core/output_file.h"

#include <fmt/format.h>

#include <cstdio>

std::atomic<bool> g_writeFailed{false};

namespace {

thread_local WriteFailure s_lastFailure;

} // namespace

void gf_noteWriteFailure(const std::filesystem::path& file, int errorNumber) {
    // Clearing also empties the path, so no old file name stays beside error number 0.
    s_lastFailure.file = errorNumber != 0 ? file : std::filesystem::path();
    s_lastFailure.errorNumber = errorNumber;
}

const WriteFailure& gf_lastWriteFailure() {
    // The reference is to the calling thread's live note, so its contents change with that
    // thread's next note.
    return s_lastFailure;
}

std::string gf_writeFailureCause() {
    if (s_lastFailure.errorNumber == 0)
        return {};
    return fmt::format("{}: {}", s_lastFailure.file.string(), gf_systemErrorText(s_lastFailure.errorNumber));
}

std::string gf_withWriteCause(std::string_view text) {
    const std::string cause = gf_writeFailureCause();
    return cause.empty() ? std::string(text) : fmt::format("{} ({})", text, cause);
}

void gf_reportWriteFailure(std::string_view text) {
    gf_reportWriteFailure(text, gf_writeFailureCause());
}

void gf_reportWriteFailure(std::string_view text, std::string_view cause) {
    const std::string told = cause.empty() ? std::string(text) : fmt::format("{} ({})", text, cause);
    // The mark is set before any output, so it already stands while the text is being shown.
    g_writeFailed.store(true);
    // Standard error first: it needs no disk, and a user who started the
    // program from a prompt reads it there after the window has gone.
    std::fprintf(stderr, "%s: %s\n", g_shortName.c_str(), told.c_str());
    std::fflush(stderr);
    gf_showError(told);
}

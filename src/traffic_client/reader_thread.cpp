#include "traffic_client/reader_thread.h"

#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/status_values.h"

#include <fmt/format.h>
#include <pthread.h>

namespace {

void lf_setLamp(std::atomic<std::uint32_t>& lamp, std::uint32_t state) {
    lamp.store(state);
    gf_invalidateBand(StatusBand::status);
}

// Step 6: why the reader ended.
void lf_logEnd(const ReaderFrame& frame, std::int32_t code) {
    if (code == 401)
        gf_logError(fmt::format("re-authentication to RT API is needed, restart {}", g_shortName));
    else if (code == 400)
        gf_logError(fmt::format("{} RT API: parameter fault", frame.prefix));
    else if (code == 403)
        gf_logError(fmt::format("{} RT API: No data for this license type", frame.prefix));
    else
        gf_logError(fmt::format("{} RT API error: {}", frame.prefix, code));
}

// Step 7: the other reader stops too, and the shell hears of it.
void lf_reportEnd(const ReaderFrame& frame, bool restart) {
    frame.other.requestStop();
    gf_readerStopped(frame.name, restart);
}

} // namespace

void gf_noteServiceAnswer(std::atomic<std::uint8_t>& unanswered, RtTransfer outcome, const RtClient& client) {
    if (outcome == RtTransfer::answered)
        gf_setStatusValue(unanswered, 0, StatusBand::status);
    else if (outcome != RtTransfer::noHandle && !client.stop.load())
        gf_setStatusValue(unanswered, 1, StatusBand::status);
}

void lf_logConnected(std::string_view name) {
    gf_logIndented(fmt::format("{} connected", name));
}

void gf_runReaderFrame(const ReaderFrame& frame) noexcept {
    ActiveThreadCount counted;
    bool reported = false;
    try {
        lf_logConnected(frame.name);
        lf_setLamp(frame.lamp, g_lampOk);
        std::int32_t code = 0;
        frame.loop(frame.client, code);
        lf_setLamp(frame.lamp, g_lampStopped);
        if (code != g_readerStopCode) {
            lf_logEnd(frame, code);
            reported = true;
            lf_reportEnd(frame, code == 401);
        }
        return;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("{} RT API exception: {}", frame.prefix, e.what()));
    } catch (...) {
        gf_logError(fmt::format("{} RT API exception: unknown", frame.prefix));
    }
    // An escaped error is an end with an error, reported once, no restart.
    frame.lamp.store(g_lampStopped);
    gf_invalidateBand(StatusBand::status);
    if (!reported) {
        try {
            lf_reportEnd(frame, false);
        } catch (...) {
            // Nothing is left to tell it to; the lamp shows the stop.
        }
    }
}

void gf_startReaderThread(std::jthread& slot, const char* name, RtClient& client, void (*fn)()) {
    if (slot.joinable()) {
        // Only a reader that ended already is normally left here; one still
        // running is stopped, and its stop is not held against the new one.
        client.requestStop();
        slot.join();
        client.stop.store(false);
    }
    slot = std::jthread([name, fn] {
        pthread_setname_np(pthread_self(), name);
        fn();
    });
}

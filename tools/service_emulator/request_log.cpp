/*
 * Formats request records as text lines and keeps them in memory, with one mutex guarding both the
 * list and the echo pointer.
 */
#include "service_emulator/request_log.h"

#include <fmt/format.h>

#include <algorithm>

namespace emu {

std::string RequestRecord::line() const {
    std::string text =
        fmt::format("{} {}{}{} {} {}", method, path, query.empty() ? "" : "?", query, status, bodyBytes);
    if (!fault.empty())
        text += fmt::format(" [{}]", fault);
    return text;
}

void RequestLog::record(RequestRecord record) {
    std::lock_guard lock(m_mutex);
    // Echoing comes first because the record is moved from below; std::endl flushes, so a line
    // does not wait in the stream's buffer.
    if (m_echo)
        *m_echo << record.line() << std::endl;
    m_records.push_back(std::move(record));
}

std::vector<RequestRecord> RequestLog::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::size_t RequestLog::count(std::string_view path) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_records.begin(), m_records.end(),
                                                  [&](const RequestRecord& r) { return r.path == path; }));
}

void RequestLog::clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

void RequestLog::echoTo(std::ostream* out) {
    // Waits for an echo in progress, so once echoTo(nullptr) returns the old stream may be
    // destroyed.
    std::lock_guard lock(m_mutex);
    m_echo = out;
}

} // namespace emu

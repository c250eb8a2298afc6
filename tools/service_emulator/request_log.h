// The emulator's request log: one record per answered request, kept in
// memory for tests and optionally echoed as a line to a stream (the
// program's --log option). Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct RequestRecord {
    std::string method;
    std::string path; // decoded, without the query
    std::string query;
    int status = 0;
    std::size_t bodyBytes = 0; // of the answer as prepared (before a fault cut it)
    std::string fault;         // the effects applied, empty when none

    // "GET /downloads/dbase.zip 200 1234 [truncate=100]"
    std::string line() const;
};

class RequestLog {
public:
    void record(RequestRecord record);
    std::vector<RequestRecord> records() const;
    // Requests whose path equals path.
    std::size_t count(std::string_view path) const;
    void clear();
    // Also writes each record's line to out (null: stop echoing). out must
    // outlive the log or be reset first.
    void echoTo(std::ostream* out);

private:
    mutable std::mutex m_mutex;
    std::vector<RequestRecord> m_records;
    std::ostream* m_echo = nullptr;
};

} // namespace emu

// Fault injection: how the emulator misbehaves on purpose.
//
// A fault rule names the requests it applies to (a path, or a prefix ending
// in '*', and optionally a method) and what goes wrong: a status code instead
// of the real answer, a delay before answering, a hang (no answer at all), a
// body cut off after some bytes (the connection closes early) or a body that
// stalls after some bytes (the connection stays open and silent), a
// connection dropped before any body byte, an empty body, a body that is no
// valid JSON, or (for the traffic service) another status in the answer's
// own "status" member while the HTTP status stays 200. A rule
// applies to every matching request or only to the next few. Rules are
// checked in the order added; the first that matches wins.
//
// The text form, used on the command line and by the control route:
//   PATH:EFFECT[,EFFECT...]   split at the last ':'
//   effects: status=N  delay=MS  hang  hang=MS  truncate=BYTES  stall=BYTES
//            drop  empty  malformed  answer=N  times=N  method=GET
// for example "/downloads/dbase.zip:truncate=100,times=1" or "*:delay=500".
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct Fault {
    std::string path = "*";    // exact path, or a prefix ending in '*'
    std::string method;        // empty: any method
    int status = 0;            // > 0: answer with this status and a short text
    int delayMs = 0;           // wait before answering
    bool hang = false;         // send nothing until hangMs passed or the emulator stops
    int hangMs = -1;           // -1: until the emulator stops
    long long truncateAt = -1; // >= 0: send this many body bytes, then close
    long long stallAt = -1;    // >= 0: send this many body bytes, then nothing until stop
    bool empty = false;        // the answer's body is replaced by nothing
    bool malformed = false;    // the answer's body is cut and ends in bytes no JSON reader accepts
    int answerStatus = 0;      // > 0: the service's "status" member (route modules that have one)
    int times = -1;            // requests left to apply to; -1: every request

    bool matches(std::string_view requestMethod, std::string_view requestPath) const;
    // The effects in the text form (without the path), for the request log.
    std::string effects() const;
};

// Rules for one path (or prefix ending in '*'), each applying to every
// matching request; set times on the result to limit it.
Fault statusFault(std::string path, int status);
Fault delayFault(std::string path, int delayMs);
Fault hangFault(std::string path, int hangMs = -1);
Fault truncateFault(std::string path, long long afterBytes);
Fault stallFault(std::string path, long long afterBytes);
// The connection closes after the headers, before any body byte.
Fault dropFault(std::string path);
Fault emptyFault(std::string path);
Fault malformedFault(std::string path);
Fault answerStatusFault(std::string path, int status);

// The fault applied to the request the calling worker thread is answering,
// null when none. Valid while a route handler runs, for modules that apply
// an effect themselves (answerStatus).
const Fault* currentFault();

// Parses the text form; nullopt with a reason in error when it is malformed.
std::optional<Fault> parseFault(std::string_view text, std::string& error);

// The rules of one emulator. Thread-safe: handlers take faults while a test or
// the control route adds rules.
class FaultPlan {
public:
    void add(Fault fault);
    void clear();
    // The first rule that matches, counted as used; nullopt when none does.
    std::optional<Fault> take(std::string_view method, std::string_view path);
    std::vector<Fault> rules() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Fault> m_rules;
};

} // namespace emu

// The request frame of the traffic service: the one way every request is
// sent and its answer collected.
//
// Each request makes a fresh libcurl handle in the slot it is given, POSTs a
// form body to the service's base address plus the request's path, collects
// the answer into a text and releases the handle before it returns, on every
// path. Form values are URL-encoded by the callers (gf_formValue), so a key
// or an ICAO code can never add a field. Every transfer has a connect
// time-out and a total time-out (a hung service ends the request, not the
// reader), and an answer larger than the cap is refused.
//
// The base address comes from the environment variable ORVL_SERVICE_URL
// (read on every request); without it a request fails like a transfer
// failure, with a text that names the variable.
//
// Threads: any; a slot and an answer text belong to one request at a time.
#pragma once

#include "core/downloader.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Limits of every service request. Set before requests start (tests shorten
// them); read at the start of each transfer.
struct RtTransferLimits {
    std::atomic<long> connectSeconds{10};
    std::atomic<long> totalSeconds{30};
    std::atomic<std::size_t> maxAnswerBytes{64u * 1024u * 1024u};
    // The logout as the program closes: short, so a close ends within five
    // seconds whatever the service does (with the exit's own pauses of 1.5 s
    // and a reader's abandoned request).
    std::atomic<long> logoutSeconds{2};
};
extern RtTransferLimits g_rtTransferLimits;

// "ORVL_SERVICE_URL".
extern const char* const g_serviceUrlVariable;

// The service's base address without a trailing "/"; empty when unset.
std::string gf_serviceBase();

enum class RtTransfer {
    noHandle, // libcurl could not make a handle
    failed,   // the transfer failed; the error text says why
    empty,    // the service answered with nothing
    answered, // the answer text holds the service's answer
};

// Where the write callback puts an answer.
struct RtAnswerSink {
    std::string* text = nullptr;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
};
// libcurl's write callback: appends size * count bytes to the sink's text and
// answers that number; 0 (which aborts the transfer) without a sink or when
// the answer would pass the cap.
std::size_t lf_curlWriteCallback(char* data, std::size_t size, std::size_t count, void* target);

// What one request changes of the frame's limits.
struct RtRequestBounds {
    // Up: the request is abandoned (within about a second), so a service
    // that hangs never holds a reader that was asked to stop, nor a login
    // that a close gave up.
    const std::atomic<bool>* abandon = nullptr;
    // A total time-out of its own, when shorter than the frame's (0: none).
    long totalSeconds = 0;
};

// Steps 1 to 4 and 6 of the frame: clears answer, makes a handle in slot,
// POSTs body to the base address + path, releases the handle. On failed,
// errorText holds libcurl's text for the error (or why the answer was
// refused).
RtTransfer gf_postRtRequest(CurlHandle& slot, std::string_view path, const std::string& body,
                            std::string& answer, std::string& errorText, const RtRequestBounds& bounds = {});

// Logs why a transfer brought no answer to read: "curl init error ?"; for a
// failed one "<UTC time> <failedLabel>: <error>"; for an empty answer the
// emptyLine, unless it is empty (the empty answer is then read like any
// other). True when there is an answer to read.
bool gf_transferAnswered(RtTransfer outcome, std::string_view failedLabel, const std::string& errorText,
                         std::string_view emptyLine);

// A form value with every character outside A-Z a-z 0-9 - . _ ~ as %XX.
std::string gf_formValue(std::string_view value);

// Members of an answer object. A member that is missing, of another kind, or
// an answer that is no object gives the fallback. Integers may be signed or
// unsigned; one outside the 64-bit signed range gives the fallback.
std::int64_t gf_intMember(const nlohmann::json& answer, const char* name, std::int64_t fallback);
std::string gf_textMember(const nlohmann::json& answer, const char* name, std::string_view fallback);
// The service's status: the integer member "status", else 100 (missing or
// not a number), clamped into 32 bits.
std::int32_t gf_statusOf(const nlohmann::json& answer);
// A request interval the service gave (rrl, wrrl): below 100 ms or missing
// gives the 2000 ms default; above 60 s is cut to 60 s, so that a reader
// never waits for minutes on one answer.
std::int32_t gf_intervalMember(const nlohmann::json& answer, const char* name);
// A JSON parse error's text without the part of the input it quotes.
std::string gf_jsonErrorText(const std::exception& error);

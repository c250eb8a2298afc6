// The frame both reader threads run in: counted among the worker threads
// (g_activeThreads, which the exit waits on), lamp on at the start and off
// at the end, the loop, and the report of an end with an error to the shell
// (gf_readerStopped): the other reader is stopped too, and the shell either
// restarts the traffic run after a new login is asked for, or ends the
// program at its next 30-second check.
//
// Threads: each reader runs on a std::jthread of its own, named after the
// reader, and ends on its client's stop flag (RtClient::requestStop, which
// also wakes a pausing reader). The thread's own stop token is not used: a
// stop callback can miss its wake-up with the Windows build's standard
// library.
#pragma once

#include "traffic_client/rt_client.h"
#include "traffic_client/rt_request.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>

// The code a reader ends with when it was told to stop (no fault).
inline constexpr std::int32_t g_readerStopCode = 9999;

// What a reader frame runs and reports with.
struct ReaderFrame {
    const char* name;                       // "Weather Reader", "Traffic Reader": thread name and reports
    RtClient& client;                       // the reader's client
    RtClient& other;                        // the other reader's client, stopped on an error end
    std::atomic<std::uint32_t>& lamp;       // the reader's lamp in the status window
    bool (*loop)(RtClient&, std::int32_t&); // the polling loop: returns when it ends, with the end code
    const char* prefix;                     // "Weather", "Traffic": the start of the error texts
};

// The indented log line "{} connected" with the reader's name.
void lf_logConnected(std::string_view name);
// The whole life of a reader thread (steps 1 to 8 of the frame).
void gf_runReaderFrame(const ReaderFrame& frame) noexcept;
// Whether the service answered one of the reader's requests, into the
// reader's flag of the status window (trafficUnanswered, weatherUnanswered):
// a failed transfer or an empty answer raises it, an answer lowers it. A
// missing handle (a fault of this machine) and a request abandoned because
// the reader stops say nothing about the service and leave it.
void gf_noteServiceAnswer(std::atomic<std::uint8_t>& unanswered, RtTransfer outcome, const RtClient& client);
// Starts fn on a jthread named name; client.requestStop() ends it. The
// thread in slot is joined first when one ran before.
void gf_startReaderThread(std::jthread& slot, const char* name, RtClient& client, void (*fn)());

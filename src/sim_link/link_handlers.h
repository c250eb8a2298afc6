// The link thread's own functions, shared between the files of the link.
//
// Everything here runs on the link thread (SimClient) only; the tests of the
// link call them directly with records they build.
#pragma once

#include "platform/simconnect/simconnect.h"

#include "core/geodesy.h"
#include "sim_link/ai_queues.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// dispatch.cpp: the dispatch callback and its handlers of the connection's
// messages.
void SIMCONNECT_CALL lf_dispatch(SIMCONNECT_RECV* message, DWORD size, void* context);
void lf_onOpen(const SIMCONNECT_RECV_OPEN& open);
void lf_onException(const SIMCONNECT_RECV_EXCEPTION& exception);
// g_flightRunning and its window copy.
void lf_setFlightRunning(bool running);
// A new connection samples its frame rate afresh: the Frame events counted
// so far and the last sampled rate back to 0, as at program start. The
// restart, after the link thread ended.
void lf_resetFrameSampling();
// The QUIT message arrived on this connection. Unit dispatch; set by the
// dispatch, read and cleared by SimClient, both on the link thread; cleared
// by the restart after the thread ended.
extern bool g_simQuitReceived;

// sim_definitions.cpp: registration once the connection is open, and its
// undoing before the connection closes.
void lf_defineSimData();
void lf_clearSimData();

// sim_client.cpp: unregisters and closes the connection after a failure,
// reports the loss and asks for SIM WAS CLOSED unless an exit runs.
void lf_closeSim();

// user_aircraft.cpp: replies of requests on one object.
// The user aircraft's position at the previous user state; zero at start and
// after a restart. Link thread (and the restart after it ended).
extern LatLon g_userPreviousFix;
void lf_onObjectData(const SIMCONNECT_RECV_SIMOBJECT_DATA& reply, DWORD size);
void lf_onUserTitle(std::string_view title);
// A flight ended (a flight or flight file was loaded, or the link thread
// ends): calls the handler of gf_setFlightEndHandler, if any.
void lf_reportFlightEnd();
// The simulator's UTC in seconds since 1970 from the zulu fields of a user
// state (proleptic Gregorian calendar).
std::int64_t lf_simUnixTime(std::int64_t year, std::int64_t dayOfYear, std::int64_t secondsOfDay);

// user_model.cpp: the ATC MODEL reply (request 107).
void lf_onUserModel(std::string_view model);

// ai_commands.cpp: the per-frame flush and the AI object commands.
void lf_flushSimQueues();
void lf_createAi(const CreationRequest& request);
void lf_removeAi(std::uint32_t objectId);
void lf_releaseAndFreeze(std::uint32_t objectId);
void lf_onObjectDataByType(const SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE& reply, DWORD size);
// The position in g_pendingCreations of the first entry with the callsign;
// its size when there is none.
std::size_t lf_isPendingCallsign(std::string_view callsign);

// The text of a fixed-size or terminated text item of a reply: up to its
// first zero, never beyond the bytes the record holds.
std::string lf_replyText(const char* data, std::size_t available);
// The bytes of data a reply record holds after its header (0 when the record
// is shorter than its header).
std::size_t lf_replyDataSize(DWORD size);

// Removes the element by moving the last one into its place: the queues of
// the link keep no order that matters once an entry is taken out.
template <class T>
void lf_removeUnordered(std::vector<T>& items, typename std::vector<T>::iterator it) {
    if (it != items.end() - 1)
        *it = std::move(items.back());
    items.pop_back();
}

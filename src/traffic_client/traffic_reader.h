// The Traffic Reader: polls the traffic service for the live aircraft in a
// box around the user aircraft and hands each poll's batch over to the
// traffic manager (batch_handover.h).
//
// The first request is a buffered one: the service returns five history
// slices (buffer count 5, buffer time 6 s), handed on oldest first with
// play-out delays of 0, 6, 12, 18 and 24 s; the regular polls that follow
// are handed on with a delay of 30 s, at the interval the service
// prescribes (rrl). Transport problems and status 406 are logged and the
// next poll follows; any other status ends the reader (the reader frame
// reports it to the shell). The query box is recomputed by the main loop
// when the user aircraft moved or the range changed.
//
// Threads: the thread "Traffic Reader" runs the loop; the main loop calls
// gf_updateTrafficBox, gf_updateRtLights and gf_handOverBufferedIds; the
// start-up thread gf_updateTrafficBox once before the readers start. The
// box and the collected ids are guarded by the traffic client's lock.
#pragma once

#include "traffic_client/rt_client.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <thread>

// The box of the live requests around the user aircraft's position (given
// only once the simulator has one) and the lateral range; unchanged when
// neither the position (by 0.00015 degrees) nor the range changed.
void gf_updateTrafficBox(double latitude, double longitude);
// Body of the thread "Traffic Reader".
void gf_runTrafficReader();
// The polling loop; returns false when it ends, with code g_readerStopCode (stop), a
// service status, 100 (no status) or 0 (no login id).
bool lf_trafficLoop(RtTrafficClient& client, std::int32_t& code);
// The buffered first request; true when the service returned data.
bool lf_startBufferedTraffic(RtTrafficClient& client, std::int32_t& code);
// Converts the history slice named name of answer.data and hands it on
// with a delay of index x 6 s; index counts on.
void lf_processTrafficBuffer(const nlohmann::json& answer, std::uint32_t& index, RtTrafficClient& client,
                             const char* name);
// Moves the callsigns and hex ids collected during the buffered start (or a
// parking computation) into the given sets and stops the collection. Main
// loop.
void gf_handOverBufferedIds(std::set<std::string>& callsigns, std::set<std::uint32_t>& hexIds);
// Both lamps from the readers' data; repaints only on a change. Main loop.
void gf_updateRtLights();

// The Traffic Reader's thread. Unit traffic_reader; started and joined by
// the start-up and exit threads.
extern std::jthread g_trafficReaderThread;
// Starts the Traffic Reader (joining an ended previous one first).
void gf_startTrafficReader();
// Raises the traffic client's stop flag and waits for its thread.
void gf_stopTrafficReader();

// The Weather Reader: keeps the local QNH current.
//
// Each cycle asks the service for the METAR station nearest to the user
// aircraft, pauses, asks for the weather there and pauses again. An accepted
// QNH (whole hectopascals, 930..1080; a value in hundredths of an inch of
// mercury is converted) is published to the traffic client (altitude
// correction), g_qnh (traffic manager) and the status window. A QNH that is
// no number, out of range or missing is logged and not published, so the
// last good value stays in force.
//
// Threads: the thread "Weather Reader" is the only writer of the weather
// client and of the published QNH (the restart resets run while it is
// stopped). It reads the user position from gf_readerUserFix().
#pragma once

#include "traffic_client/rt_client.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

// The weather loop; returns false when it ends, with code g_readerStopCode (stop), a
// service status, 100 (no status) or 0 (no login id).
bool lf_weatherLoop(RtWeatherClient& client, std::int32_t& code);
// The nearest-METAR request: true when a station was found (metarIcao).
bool lf_postNearestMetar(RtWeatherClient& client, std::int32_t& code);
// The QNH of a weather answer with status 200, or nothing (logged why) when
// none can be used. answerText is the answer as received, for the log.
std::optional<std::int32_t> gf_qnhOfWeather(const nlohmann::json& answer, const std::string& answerText);
// Publishes qnh when it differs from the weather client's or is 1013.
void gf_publishQnh(RtWeatherClient& client, std::int32_t qnh);

// The Weather Reader's thread. Unit rt_client (destroyed before the
// clients); started and joined by the start-up and exit threads.
extern std::jthread g_weatherReaderThread;

// Body of the thread "Weather Reader".
void gf_runWeatherReader();
// Starts the Weather Reader on its own thread (joining an ended previous
// one first). Start-up thread.
void gf_startWeatherReader();
// Raises the weather client's stop flag and waits for its thread.
void gf_stopWeatherReader();

// The live-traffic service client: the two client objects that hold all state
// of the conversation with the traffic service (API v4), and the flags the
// rest of the program reads.
//
// The weather client logs in and runs the Weather Reader; the traffic client
// gets a copy of the login id and runs the Traffic Reader and, on the main
// loop, the parked-traffic fetch. Every request goes through one frame
// (rt_request.h): a fresh transfer handle per request, released on every
// path, with a connect and a total time-out and a cap on the answer's size.
//
// Threads: the login runs on the start-up thread, the logout and the resets
// on the exit thread, each reader on its own thread. A client's guid is
// written only while its reader is not running. Values that cross threads
// (stop, toffset, the published QNH, the lamps, the time stamp, the park
// elevation) are atomics; the query box, the reference position and the
// collected ids are guarded by the traffic client's own small lock.
//
// Calls from other subsystems: the shell logs in, starts and stops the
// readers and logs out (rt_login.h, weather_reader.h, traffic_reader.h,
// service_key.h); the traffic manager fetches the parked traffic
// (parked_traffic.h), reads the records, the traffic box and the clients'
// flags; the simulator link and the park-airport load read the account type
// and the traffic week here. The Traffic Reader in turn reads the user
// aircraft (sim_link/user_aircraft.h), the park airport and its file state
// (traffic/park_airport.h, airport_data/park_airport_load.h), and hands its
// batches to the traffic manager's intake (traffic/intake.h, traffic.h).
#pragma once

#include "core/downloader.h"
#include "traffic_client/traffic_records.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Pause defaults and limits of the service's request intervals (ms).
inline constexpr std::int32_t g_defaultRequestInterval = 2000;
inline constexpr std::int32_t g_minimumRequestInterval = 100;
inline constexpr std::int32_t g_maximumRequestInterval = 60000;
// The time offset a window may ask for: 28 days in minutes.
inline constexpr std::int32_t g_maximumTimeOffset = 40320;
// The QNH every value starts at, hPa.
inline constexpr std::int32_t g_standardQnh = 1013;

// A query area in degrees.
struct QueryBox {
    double top = 52.44;
    double bottom = 52.17;
    double left = 4.54;
    double right = 4.98;
};

// What both clients share.
class RtClient {
public:
    // libcurl's global initialisation and clean-up are counted; each client
    // does one of each.
    RtClient();
    virtual ~RtClient();
    RtClient(const RtClient&) = delete;
    RtClient& operator=(const RtClient&) = delete;

    // Login id sent as GUID with every later request; empty while logged out.
    std::string guid;
    // The current entry of a live-traffic answer (the live conversion).
    nlohmann::json entry;
    // The transfer of the regular request in progress; null between requests.
    CurlHandle curl;
    // Answer text of the regular requests.
    std::string answer;
    // Minutes into the past of every data request; 0 is live. Written by the
    // window, read by the readers.
    std::atomic<std::int32_t> toffset{0};
    // Pauses between two traffic / weather requests, as the service says.
    // Written by the login (before the readers start) and by the reader.
    std::atomic<std::int32_t> rrl{g_defaultRequestInterval};
    std::atomic<std::int32_t> wrrl{g_defaultRequestInterval};
    // The reader must end. Raised by the exit and by the other reader.
    std::atomic<bool> stop{false};
    // Answer text of the login and the logout.
    std::string authAnswer;

    // Raises stop and wakes a pausing reader at once.
    void requestStop();
    // Waits ms milliseconds unless stop is raised first; false when stopped.
    bool pause(std::int32_t ms);

private:
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseSignal;
};

class RtTrafficClient : public RtClient {
public:
    RtTrafficClient();

    // The traffic lamp was last set to its live-aircraft-present state.
    std::atomic<bool> lampOn{false};
    // Result of the last parked-traffic fetch (main loop only).
    std::vector<ParkTrafficRecord> parked;
    // Area of the parked-traffic request (main loop only).
    QueryBox parkedBox;
    std::string parkedAnswer;
    nlohmann::json parkedEntry;
    CurlHandle parkedCurl;
    // The batch being built by the live conversion (Traffic Reader only).
    std::vector<LiveTrafficRecord> live;
    // The blocked callsign last announced (Traffic Reader only).
    std::string lastBlockedCallsign;
    // Callsigns and hex ids seen while collectingIds is up; under mutex.
    std::set<std::string> collectedCallsigns;
    std::set<std::uint32_t> collectedHexIds;

    // Guards liveBox, boxLat/boxLon/boxRange, refLat/refLon, the park
    // airport's place and the collected sets, so that a request never mixes
    // two boxes. A leaf lock.
    mutable std::mutex mutex;
    QueryBox liveBox;
    double refLat = 0.0; // the user position for the range filter
    double refLon = 0.0;
    double boxLat = 0.0; // the user position of the last liveBox
    double boxLon = 0.0;
    double boxRange = -1.0;  // nm; -1 forces the first computation
    bool parkChosen = false; // a park airport is chosen, at parkLat/parkLon
    double parkLat = 0.0;
    double parkLon = 0.0;

    // Report time (seconds since 1970, UTC) of the newest converted live
    // entry; 0 before the first and after a reset. Written by the Traffic
    // Reader thread, read by the time source on any thread.
    std::atomic<double> timeStamp{0.0};
    // Elevation of the park airport in feet, with its valid flag, which also
    // says that the park airport's file is loaded. Given by the traffic
    // manager when the load completes, cleared when the park airport is given
    // up and by the exit; both on the main-loop or exit thread. The Traffic
    // Reader compares live altitudes with it. The value is stored before the
    // flag is set (release) and read only after the flag was seen set
    // (acquire).
    std::atomic<double> parkElevation{0.0};
    std::atomic<bool> parkElevationValid{false};
    // QNH for the altitude correction, published by the Weather Reader.
    std::atomic<std::int32_t> qnh{g_standardQnh};
    // Records in the last batch handed to the traffic manager.
    std::atomic<std::int64_t> liveCount{0};
    // While set, converted live records add their ids to the collected sets.
    std::atomic<bool> collectingIds{false};
    // The next live entry with the blocked callsign is announced.
    std::atomic<bool> blockNoticeArmed{true};
    // The Traffic Reader has handed on its last buffered slice, or its
    // buffered start failed, or it ended: the traffic manager may match the
    // slices and the main loop start. Lowered when the reader is started;
    // raised by the reader.
    std::atomic<bool> bufferedStartDone{false};

    // Both reference values as one pair, under mutex.
    void setReference(double lat, double lon);
    // The park airport as the traffic manager chose it (chosen false: none),
    // under mutex; the live conversion reads it once per answer.
    void setParkAirport(bool chosen, double lat, double lon);
    // The restart's reset of this client's own fields.
    void resetOwnFields();
};

class RtWeatherClient : public RtClient {
public:
    // The weather lamp was last set to fresh weather.
    std::atomic<bool> lampOn{false};
    // ICAO code of the METAR station nearest to the user aircraft (Weather
    // Reader only).
    std::string metarIcao;
    // Last QNH the Weather Reader accepted, hPa (Weather Reader only).
    std::int32_t qnh = g_standardQnh;
    // The last weather answer had status 200; read by the main loop.
    std::atomic<bool> weatherFresh{false};
    // The login in progress is given up: its request is abandoned. Raised by
    // the exit thread when the login holds up a close, lowered by the
    // restart's reset.
    std::atomic<bool> loginAbandoned{false};

    void resetOwnFields();
};

// All of unit rt_client. Program lifetime.
extern RtTrafficClient g_rtTrafficClient;
extern RtWeatherClient g_rtWeatherClient;
// Logged in. Written by the login (start-up thread) and the logout (exit
// thread); read by the lamps' update (main loop). The window reads its copy
// in g_statusWindow.
extern std::atomic<bool> g_rtConnected;
// The service reports a professional account (type 2). Written by the login
// (start-up thread) and the exit thread; read by the time source, the
// simulator link and the window.
extern std::atomic<bool> g_rtProfessional;
// The QNH the traffic manager's vertical profile uses, hPa. Written by the
// Weather Reader (exchange) and the traffic manager's restart reset; read on
// the main loop.
extern std::atomic<std::int32_t> g_qnh;

// Resets the shared part of one client for a restart: answers and login id
// emptied, handle forgotten, stop lowered, toffset 0, entry emptied keeping
// its kind. Exit thread, while no reader runs.
void gf_resetRtClient(RtClient& client);
// The restart's reset of both clients: each one's shared part and its own
// fields, and the login flag, which a logout that failed left up. Exit
// thread, while no reader runs.
void gf_resetRtClients();

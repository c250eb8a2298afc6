#include "traffic_client/rt_client.h"
#include "core/time_utils.h"
#include "traffic_client/weather_reader.h"

#include <curl/curl.h>

#include <chrono>

RtTrafficClient g_rtTrafficClient;
RtWeatherClient g_rtWeatherClient;
std::atomic<bool> g_rtConnected{false};
std::atomic<bool> g_rtProfessional{false};
std::atomic<std::int32_t> g_qnh{g_standardQnh};
// After the clients: destroyed first, so a reader still running at program
// end is stopped and joined while its client exists.
std::jthread g_weatherReaderThread;

namespace {

// The program's clock follows the replayed traffic only on a professional
// account; the core's time source asks here (it cannot reach the client).
double lf_replayedTrafficTime() {
    if (!g_rtProfessional.load(std::memory_order_relaxed))
        return 0.0;
    return g_rtTrafficClient.timeStamp.load(std::memory_order_relaxed);
}

// Installed during static initialisation, before any thread asks the time.
[[maybe_unused]] const bool g_replayClockInstalled = (g_replayedTrafficTime = lf_replayedTrafficTime, true);

} // namespace

RtClient::RtClient() {
    curl_global_init(CURL_GLOBAL_ALL);
    answer.reserve(16384);
}

RtClient::~RtClient() {
    curl.reset();
    curl_global_cleanup();
}

void RtClient::requestStop() {
    {
        std::lock_guard lock(m_pauseMutex);
        stop.store(true);
    }
    m_pauseSignal.notify_all();
}

bool RtClient::pause(std::int32_t ms) {
    std::unique_lock lock(m_pauseMutex);
    return !m_pauseSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop.load(); });
}

RtTrafficClient::RtTrafficClient() {
    // Ordinary polls then allocate nothing for their answers and batches.
    parkedAnswer.reserve(16384);
    live.reserve(384);
}

void RtTrafficClient::setReference(double lat, double lon) {
    std::lock_guard lock(mutex);
    refLat = lat;
    refLon = lon;
}

void RtTrafficClient::setParkAirport(bool chosen, double lat, double lon) {
    std::lock_guard lock(mutex);
    parkChosen = chosen;
    parkLat = lat;
    parkLon = lon;
}

void RtTrafficClient::resetOwnFields() {
    timeStamp.store(0.0);
    {
        std::lock_guard lock(mutex);
        collectedCallsigns.clear();
        collectedHexIds.clear();
        boxRange = -1.0;
        boxLat = 0.0;
        boxLon = 0.0;
        liveBox = QueryBox{};
    }
    collectingIds.store(false);
    live.clear();
    liveCount.store(0);
    parkElevationValid.store(false);
    qnh.store(g_standardQnh);
    // The first lamp update after a restart then repaints the lamp.
    lampOn.store(true);
    blockNoticeArmed.store(true);
    bufferedStartDone.store(false);
    guid.clear();
}

void RtWeatherClient::resetOwnFields() {
    qnh = g_standardQnh;
    loginAbandoned.store(false);
    weatherFresh.store(false);
    lampOn.store(true);
    metarIcao.clear();
}

void gf_resetRtClient(RtClient& client) {
    client.authAnswer.clear();
    client.guid.clear();
    client.answer.clear();
    client.curl.reset();
    client.stop.store(false);
    client.toffset.store(0);
    // An emptied value keeps its kind: an object stays an object.
    client.entry.clear();
}

void gf_resetRtClients() {
    gf_resetRtClient(g_rtTrafficClient);
    g_rtTrafficClient.resetOwnFields();
    gf_resetRtClient(g_rtWeatherClient);
    g_rtWeatherClient.resetOwnFields();
    g_rtConnected.store(false);
}

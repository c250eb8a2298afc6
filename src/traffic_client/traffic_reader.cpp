/*
 * Runs the live-aircraft polling on its own thread and feeds what it converts to the batch
 * hand-over. An answer is received into client.answer and parsed, and its entries pass one by one
 * through client.entry into client.live, which lf_handOn then passes on with a delay. The buffered
 * start and the regular polls share this path but differ in the delay and in how a bad status is
 * treated. The main loop works on the same client from the other side: it sets the query box under
 * the lock, reads the values behind the lamps and fetches the collected ids.
 */
#include "traffic_client/traffic_reader.h"

#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "core/time_utils.h"
#include "traffic_client/batch_handover.h"
#include "traffic_client/live_traffic.h"
#include "traffic_client/reader_thread.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/traffic_box.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <numbers>

std::jthread g_trafficReaderThread;

namespace {

constexpr const char* kTrafficPath = "/v4/traffic";
// The history slices of the buffered start, oldest first.
constexpr const char* kSlices[] = {"buffer_4", "buffer_3", "buffer_2", "buffer_1", "buffer_0"};
constexpr std::uint32_t kSliceSeconds = 6;

// What the conversion of one answer reads of the rest of the program, taken
// once so every entry sees the same values.
LiveConversionFrame lf_conversionFrame(RtTrafficClient& client) {
    LiveConversionFrame frame = gf_liveConversionFrame(client);
    frame.autoRangeAtAirport = g_autoRangeAtAirport.load();
    {
        // One lock for all three, so the airport and its position belong to the same choice.
        std::lock_guard lock(client.mutex);
        frame.parkAirport = client.parkChosen;
        frame.parkLat = client.parkLat;
        frame.parkLon = client.parkLon;
    }
    // The traffic manager gives the elevation with the loaded file.
    frame.parkStandsLoaded = frame.parkElevationValid;
    return frame;
}

std::string lf_requestBody(RtTrafficClient& client, bool buffered) {
    QueryBox box;
    {
        // Only the copy is made under the lock; the text is built from it afterwards, so the main
        // loop is not held up.
        std::lock_guard lock(client.mutex);
        box = client.liveBox;
    }
    // Two decimals round an edge to a hundredth of a degree, so it can shift by up to 0.005
    // degrees, about 0.3 nm of latitude.
    std::string body = fmt::format(
        "GUID={}&top={:.2F}&bottom={:.2F}&left={:.2F}&right={:.2F}&querytype=locationtraffic&toffset={}",
        gf_formValue(client.guid), box.top, box.bottom, box.left, box.right, client.toffset.load());
    if (buffered)
        body += "&buffercount=5&buffertime=6";
    return body;
}

// The members of one object in the order of their names (the JSON object
// keeps them sorted), each converted into client.live.
void lf_convertMembers(RtTrafficClient& client, const nlohmann::json& members, bool skipEmpty) {
    const LiveConversionFrame frame = lf_conversionFrame(client);
    for (auto it = members.begin(); it != members.end(); ++it) {
        // key() refuses a value that is no object: the slice is broken.
        static_cast<void>(it.key());
        // Set for the history slices, where a null or empty entry is passed over; a regular poll
        // gives such an entry to processLine.
        if (skipEmpty && (it->is_null() || it->empty()))
            continue;
        // processLine gets no entry as an argument; the current one must be in the client before
        // the call.
        client.entry = *it;
        processLine(client, frame);
    }
}

void lf_handOn(RtTrafficClient& client, std::uint32_t delaySeconds) {
    // Counted before the hand-over, so the number is that of the converted aircraft whatever the
    // hand-over does to client.live.
    client.liveCount.store(static_cast<std::int64_t>(client.live.size()));
    gf_takeTrafficBatch(client, delaySeconds);
}

// Steps 2 to 7 of the buffered start; true when data came.
bool lf_requestBuffered(RtTrafficClient& client, std::int32_t& code) {
    std::string error;
    const RtTransfer outcome = gf_postRtRequest(client.curl, kTrafficPath, lf_requestBody(client, true),
                                                client.answer, error, {&client.stop});
    // Noted before the outcome is tested, so that failed and empty transfers are counted in as
    // well.
    gf_noteServiceAnswer(g_statusWindow.trafficUnanswered, outcome, client);
    if (!gf_transferAnswered(outcome, "buffer traffic code_t", error, "buffer traffic: empty content"))
        return false;
    const nlohmann::json answer = nlohmann::json::parse(client.answer);
    const std::int32_t status = gf_statusOf(answer);
    if (status != 200) {
        code = status;
        if (status == 406)
            gf_logError(fmt::format(" buffer traffic msg {}", gf_textMember(answer, "message", "")));
        return false;
    }
    client.rrl.store(gf_intervalMember(answer, "rrl"));
    // Must be on before the first slice is converted; it stays on until gf_handOverBufferedIds
    // turns it off.
    client.collectingIds.store(true);
    const auto data = answer.find("data");
    if (data == answer.end() || data->empty())
        return false;
    // The index advances for a missing slice too, so the later ones keep their place in time:
    // without buffer_2, buffer_1 still gets 18 s.
    std::uint32_t index = 0;
    for (const char* slice : kSlices)
        lf_processTrafficBuffer(answer, index, client, slice);
    return true;
}

// One regular poll; true when the loop must end (code set).
bool lf_poll(RtTrafficClient& client, std::int32_t& code) {
    std::string error;
    const RtTransfer outcome = gf_postRtRequest(client.curl, kTrafficPath, lf_requestBody(client, false),
                                                client.answer, error, {&client.stop});
    gf_noteServiceAnswer(g_statusWindow.trafficUnanswered, outcome, client);
    if (!gf_transferAnswered(outcome, "curl traffic code_t", error, "traffic receive: empty content"))
        return false;
    const nlohmann::json answer = nlohmann::json::parse(client.answer);
    const std::int32_t status = gf_statusOf(answer);
    // Tested ahead of the general case because this status must not end the loop; code and the
    // polling interval stay as they were.
    if (status == 406) {
        gf_logError(fmt::format("curl traffic msg {}", gf_textMember(answer, "message", "")));
        return false;
    }
    if (status != 200) {
        code = status;
        return true;
    }
    // Taken before the data is looked at, so an answer without aircraft also sets the next pause.
    client.rrl.store(gf_intervalMember(answer, "rrl"));
    const auto data = answer.find("data");
    if (data != answer.end() && !data->empty())
        lf_convertMembers(client, *data, false);
    lf_handOn(client, g_regularDelaySeconds);
    return false;
}

// The lamp of one reader follows whether it has data; true when it
// changed.
bool lf_followLamp(std::atomic<bool>& lampOn, bool hasData, std::atomic<std::uint32_t>& lamp) {
    // lampOn remembers the last state, and the lamp is written only when that changes. Data, data,
    // no data gives true, false, true; a value another part puts into the lamp in between stays
    // until the next change.
    if (hasData && !lampOn.load()) {
        lampOn.store(true);
        lamp.store(g_lampOk);
        return true;
    }
    if (!hasData && lampOn.load()) {
        lamp.store(g_lampIdle);
        lampOn.store(false);
        return true;
    }
    return false;
}

} // namespace

void gf_updateTrafficBox(double latitude, double longitude) {
    const double range = g_rangeNm.load();
    RtTrafficClient& client = g_rtTrafficClient;
    {
        std::lock_guard lock(client.mutex);
        // Compared with the position of the stored box, not with that of the last call, so a slow
        // drift adds up until it passes the limit (about 17 m of latitude).
        if (std::fabs(latitude - client.boxLat) < 0.00015 && std::fabs(longitude - client.boxLon) < 0.00015 &&
            range == client.boxRange)
            return;
    }
    // Nautical miles to kilometres to degrees of latitude: 40 nm are 74.08 km, which gives 0.666
    // degrees.
    const double d = range * 1.852 / 111.2;
    const double feet = range * g_feetPerNm;
    const double halfPi = std::numbers::pi / 2.0;
    // The side edges need the great circle because a degree of longitude shrinks towards the
    // poles: 60 nm is 1 degree at the equator but about 2 at 60 north. Across the antimeridian
    // left is greater than right: from 179.9 at the equator, 60 nm gives left 178.9 and right
    // -179.1.
    const QueryBox box{latitude + d, latitude - d,
                       gf_destinationPoint(latitude, longitude, -halfPi, feet).lon,
                       gf_destinationPoint(latitude, longitude, halfPi, feet).lon};
    // The box and the values it was made from change together, so the reader copies four edges
    // that fit each other.
    std::lock_guard lock(client.mutex);
    client.boxRange = range;
    client.boxLat = latitude;
    client.boxLon = longitude;
    client.liveBox = box;
}

void lf_processTrafficBuffer(const nlohmann::json& answer, std::uint32_t& index, RtTrafficClient& client,
                             const char* name) {
    const nlohmann::json& data = answer.at("data");
    const auto slice = data.find(name);
    if (slice != data.end() && !slice->is_null() && !slice->empty())
        lf_convertMembers(client, *slice, true);
    lf_handOn(client, index * kSliceSeconds);
    ++index;
}

bool lf_startBufferedTraffic(RtTrafficClient& client, std::int32_t& code) {
    if (client.guid.empty())
        return false;
    bool started = false;
    try {
        started = lf_requestBuffered(client, code);
    } catch (const std::exception& e) {
        // A slice that cannot be converted ends the start here: the slices already handed on
        // remain, the later ones are dropped and the result is false.
        gf_logError(fmt::format("buffer traffic exception: {}", e.what()));
    }
    // Runs after a failure too, to keep the interval between this request and the first regular
    // poll. A stop replaces whatever status code held.
    client.pause(client.rrl.load());
    if (client.stop.load()) {
        code = g_readerStopCode;
        return false;
    }
    return started;
}

bool lf_trafficLoop(RtTrafficClient& client, std::int32_t& code) {
    if (client.guid.empty())
        return false;
    // A failed start is only logged and the regular polls follow; a start cut short by a stop is
    // not logged as failed.
    if (!lf_startBufferedTraffic(client, code) && !client.stop.load())
        gf_logError(fmt::format("buffer failed {}", code));
    // The buffered start is over (or failed): the main loop may run.
    client.bufferedStartDone.store(true);
    while (!client.stop.load()) {
        bool ended = false;
        // Caught inside the loop, so an answer that cannot be parsed costs one poll and the next
        // follows after the usual pause.
        try {
            ended = lf_poll(client, code);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("traffic exception: {}", e.what()));
        }
        if (ended || client.stop.load())
            break;
        client.pause(client.rrl.load());
    }
    // Checked last, so a stop wins over a service status that arrived at the same time.
    if (client.stop.load())
        code = g_readerStopCode;
    return false;
}

void gf_runTrafficReader() {
    const ReaderFrame frame{"Traffic Reader",
                            g_rtTrafficClient,
                            g_rtWeatherClient,
                            g_statusWindow.trafficLamp,
                            [](RtClient& client, std::int32_t& code) {
                                // The downcast holds only while the frame calls the loop with the
                                // traffic client named above.
                                return lf_trafficLoop(static_cast<RtTrafficClient&>(client), code);
                            },
                            "Traffic"};
    gf_runReaderFrame(frame);
    // However the reader ended, the start-up must not wait for it.
    g_rtTrafficClient.bufferedStartDone.store(true);
}

void gf_startTrafficReader() {
    // Cleared before the thread exists; afterwards it could wipe out the true set by a reader that
    // ended at once.
    g_rtTrafficClient.bufferedStartDone.store(false);
    gf_startReaderThread(g_trafficReaderThread, "Traffic Reader", g_rtTrafficClient, gf_runTrafficReader);
}

void gf_stopTrafficReader() {
    if (!g_trafficReaderThread.joinable())
        return;
    // The stop must come before the join, which would otherwise wait on a loop that has no reason
    // to end. The test above covers a thread never started or already joined, where join would
    // throw.
    g_rtTrafficClient.requestStop();
    g_trafficReaderThread.join();
}

void gf_handOverBufferedIds(std::set<std::string>& callsigns, std::set<std::uint32_t>& hexIds) {
    RtTrafficClient& client = g_rtTrafficClient;
    client.collectingIds.store(false);
    std::lock_guard lock(client.mutex);
    // The caller's sets are replaced, not added to. A moved-from set has no specified content,
    // hence the clear after each move.
    callsigns = std::move(client.collectedCallsigns);
    client.collectedCallsigns.clear();
    hexIds = std::move(client.collectedHexIds);
    client.collectedHexIds.clear();
}

void gf_updateRtLights() {
    if (!g_rtConnected.load())
        return;
    bool changed = lf_followLamp(g_rtWeatherClient.lampOn, g_rtWeatherClient.weatherFresh.load(),
                                 g_statusWindow.weatherLamp);
    // The call stands left of the || so that it is made in any case; with changed first, a change
    // of the weather lamp would skip the traffic lamp.
    changed = lf_followLamp(g_rtTrafficClient.lampOn, g_rtTrafficClient.liveCount.load() >= 1,
                            g_statusWindow.trafficLamp) ||
              changed;
    if (changed)
        gf_invalidateBand(StatusBand::status);
}

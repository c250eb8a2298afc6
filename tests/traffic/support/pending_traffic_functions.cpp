// Stand-ins, for this test program only, of traffic-manager functions whose
// own units have not landed yet: the lifecycle's removal, cancelling and
// parking controls, the tick's trimming, the conflicts' freeing of the
// reserved stand and the Traffic Reader's hand-over of the collected ids.
// They are weak: once the real units are linked in, theirs are used. Each
// does the least the parking code relies on, observable by the tests.
// DELETE this file when those units are on main.
#include "airport_data/stands.h"
#include "shell/status_window.h"
#include "traffic/conflicts.h"
#include "traffic/lifecycle.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/traffic_reader.h"

#include <algorithm>

namespace {

template <typename Record>
bool lf_cancel(std::deque<CreationRequest>& queue, std::vector<Record>& records, const std::string& callsign) {
    bool found = false;
    for (auto request = queue.begin(); request != queue.end();) {
        if (request->callsign != callsign) {
            ++request;
            continue;
        }
        found = true;
        const std::uint32_t hexId = request->hexId;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].hexId == hexId) {
                gf_eraseUnordered(records, i);
                break;
            }
        request = queue.erase(request);
    }
    return found;
}

} // namespace

__attribute__((weak)) void gf_removeAiAircraft(AiAircraft& aircraft) {
    if (aircraft.state == AI_NOT_CREATED) {
        aircraft.eraseMark = 1;
        return;
    }
    for (Stand& stand : g_stands)
        if (stand.number == aircraft.standId)
            stand.occupied = 0;
    aircraft.state = AI_REMOVING;
    g_removalQueue.push_back(aircraft.objectId);
}

__attribute__((weak)) bool gf_cancelQueuedCreation(const std::string& callsign) {
    return lf_cancel(g_liveCreationQueue, g_liveAircraft, callsign);
}

__attribute__((weak)) bool gf_cancelQueuedParkedCreation(const std::string& callsign) {
    return lf_cancel(g_parkedCreationQueue, g_parkedAircraft, callsign);
}

__attribute__((weak)) void gf_disableParkingControls() {
    g_parkingBusy.store(1);
}

__attribute__((weak)) void gf_enableParkingControls() {
    g_parkingBusy.store(0);
}

__attribute__((weak)) void gf_trimLiveToMax() {}

__attribute__((weak)) void gf_freeReservedStand() {}

__attribute__((weak)) void gf_handOverBufferedIds() {
    RtTrafficClient& client = g_rtTrafficClient;
    client.collectingIds.store(false);
    std::lock_guard lock(client.mutex);
    g_bufferedCallsigns = std::move(client.collectedCallsigns);
    g_bufferedHexIds = std::move(client.collectedHexIds);
    client.collectedCallsigns.clear();
    client.collectedHexIds.clear();
}

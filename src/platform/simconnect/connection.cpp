/*
 * Queues messages for the client's next dispatch within two limits, and finds which client events
 * a system event must reach.
 */
#include "platform/simconnect/connection.h"

#include <iostream>

namespace simconnect {

void Connection::post(Message message) {
    // The limit counts every waiting message, not just frames: with 1000 queued, a new frame is
    // dropped while other kinds are accepted up to 100000.
    if (message.id() == SIMCONNECT_RECV_ID_EVENT_FRAME && queue.size() >= kFrameBacklog) {
        ++droppedFrames;
        return;
    }
    if (queue.size() >= kMessageBacklog) {
        // Reported once per connection: the client stopped dispatching.
        if (droppedMessages++ == 0)
            std::cerr << "simulator: connection " << id << " (" << name
                      << ") does not dispatch; messages are dropped\n";
        return;
    }
    queue.push_back(std::move(message));
}

std::vector<DWORD> Connection::subscribers(std::string_view systemEvent) const {
    std::vector<DWORD> ids;
    for (const auto& [clientId, name] : systemEvents)
        if (name == systemEvent)
            ids.push_back(clientId);
    return ids;
}

} // namespace simconnect

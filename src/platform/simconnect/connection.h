// One client connection of the embedded simulator: what the client
// registered (data definitions, system-event subscriptions, client events and
// notification groups, periodic requests), its packet counter and the queue of
// messages waiting for its next dispatch.
#pragma once

#include "platform/simconnect/data_definition.h"
#include "platform/simconnect/messages.h"
#include "platform/simconnect/sim_clock.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace simconnect {

// Messages a client that does not dispatch may have waiting. Frames beyond
// the first bound are dropped, as a real client that does not keep up misses
// them; anything beyond the second is dropped and counted.
inline constexpr std::size_t kFrameBacklog = 1000;
inline constexpr std::size_t kMessageBacklog = 100000;

struct PeriodicRequest {
    DWORD requestId = 0;
    DWORD defineId = 0;
    DWORD objectId = 0; // the object as asked (0 for the user aircraft)
    SIMCONNECT_PERIOD period = SIMCONNECT_PERIOD_SECOND;
    SimDuration next{0};
};

struct NotificationGroup {
    std::vector<std::pair<DWORD, bool>> events; // client event id, maskable
    DWORD priority = 0;
};

struct Connection {
    std::uint64_t id = 0;
    std::string name;
    std::map<DWORD, DataDefinition> definitions;
    std::map<DWORD, std::string> systemEvents; // client event id -> system event, upper case
    std::map<DWORD, std::string> clientEvents; // client event id -> simulator event, upper case
    std::map<DWORD, NotificationGroup> groups;
    std::map<DWORD, PeriodicRequest> periodic; // by request id
    std::deque<Message> queue;
    DWORD lastPacket = 0;
    std::uint64_t droppedFrames = 0;
    std::uint64_t droppedMessages = 0;

    void post(Message message);
    // The client event ids subscribed to the system event (upper case).
    std::vector<DWORD> subscribers(std::string_view systemEvent) const;
};

} // namespace simconnect

// The message records the simulator sends, each built whole in its own
// buffer.
//
// A record is the fixed struct of its kind, constructed in an 8-byte aligned
// buffer, followed for data answers by the data. The buffer keeps its address
// when the message is moved, so the dispatch can hand out a pointer into it.
#pragma once

#include "platform/simconnect/simconnect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace simconnect {

// The version every record carries.
inline constexpr DWORD kRecordVersion = 1;

class Message {
public:
    SIMCONNECT_RECV* record() { return reinterpret_cast<SIMCONNECT_RECV*>(m_words.data()); }
    const SIMCONNECT_RECV* record() const { return reinterpret_cast<const SIMCONNECT_RECV*>(m_words.data()); }
    DWORD size() const { return record()->dwSize; }
    DWORD id() const { return record()->dwID; }

    // A zeroed record of the kind with room for dataBytes after its data
    // offset (only data answers use that).
    template <class Record>
    static Message make(SIMCONNECT_RECV_ID id, std::size_t dataOffset = sizeof(Record),
                        std::size_t dataBytes = 0);
    template <class Record>
    Record& as() {
        return *static_cast<Record*>(record());
    }

private:
    std::vector<std::uint64_t> m_words;
};

template <class Record>
Message Message::make(SIMCONNECT_RECV_ID id, std::size_t dataOffset, std::size_t dataBytes) {
    const std::size_t bytes = std::max(sizeof(Record), dataOffset + dataBytes);
    Message message;
    message.m_words.assign((bytes + 7) / 8, 0);
    auto* record = ::new (static_cast<void*>(message.m_words.data())) Record();
    record->dwSize = static_cast<DWORD>(bytes);
    record->dwVersion = kRecordVersion;
    record->dwID = id;
    return message;
}

Message gf_openMessage(std::string_view applicationName, const std::array<DWORD, 4>& version);
Message gf_quitMessage();
// A system event; group SIMCONNECT_UNUSED.
Message gf_eventMessage(DWORD eventId, DWORD data);
Message gf_objectAddRemoveMessage(DWORD eventId, DWORD objectId);
Message gf_fileNameMessage(DWORD eventId, std::string_view fileName);
Message gf_frameMessage(DWORD eventId, float frameRate);
Message gf_exceptionMessage(DWORD code, DWORD sendId, DWORD index);
Message gf_assignedObjectIdMessage(DWORD requestId, DWORD objectId);

struct DataAnswer {
    DWORD requestId = 0;
    DWORD objectId = 0;
    DWORD defineId = 0;
    DWORD entry = 1;
    DWORD outOf = 1;
    DWORD itemCount = 0;
};
// SIMOBJECT_DATA, or SIMOBJECT_DATA_BYTYPE when byType, with the data.
Message gf_dataMessage(bool byType, const DataAnswer& answer, const std::vector<std::byte>& data);

} // namespace simconnect

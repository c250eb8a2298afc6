/*
 * Builds the records a simulator sends to its client, one function for each kind. Message::make
 * zeroes a buffer of the right size and fills in the size, version and id; the functions here then
 * set the fields of their kind through as<Record>(). The type given to as() must fit the one given
 * to make(), because nothing checks it. Event kinds share lf_event, and only data answers grow
 * beyond their struct.
 */
#include "platform/simconnect/messages.h"

#include <algorithm>
#include <cstring>

namespace simconnect {

namespace {

// Copies the text, cut to leave room for the terminating zero.
template <std::size_t N>
void lf_copyText(char (&target)[N], std::string_view text) {
    // One byte is kept for the zero: a 10-byte text in an 8-byte array is cut to 7. An empty text
    // leaves just the zero.
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// A record of one of the event kinds, for the client's event id; system
// events belong to no group.
template <class Record>
Message lf_event(SIMCONNECT_RECV_ID id, DWORD eventId, DWORD data) {
    // Works for a Record that has the three event fields; fields that only a special kind has stay
    // zero until the caller sets them.
    Message message = Message::make<Record>(id);
    auto& event = message.as<Record>();
    event.uGroupID = SIMCONNECT_UNUSED;
    event.uEventID = eventId;
    event.dwData = data;
    return message;
}

} // namespace

// The four numbers are major, minor, build major and build minor, so {12, 1, 282174, 999} means
// version 12.1, build 282174.999.
Message gf_openMessage(std::string_view applicationName, const std::array<DWORD, 4>& version) {
    Message message = Message::make<SIMCONNECT_RECV_OPEN>(SIMCONNECT_RECV_ID_OPEN);
    auto& open = message.as<SIMCONNECT_RECV_OPEN>();
    lf_copyText(open.szApplicationName, applicationName);
    open.dwApplicationVersionMajor = version[0];
    open.dwApplicationVersionMinor = version[1];
    open.dwApplicationBuildMajor = version[2];
    open.dwApplicationBuildMinor = version[3];
    return message;
}

Message gf_quitMessage() {
    return Message::make<SIMCONNECT_RECV_QUIT>(SIMCONNECT_RECV_ID_QUIT);
}

Message gf_eventMessage(DWORD eventId, DWORD data) {
    return lf_event<SIMCONNECT_RECV_EVENT>(SIMCONNECT_RECV_ID_EVENT, eventId, data);
}

// The object's id travels in the event's dwData, and the object is reported as an aircraft
// whatever it is.
Message gf_objectAddRemoveMessage(DWORD eventId, DWORD objectId) {
    using Record = SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE;
    Message message = lf_event<Record>(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, eventId, objectId);
    message.as<Record>().eObjType = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    return message;
}

Message gf_fileNameMessage(DWORD eventId, std::string_view fileName) {
    using Record = SIMCONNECT_RECV_EVENT_FILENAME;
    Message message = lf_event<Record>(SIMCONNECT_RECV_ID_EVENT_FILENAME, eventId, 0);
    lf_copyText(message.as<Record>().szFileName, fileName);
    return message;
}

Message gf_frameMessage(DWORD eventId, float frameRate) {
    using Record = SIMCONNECT_RECV_EVENT_FRAME;
    Message message = lf_event<Record>(SIMCONNECT_RECV_ID_EVENT_FRAME, eventId, 0);
    message.as<Record>().fFrameRate = frameRate;
    // The simulation speed is fixed at normal; only the frame rate varies.
    message.as<Record>().fSimSpeed = 1.0f;
    return message;
}

// sendId is the packet number by which a client can tell which of its calls failed, by comparing
// it with SimConnect_GetLastSentPacketID.
Message gf_exceptionMessage(DWORD code, DWORD sendId, DWORD index) {
    Message message = Message::make<SIMCONNECT_RECV_EXCEPTION>(SIMCONNECT_RECV_ID_EXCEPTION);
    auto& exception = message.as<SIMCONNECT_RECV_EXCEPTION>();
    exception.dwException = code;
    exception.dwSendID = sendId;
    exception.dwIndex = index;
    return message;
}

Message gf_assignedObjectIdMessage(DWORD requestId, DWORD objectId) {
    Message message =
        Message::make<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
    auto& assigned = message.as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>();
    assigned.dwRequestID = requestId;
    assigned.dwObjectID = objectId;
    return message;
}

Message gf_dataMessage(bool byType, const DataAnswer& answer, const std::vector<std::byte>& data) {
    // Both kinds share one layout; the data starts where dwData is.
    SIMCONNECT_RECV_SIMOBJECT_DATA probe{};
    // Measured on a real record, because the data overlays dwData and does not follow the struct.
    // If dwData lay at byte 40, 16 bytes of data would make a record of 56 bytes; with no data the
    // size stays that of the whole struct.
    const std::size_t offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.dwData) -
                                                        reinterpret_cast<const char*>(&probe));
    Message message = byType ? Message::make<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>(
                                   SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, offset, data.size())
                             : Message::make<SIMCONNECT_RECV_SIMOBJECT_DATA>(
                                   SIMCONNECT_RECV_ID_SIMOBJECT_DATA, offset, data.size());
    auto& record = message.as<SIMCONNECT_RECV_SIMOBJECT_DATA>();
    record.dwRequestID = answer.requestId;
    record.dwObjectID = answer.objectId;
    record.dwDefineID = answer.defineId;
    record.dwFlags = 0;
    record.dwentrynumber = answer.entry;
    record.dwoutof = answer.outOf;
    record.dwDefineCount = answer.itemCount;
    // An empty vector may have a null data pointer, which memcpy must not get. Longer data runs
    // past the declared field into the room make() reserved.
    if (!data.empty())
        std::memcpy(&record.dwData, data.data(), data.size());
    return message;
}

} // namespace simconnect

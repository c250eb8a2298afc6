/*
 * Drives the simulator API from a test and keeps copies of what it delivers. SimTest::start
 * installs a simulator on a manual clock, and a TestClient opened after that talks to it.
 * SimTest::run moves the clock and dispatches in turn; each batch is also added to the client's
 * received list, so messages that arrive during a run can be examined later. The filters pick
 * messages by kind, event id or request id before a test reads them as typed records.
 */
#include "sim_client.h"

#include "sim_link/sim_definitions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace simtest {

namespace {

// Measures on a real record where the payload begins, since offsetof is not guaranteed for a
// struct that inherits its header fields.
std::size_t lf_dataOffset() {
    SIMCONNECT_RECV_SIMOBJECT_DATA probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.dwData) -
                                    reinterpret_cast<const char*>(&probe));
}

void lf_collect(SIMCONNECT_RECV* record, DWORD size, void* context) {
    auto& out = *static_cast<std::vector<Received>*>(context);
    Received message;
    message.id = record->dwID;
    message.size = size;
    // Eight-byte words keep the copy aligned for doubles. The buffer has at least 512 bytes, zero
    // beyond the record: a size of 20 gives 64 words, a size of 601 gives 76.
    message.words.assign((std::max<std::size_t>(size, 512) + 7) / 8, 0);
    std::memcpy(message.words.data(), record, size);
    out.push_back(std::move(message));
}

} // namespace

const char* Received::dataBytes() const {
    return reinterpret_cast<const char*>(words.data()) + lf_dataOffset();
}

std::size_t Received::dataSize() const {
    // The sizes are unsigned, so a record shorter than the header would wrap to a huge length
    // without this test.
    return size > lf_dataOffset() ? size - lf_dataOffset() : 0;
}

TestClient::~TestClient() {
    if (m_handle != nullptr)
        SimConnect_Close(m_handle);
}

HRESULT TestClient::open(const char* name) {
    return SimConnect_Open(&m_handle, name, nullptr, 0, nullptr, 0);
}

void TestClient::registerLikeTheLink() {
    gf_registerSimData(m_handle);
}

std::vector<Received> TestClient::dispatch() {
    std::vector<Received> now;
    SimConnect_CallDispatch(m_handle, lf_collect, &now);
    received.insert(received.end(), now.begin(), now.end());
    return now;
}

DWORD TestClient::lastPacket() const {
    DWORD id = 0;
    EXPECT_EQ(SimConnect_GetLastSentPacketID(m_handle, &id), S_OK);
    return id;
}

template <class Keep>
std::vector<Received> lf_filter(const std::vector<Received>& messages, Keep keep) {
    std::vector<Received> out;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(out), keep);
    return out;
}

std::vector<Received> gf_ofKind(const std::vector<Received>& messages, DWORD id) {
    return lf_filter(messages, [id](const Received& message) { return message.id == id; });
}

std::vector<Received> gf_events(const std::vector<Received>& messages, DWORD eventId) {
    return lf_filter(messages, [eventId](const Received& message) {
        const bool event = message.id == SIMCONNECT_RECV_ID_EVENT ||
                           message.id == SIMCONNECT_RECV_ID_EVENT_FRAME ||
                           message.id == SIMCONNECT_RECV_ID_EVENT_FILENAME ||
                           message.id == SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE;
        // The kind is tested first, because other records hold something else where an event has
        // its id.
        return event && message.as<SIMCONNECT_RECV_EVENT>().uEventID == eventId;
    });
}

std::vector<Received> gf_answers(const std::vector<Received>& messages, DWORD requestId) {
    return lf_filter(messages, [requestId](const Received& message) {
        const bool data = message.id == SIMCONNECT_RECV_ID_SIMOBJECT_DATA ||
                          message.id == SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE;
        return data && message.as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwRequestID == requestId;
    });
}

void SimTest::start(std::string_view scenarioJson) {
    test::writeFile("scenario.json", scenarioJson);
    clock = std::make_shared<simconnect::ManualSimClock>();
    sim = simconnect::gf_installSimulator(
        simconnect::gf_loadScenario(std::filesystem::absolute("scenario.json")), clock);
}

void SimTest::TearDown() {
    // The simulator goes first, and the base class's own clean-up runs only after this fixture has
    // let go of it.
    simconnect::gf_uninstallSimulator();
    sim.reset();
    test::FolderTest::TearDown();
}

void SimTest::run(TestClient& client, double seconds, double step) {
    // Rounding keeps a quotient just under a whole number from losing a step: 0.5 s at 0.01 s is
    // 50 steps even if the division gives slightly less.
    const auto steps = static_cast<long>(std::llround(seconds / step));
    for (long i = 0; i < steps; ++i) {
        clock->advanceSeconds(step);
        client.dispatch();
    }
}

} // namespace simtest

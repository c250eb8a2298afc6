// A small client of the simulator API for the tests: it registers what the
// simulator link registers, dispatches into copies of the messages, and runs
// the simulator's clock forward while dispatching, as the link's thread does.
#pragma once

#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/simulator.h"
#include "support/test_folders.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

// The link's identifiers.
enum : DWORD {
    kDefControls = 401,
    kDefAiPosition = 402,
    kDefUserState = 403,
    kDefOtherAircraft = 404,
    kDefStaticCg = 405,
    kDefTitle = 407,
    kDefModel = 408,
    kDefOnGround = 409,
};
enum : DWORD {
    kReqInRange = 101,
    kReqStaticCg = 102,
    kReqRelease = 103,
    kReqCreate = 104,
    kReqRemove = 105,
    kReqTitle = 106,
    kReqModel = 107,
    kReqOnGround = 108,
    kReqUserState = 109,
    kReqFlightPlan = 110,
};
enum : DWORD {
    kEvSim = 201,
    kEvObjectAdded = 202,
    kEvObjectRemoved = 203,
    kEvFrame = 204,
    kEvFlightLoaded = 205,
    kEvBeacon = 206,
    kEvNav = 207,
    kEvTaxi = 208,
    kEvStrobes = 209,
    kEvLanding = 210,
    kEvCabin = 211,
    kEvLogo = 212,
    kEvAllLightsToggle = 213,
    kEvFreezeLatLon = 214,
    kEvFreezeAltitude = 215,
    kEvFreezeAttitude = 216,
    kEvFlaps = 217,
    kEvSpoilers = 218,
    kEvGear = 219,
    kEvEngineStart = 220,
    kEvEngineShutdown = 221,
    kEvThrottle = 222,
    kGroup = 301,
};

struct UserState {
    double latitude, longitude, pitch, bank, heading, altitude, aboveGround, groundSpeed;
    std::int64_t zuluTime, zuluDay, zuluYear, lights;
};
struct AiPosition {
    double latitude, longitude, pitch, bank, heading, altitude, verticalSpeed, airspeed;
};
struct OtherAircraft {
    double aboveGround, groundAltitude;
    std::int64_t onGround;
    char atcId[32];
};

// One message as the dispatch handed it over, copied.
struct Received {
    DWORD id = 0;
    DWORD size = 0;
    std::vector<std::uint64_t> words;

    template <class Record>
    Record as() const {
        Record record;
        std::memcpy(static_cast<void*>(&record), words.data(), std::min<std::size_t>(sizeof(Record), size));
        return record;
    }
    // The data of a SIMOBJECT_DATA or BYTYPE record, read as T.
    template <class T>
    T data() const {
        T value{};
        std::memcpy(&value, dataBytes(), std::min<std::size_t>(sizeof(T), dataSize()));
        return value;
    }
    const char* dataBytes() const;
    std::size_t dataSize() const;
};

class TestClient {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    HRESULT open(const char* name = "ORVL");
    HANDLE handle() const { return m_handle; }
    // The data definitions, events and group the link registers, in its order.
    void registerLikeTheLink();
    // One dispatch; the messages it delivered (also appended to received).
    std::vector<Received> dispatch();
    DWORD lastPacket() const;

    std::vector<Received> received;

private:
    HANDLE m_handle = nullptr;
};

// Messages of a kind (and, for events, of a client event id).
std::vector<Received> gf_ofKind(const std::vector<Received>& messages, DWORD id);
std::vector<Received> gf_events(const std::vector<Received>& messages, DWORD eventId);
std::vector<Received> gf_answers(const std::vector<Received>& messages, DWORD requestId);

// Fresh folders, a scenario written as scenario.json in the working folder, a
// clock that moves only when the test says, and the simulator installed.
class SimTest : public test::FolderTest {
protected:
    void start(std::string_view scenarioJson);
    void TearDown() override;
    // Moves the clock by seconds in steps, dispatching after each step.
    void run(TestClient& client, double seconds, double step = 0.01);

    std::shared_ptr<simconnect::ManualSimClock> clock;
    std::shared_ptr<simconnect::Simulator> sim;
};

} // namespace simtest

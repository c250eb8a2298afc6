// AI objects through the link: creation and identification, refusal,
// removal, the per-frame flush of positions and client events, the stop of
// sending, and the replies about the aircraft in range.
#include "support/link_test.h"

#include "core/message_line.h"
#include "platform/simconnect/world.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace linktest;

namespace {

// Above the static limit, so this id stands for a live aircraft. In decimal it is 4919860, the
// form in which the log shows it.
constexpr std::uint32_t kLiveHex = 0x4B1234;
// Below the static limit, so this id stands for a static aircraft.
constexpr std::uint32_t kStaticHex = 512;

// Starts each test with a connected link that already knows the user aircraft. The events of
// getting there are taken away at the end, so a test sees its own events alone.
class AiTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        start();
        connect();
        establishUser();
        takeEvents();
    }
    // Gives a copy, because the found pointer leads into the local world, which ends with this
    // function. An unknown id gives a default object, so a test that depends on the aircraft
    // should first make sure it exists.
    simconnect::SimObject object(std::uint32_t id) {
        const simconnect::World world = sim->world();
        const simconnect::SimObject* found = world.find(id);
        return found != nullptr ? *found : simconnect::SimObject{};
    }
    // The difference between two readings is the number of calls sent in between. Asking for the
    // number does not raise it, as the tests that expect equal readings rely on.
    DWORD packets() {
        DWORD id = 0;
        SimConnect_GetLastSentPacketID(g_simConnect, &id);
        return id;
    }
    // Runs to the simulator's next frame, then dispatches once more for what
    // the frame's flush caused.
    void frame() {
        const std::uint64_t frames = sim->world().frames;
        // Moves the clock in steps of one millisecond and dispatches after each, so the loop stops
        // right behind the first new frame instead of running through several.
        while (sim->world().frames == frames) {
            clock->advance(std::chrono::milliseconds(1));
            dispatch();
        }
        dispatch();
    }
};

// The title, the id the creation is queued with and the kind of event that must come back.
struct CreationCase {
    const char* title;
    std::uint32_t hexId;
    std::uint32_t kind;
};

class CreationTest : public AiTest, public ::testing::WithParamInterface<CreationCase> {};

// Live aircraft report their height above the ground, static ones none.
TEST_P(CreationTest, IdentifiedByItsAtcIdReleasedAndFrozen) {
    const CreationCase& c = GetParam();
    const SimEvent created = createAndIdentify(c.title, "SWR123", c.hexId);
    // Ids at or below the user's are not treated as new aircraft, so a created one has to lie
    // above.
    ASSERT_GT(created.objectId, g_userObjectId.load());
    EXPECT_EQ(created.kind, c.kind);
    EXPECT_EQ(created.hexId, c.hexId);
    EXPECT_EQ(created.followUpTicks, 0);
    EXPECT_EQ(created.valueA, 0.0);
    const double height = sim->world().heightAboveGround(object(created.objectId));
    ASSERT_GT(height, 0.0);
    EXPECT_EQ(created.valueB, c.kind == SIM_EVENT_LIVE_CREATED ? height : 0.0);
    // The creation was matched with its object: neither the waiting creation nor the new object id
    // may be left over, or a later reply could be matched with it.
    EXPECT_TRUE(g_pendingCreations.empty());
    EXPECT_TRUE(g_newObjectIds.empty());

    frame(); // the freezes go out with the next flush
    const auto o = object(created.objectId);
    EXPECT_FALSE(o.aiControlled);
    EXPECT_TRUE(o.frozenLatLon && o.frozenAltitude && o.frozenAttitude);
}

// The limit itself still counts as static and limit + 1 is live. The same title appears with both
// kinds, which shows that the hex id decides and not the aircraft.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CreationTest,
    ::testing::Values(CreationCase{"Airbus A320 Neo Asobo", kLiveHex, SIM_EVENT_LIVE_CREATED},
                      CreationCase{"Boeing 747-8i Asobo", g_staticHexIdLimit + 1, SIM_EVENT_LIVE_CREATED},
                      CreationCase{"Boeing 747-8i Asobo", g_staticHexIdLimit, SIM_EVENT_STATIC_CREATED},
                      CreationCase{"Boeing 747-8i Asobo", kStaticHex, SIM_EVENT_STATIC_CREATED}));

// The call itself succeeds and the refusal arrives later, naming the packet. The link finds the
// waiting creation by that packet and can so report its hex id; the object id is 0 because no
// object was made.
TEST_F(AiTest, RefusedCreationIsReportedByItsPacket) {
    gf_queueCreate(gf_creation("Not Installed Title", "EZY1", kLiveHex));
    run(0.1);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SIM_EVENT_CREATE_FAILED);
    EXPECT_EQ(events[0].hexId, kLiveHex);
    EXPECT_EQ(events[0].objectId, 0u);
    EXPECT_TRUE(g_pendingCreations.empty());
}

TEST_F(AiTest, FailedCreationCallIsLoggedAndCounted) {
    // Makes one call fail right at the sending, so unlike a refusal there is no packet to wait for
    // and nothing stays pending.
    sim->failCall({"SimConnect_AICreateNonATCAircraft", 1, 0});
    gf_queueCreate(gf_creation("Airbus A320 Neo Asobo", "EZY1", kLiveHex));
    run(0.1);
    EXPECT_TRUE(g_pendingCreations.empty());
    EXPECT_EQ(g_simRequestErrors, 1);
    EXPECT_NE(test::logText().find(
                  "! Simcon call to create ac in sim failed, hexid:4919860, liv: \"Airbus A320 Neo "
                  "Asobo\", callsign: EZY1"),
              std::string::npos);
}

TEST_F(AiTest, MissingPacketIdIsLoggedAndKeptAsZero) {
    sim->failCall({"SimConnect_GetLastSentPacketID", 1, 0});
    gf_queueCreate(gf_creation("Airbus A320 Neo Asobo", "EZY1", kLiveHex));
    // Runs one frame and no longer, so that the creation is still pending when its packet id is
    // examined.
    frame();
    ASSERT_EQ(g_pendingCreations.size(), 1u);
    // The creation did go out and stays in the list so that it can be matched by callsign; 0
    // merely marks that its packet is not known.
    EXPECT_EQ(g_pendingCreations[0].packetId, 0u);
    EXPECT_NE(test::logText().find("===> GetLastSentPacketID"), std::string::npos);
}

TEST_F(AiTest, RemovalIsConfirmedAsKindTwo) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    ASSERT_NE(id, 0u);
    gf_queueRemove(id);
    frame();
    const auto events = takeEvents();
    ASSERT_FALSE(events.empty());
    // Looks at the last event, since others may come before the confirmation.
    EXPECT_EQ(events.back().kind, SIM_EVENT_REMOVED);
    EXPECT_EQ(events.back().objectId, id);
    EXPECT_EQ(sim->world().find(id), nullptr);
}

TEST_F(AiTest, UserAircraftIsNeverRemovedMovedOrSentEvents) {
    const std::uint32_t user = g_userObjectId.load();
    // An unchanged packet number is the strongest check here: it shows that no call at all went
    // out for the user aircraft, whatever the simulator would have made of it.
    const DWORD before = packets();
    const auto userBefore = object(user);
    gf_queueRemove(user);
    gf_queueNavLight(user, 1);
    gf_queueNavLight(0, 1); // 0 names the user aircraft in the simulator's calls
    {
        // The position lists are shared with the flush, so they are touched under the lock. The
        // block ends before frame(), which needs the lock itself.
        std::lock_guard lock(g_simConnectMutex);
        AiPosition position;
        position.latitude = 10.0;
        g_sendPositions->push_back({position, user});
        // Object 0 is tried for positions as well as for lights, as it also means the user
        // aircraft.
        g_sendPositions->push_back({position, 0});
    }
    frame();
    EXPECT_EQ(packets(), before);
    EXPECT_EQ(object(user).latitude, userBefore.latitude);
    EXPECT_EQ(object(user).lights, userBefore.lights);
    EXPECT_NE(test::logText().find(fmt::format("!Simconnect call to remove AI ac with objectId {}", user)),
              std::string::npos);
}

TEST_F(AiTest, FailedRemovalIsLoggedAndCounted) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    sim->failCall({"SimConnect_AIRemoveObject", 1, 0});
    gf_queueRemove(id);
    frame();
    EXPECT_EQ(g_simRequestErrors, 1);
    EXPECT_NE(
        test::logText().find(fmt::format("!Simconnect call to remove AI ac from sim failed, id {}?", id)),
        std::string::npos);
}

// The flush tries the lock and does not wait for it. The test lets another thread hold the lock
// during one frame, checks that the aircraft has not moved and its position is still queued, then
// frees the lock and expects the next frame to send it.
TEST_F(AiTest, PositionsGoOutOnTheNextFrameUnlessTheLockIsBusy) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    AiPosition position;
    position.latitude = 47.4600;
    position.longitude = 8.5600;
    position.heading = 1.0;
    position.altitude = 1500.0;
    {
        std::lock_guard lock(g_simConnectMutex);
        g_fillPositions->push_back({position, id});
        // Positions are gathered in one list and sent from the other; until the swap the flush
        // does not see the new entry.
        std::swap(g_fillPositions, g_sendPositions);
    }
    std::mutex held;
    std::condition_variable wake;
    bool locked = false, release = false;
    // The lock has to be held by a second thread, because frame() runs the dispatch on this one.
    // The holder takes g_simConnectMutex first and reports through locked, so the frame cannot
    // start too early.
    std::thread holder([&] {
        std::unique_lock own(g_simConnectMutex);
        std::unique_lock lock(held);
        locked = true;
        wake.notify_all();
        // Waiting gives up held but keeps g_simConnectMutex, which is what blocks the flush. The
        // predicate makes a wake-up without release harmless.
        wake.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(held);
        wake.wait(lock, [&] { return locked; });
    }
    frame();
    EXPECT_NE(object(id).latitude, 47.4600) << "a busy lock costs one frame";
    {
        std::lock_guard lock(held);
        release = true;
    }
    wake.notify_all();
    holder.join();
    // The skipped flush must not drop the entry. Reading without the lock is fine here, as the
    // holder has been joined.
    EXPECT_EQ(g_sendPositions->size(), 1u);
    frame();
    EXPECT_DOUBLE_EQ(object(id).latitude, 47.4600);
    EXPECT_DOUBLE_EQ(object(id).heading, 1.0);
    EXPECT_TRUE(g_sendPositions->empty());
}

TEST_F(AiTest, LightsGoOutInOrder) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    // Creation leaves freeze events for the next flush; sent later, they would be counted among
    // the seven lights.
    frame(); // the freezes
    const std::uint64_t before = object(id).eventCount;
    // The arguments follow the order of the names below, so 1, 1, 0, 0, 1, 0, 1 turns on nav,
    // beacon, strobe and cabin. The lights that are off are sent too, which makes seven events.
    gf_queueLights(id, 1, 1, 0, 0, 1, 0, 1);
    frame();
    const auto o = object(id);
    EXPECT_EQ(o.eventCount - before, 7u);
    std::vector<std::string> names;
    // Starts seven from the end to pass over the freezes that came before the lights.
    for (auto it = o.events.end() - 7; it != o.events.end(); ++it)
        names.push_back(it->name);
    EXPECT_EQ(names, (std::vector<std::string>{"NAV_LIGHTS_SET", "BEACON_LIGHTS_SET", "LANDING_LIGHTS_SET",
                                               "TAXI_LIGHTS_SET", "STROBES_SET", "LOGO_LIGHTS_SET",
                                               "CABIN_LIGHTS_SET"}));
    EXPECT_EQ(o.lights, simconnect::kLightNav | simconnect::kLightBeacon | simconnect::kLightStrobe |
                            simconnect::kLightCabin);
}

// A direct send reaches the object without waiting for a frame; a failed one
// answers false and is not counted; the user aircraft never gets one.
TEST_F(AiTest, DirectClientEventGoesOutAtOnce) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    frame(); // the freezes
    const std::uint64_t before = object(id).eventCount;
    // No frame() follows, so the event can have reached the object only through the direct call.
    EXPECT_TRUE(gf_sendClientEvent(id, CLIENT_EVENT_ALL_LIGHTS_TOGGLE, 0));
    const auto o = object(id);
    ASSERT_EQ(o.eventCount - before, 1u);
    EXPECT_EQ(o.events.back().name, "ALL_LIGHTS_TOGGLE");
    {
        std::lock_guard lock(g_simConnectMutex);
        // An event that had also been queued would go out a second time with the next flush.
        EXPECT_TRUE(g_clientEvents.empty());
    }

    sim->failCall({"SimConnect_TransmitClientEvent", 1, 0});
    const auto errors = g_simRequestErrors;
    EXPECT_FALSE(gf_sendClientEvent(id, CLIENT_EVENT_ALL_LIGHTS_TOGGLE, 0));
    EXPECT_EQ(g_simRequestErrors, errors);

    const DWORD sent = packets();
    // For the user aircraft the answer is true although nothing is sent; the unchanged packet
    // number below shows it. A true answer is therefore no proof of sending.
    EXPECT_TRUE(gf_sendClientEvent(g_userObjectId.load(), CLIENT_EVENT_ALL_LIGHTS_TOGGLE, 0));
    EXPECT_EQ(packets(), sent);
}

// FLAPS_SET: release, event, release again; when the event fails only the
// first release went out, and the failure is shown, not counted.
TEST_F(AiTest, FlapsGoOutBetweenTwoReleases) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    frame();
    DWORD before = packets();
    {
        std::lock_guard lock(g_simConnectMutex);
        // Queued by hand under the lock, since the flush empties this list.
        g_clientEvents.push_back({id, CLIENT_EVENT_FLAPS_SET, 8192});
    }
    frame();
    // One packet each for the release, the event and the second release.
    EXPECT_EQ(packets() - before, 3u);
    EXPECT_EQ(object(id).controls["FLAPS_SET"], 8192.0);

    sim->failCall({"SimConnect_TransmitClientEvent", 1, 0});
    before = packets();
    {
        std::lock_guard lock(g_simConnectMutex);
        g_clientEvents.push_back({id, CLIENT_EVENT_FLAPS_SET, 0});
    }
    frame();
    // The first release is sent before the failing event, and the second is left out.
    EXPECT_EQ(packets() - before, 1u);
    std::lock_guard lock(g_messageLine.mutex);
    EXPECT_EQ(g_messageLine.information, "SimConnect TransmitClientEvent: 217 fails");
    EXPECT_EQ(g_simRequestErrors, 0);
}

TEST_F(AiTest, ThirdFailedRequestStopsSendingAndAsksForARestart) {
    // Four failures are prepared: one for each of the two position requests and two for
    // gf_requestUserAircraft, which asks for the title and the model.
    sim->failCall({"SimConnect_RequestDataOnSimObject", 4, 0});
    gf_requestUserPosition();
    gf_requestUserPosition();
    // After two failures sending still goes on; the third one crosses the threshold.
    EXPECT_EQ(g_simStopSending.load(), 0);
    EXPECT_TRUE(exitRequests().empty());
    gf_requestUserAircraft(); // the third and the fourth failure
    EXPECT_EQ(g_simStopSending.load(), 1);
    const auto exits = exitRequests(1);
    // The fourth failure is logged like the others but must not ask for a second restart.
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].reason, ExitReason::restart);
    EXPECT_EQ(exits[0].delay, 10u);
    const std::string log = test::logText();
    EXPECT_NE(log.find("===> SimConnect request user ac position fails"), std::string::npos);
    EXPECT_NE(log.find("===> SimConnect request user ac title fails"), std::string::npos);
    EXPECT_NE(log.find("===> SimConnect reques user ac model fails"), std::string::npos);
    EXPECT_NE(log.find("SimConnect request error 3, see Log.txt"), std::string::npos);
    EXPECT_NE(log.find("SimConnect request error 4, see Log.txt"), std::string::npos);

    // Sending stopped: the flush empties the queues without sending.
    const DWORD before = packets();
    gf_queueCreate(gf_creation("Airbus A320 Neo Asobo", "EZY1", kLiveHex));
    // The object need not exist, as the queues are to be emptied without a call.
    gf_queueRemove(4000);
    gf_queueNavLight(4000, 1);
    frame();
    EXPECT_EQ(packets(), before);
    std::lock_guard lock(g_simConnectMutex);
    EXPECT_TRUE(g_createQueue.empty());
    EXPECT_TRUE(g_removeQueue.empty());
    EXPECT_TRUE(g_clientEvents.empty());
}

TEST_F(AiTest, StaticCentreOfGravityIsPosted) {
    const std::uint32_t id = createAircraft("SWR123", kLiveHex);
    gf_requestStaticCg(id);
    dispatch();
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SIM_EVENT_STATIC_CG);
    EXPECT_EQ(events[0].objectId, id);
    EXPECT_EQ(events[0].valueA, 8.0);
    EXPECT_EQ(events[0].valueB, 0.0);
}

TEST_F(AiTest, OtherAircraftOnTheGroundAreReported) {
    gf_requestAircraftInRange();
    dispatch();
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u); // the simulator's own aircraft, not the user's
    EXPECT_EQ(events[0].kind, SIM_EVENT_GROUND_DATA);
    EXPECT_GT(events[0].objectId, g_userObjectId.load());
    EXPECT_EQ(events[0].hexId, 1u);
    // For ground data the hexId field carries the on-ground flag, 1 or 0, and not an aircraft's
    // id. valueA is the altitude of the ground and valueB the height above it.
    EXPECT_EQ(events[0].valueA, 1416.0);
}

// Laid out as the reply's data: the struct is handed over as raw bytes, so the order and size of
// its members must match what the link reads.
struct OtherAircraft {
    double aboveGround, groundAltitude;
    std::int64_t onGround;
    char atcId[32];
};

// Builds a reply as it would arrive from the simulator. The defaults describe an airborne aircraft
// answering the in-range request; tests change the parts they are about.
std::vector<std::uint64_t> lf_inRange(std::uint32_t objectId, double aboveGround, const char* atcId,
                                      std::int64_t onGround = 0, DWORD requestId = REQ_AIRCRAFT_IN_RANGE) {
    OtherAircraft data{aboveGround, 400.0, onGround, {}};
    // Copies at most 31 characters into the zeroed array, so the id keeps its terminator.
    std::strncpy(data.atcId, atcId, sizeof(data.atcId) - 1);
    return gf_dataReply(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, requestId, objectId, &data, sizeof(data));
}

// One height, ATC id and ground flag, and whether an event is expected for them.
struct GroundCase {
    double aboveGround;
    const char* atcId;
    std::int64_t onGround;
    bool reported;
};

// Builds on LinkTest, not AiTest: the records are made by hand, so no simulated aircraft is
// needed.
class GroundDataTest : public LinkTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(GroundDataTest, ReportedNearTheGroundWithAnAtcId) {
    const GroundCase& c = GetParam();
    auto reply = lf_inRange(5000, c.aboveGround, c.atcId, c.onGround);
    gf_dispatchRecord(reply);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_EQ(events[0].kind, SIM_EVENT_GROUND_DATA);
        EXPECT_EQ(events[0].objectId, 5000u);
        // The flag is cut to 32 bits before the test, so 1 << 32 becomes 0 and counts as not on
        // the ground, though the aircraft is still reported.
        EXPECT_EQ(events[0].hexId, static_cast<std::uint32_t>(c.onGround) != 0 ? 1u : 0u);
        EXPECT_EQ(events[0].valueA, 400.0);
        EXPECT_EQ(events[0].valueB, c.aboveGround);
    }
}

// 2500 is the last height that is reported. An empty ATC id or one ending in an asterisk keeps an
// aircraft out even at height 0.
INSTANTIATE_TEST_SUITE_P(Heights, GroundDataTest,
                         ::testing::Values(GroundCase{2500.0, "DLH4", 0, true},
                                           GroundCase{2500.1, "DLH4", 0, false},
                                           GroundCase{0.0, "DLH4", 1, true},
                                           // only the low 32 bits count: not on the ground
                                           GroundCase{0.0, "DLH4", std::int64_t{1} << 32, true},
                                           GroundCase{0.0, "", 1, false},
                                           GroundCase{0.0, "DLH4*", 1, false}));

TEST_F(LinkTest, RepliesOfOtherRequestsOrAboutTheUserAreIgnored) {
    // Apart from its request id this reply would be reported, and the next one apart from its
    // object id, so each is ignored for one reason alone.
    auto other = lf_inRange(5000, 0.0, "DLH4", 1, REQ_STATIC_CG);
    gf_dispatchRecord(other);
    auto user = lf_inRange(g_userObjectId.load(), 0.0, "HBXYZ", 1);
    gf_dispatchRecord(user);
    EXPECT_TRUE(takeEvents().empty());
}

// Callsigns need not be unique. The first reply takes the first DLH4 entry and removes it, so 5001
// gets 0x100001 and 5002 gets 0x100002; DLH5 keeps waiting.
TEST_F(LinkTest, PendingCreationsWithOneCallsignAreMatchedInListOrder) {
    g_pendingCreations = {PendingCreation{1, 0x100001, "DLH4"}, PendingCreation{2, 0x100002, "DLH4"},
                          PendingCreation{3, 0x100003, "DLH5"}};
    g_newObjectIds = {5001, 5002};
    auto first = lf_inRange(5001, 10.0, "DLH4");
    gf_dispatchRecord(first);
    auto second = lf_inRange(5002, 10.0, "DLH4");
    gf_dispatchRecord(second);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].hexId, 0x100001u);
    EXPECT_EQ(events[1].hexId, 0x100002u);
    ASSERT_EQ(g_pendingCreations.size(), 1u);
    EXPECT_EQ(g_pendingCreations[0].callsign, "DLH5");
    EXPECT_TRUE(g_newObjectIds.empty());
}

// A new object whose callsign fits no waiting creation leaves the list of new ids, with a log line
// and no event. An empty callsign is treated the same way.
TEST_F(LinkTest, NewObjectsNotCreatedByTheLinkAreLoggedAndDropped) {
    g_pendingCreations = {PendingCreation{1, 0x100001, "DLH4"}};
    g_newObjectIds = {5001, 5002};
    auto stranger = lf_inRange(5001, 10.0, "N123AB");
    gf_dispatchRecord(stranger);
    auto empty = lf_inRange(5002, 10.0, "");
    gf_dispatchRecord(empty);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(g_newObjectIds.empty());
    // The creation of DLH4 must go on waiting, because its own object may still appear.
    EXPECT_EQ(g_pendingCreations.size(), 1u);
    const std::string log = test::logText();
    EXPECT_NE(log.find("===> just created, but not by ORVL, oid: 5001, callsign \"N123AB\" unknown"),
              std::string::npos);
    EXPECT_NE(log.find("===> just created, but not by ORVL, oid: 5002, callsign \"\" unknown"),
              std::string::npos);
}

// An object can vanish before its callsign is known. Its id has to go then, or it would wait for a
// reply that no longer comes.
TEST_F(LinkTest, ObjectRemovedBeforeItWasNamedLeavesTheNewList) {
    g_newObjectIds = {5001};
    auto words =
        gf_record(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, sizeof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE));
    // Refers into the record's own buffer, so the fields set below are what gets dispatched.
    auto& event = gf_as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(words);
    event.uEventID = SYSTEM_EVENT_OBJECT_REMOVED;
    event.dwData = 5001;
    event.eObjType = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    gf_dispatchRecord(words);
    EXPECT_TRUE(g_newObjectIds.empty());
}

TEST_F(LinkTest, ObjectsAddedAtOrBelowTheUserAreNotNew) {
    auto words =
        gf_record(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, sizeof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE));
    auto& event = gf_as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(words);
    event.uEventID = SYSTEM_EVENT_OBJECT_ADDED;
    event.eObjType = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    // The boundary case: an id equal to the user's at the start is not new. The same record is
    // then sent again with 5001, which lies above and is listed.
    event.dwData = g_startUserObjectId;
    gf_dispatchRecord(words);
    event.dwData = 5001;
    gf_dispatchRecord(words);
    EXPECT_EQ(g_newObjectIds, std::vector<std::uint32_t>{5001});
}

} // namespace

// The JSON snapshot of the world, written at the scenario's interval, when a
// client closes its connection and when the program's process ends.
#include "support/sim_client.h"

#include "platform/simconnect/snapshot.h"
#include "platform/win32/environment.h"
#include "support/process_limits.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace simtest;
using nlohmann::json;

namespace {

class SnapshotTest : public SimTest {};

TEST_F(SnapshotTest, IsWrittenAtTheIntervalWithUserAndAiObjects) {
    // The quit at 2.5 s falls between two intervals, so the picture it leaves can be told from
    // theirs by its time.
    start(R"({ "titles": ["Airbus A320 Neo Asobo"], "ground_elevation_ft": 100,
               "user": { "lat": 47.0, "lon": 8.0, "heading_deg": 45, "title": "User Plane" },
               "snapshot": { "path": "out/world.json", "interval_s": 1 },
               "script": [ { "at": 2.5, "quit": true } ] })");
    std::filesystem::create_directories("out");
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    client.registerLikeTheLink();
    run(client, 0.5);
    EXPECT_FALSE(std::filesystem::exists("out/world.json"));

    SIMCONNECT_DATA_INITPOSITION position{};
    position.Latitude = 47.001;
    position.Longitude = 8.001;
    position.Altitude = 2100.0;
    position.Heading = 270.0;
    SimConnect_AICreateNonATCAircraft(client.handle(), "Airbus A320 Neo Asobo", "DLH4TR", position,
                                      kReqCreate);
    // The clock need not move for this: the dispatch delivers the added event, and its id ties the
    // gear command and the snapshot's entry to this object.
    const auto added = gf_events(client.dispatch(), kEvObjectAdded);
    ASSERT_EQ(added.size(), 1u);
    const DWORD id = added[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData;
    SimConnect_TransmitClientEvent(client.handle(), id, kEvGear, 1, kGroup, 0);
    // This brings the clock to one full interval, 1.0 s. The gear event was sent before that, so
    // the first picture must already hold it.
    run(client, 0.5);

    const json first = json::parse(test::readFile("out/world.json"));
    EXPECT_DOUBLE_EQ(first["time_s"].get<double>(), 1.0);
    EXPECT_EQ(first["user"]["title"], "User Plane");
    EXPECT_NEAR(first["user"]["heading_deg"].get<double>(), 45.0, 1e-9);
    EXPECT_EQ(first["user"]["on_ground"], true);
    ASSERT_EQ(first["objects"].size(), 1u);
    const json& object = first["objects"][0];
    EXPECT_EQ(object["id"], id);
    EXPECT_EQ(object["atc_id"], "DLH4TR");
    // The scenario puts the ground at 100 ft, so an altitude of 2100 ft gives a height of 2100 -
    // 100 = 2000 ft.
    EXPECT_DOUBLE_EQ(object["alt_ft"].get<double>(), 2100.0);
    EXPECT_DOUBLE_EQ(object["height_above_ground_ft"].get<double>(), 2000.0);
    EXPECT_NEAR(object["heading_deg"].get<double>(), 270.0, 1e-9);
    EXPECT_EQ(object["ai_controlled"], true);
    ASSERT_EQ(object["events"].size(), 1u);
    EXPECT_EQ(object["events"][0]["name"], "GEAR_SET");
    EXPECT_EQ(object["events"][0]["data"], 1);
    EXPECT_EQ(first["quit"], false);

    run(client, 1.0);
    EXPECT_DOUBLE_EQ(json::parse(test::readFile("out/world.json"))["time_s"].get<double>(), 2.0);
    // The quit at 2.5 s leaves a last picture that says so.
    run(client, 1.0);
    // The clock stands at 3.0 s by now, where another interval would have ended. The time in the
    // file is still 2.5, so nothing was written after the quit.
    const json last = json::parse(test::readFile("out/world.json"));
    EXPECT_EQ(last["quit"], true);
    EXPECT_DOUBLE_EQ(last["time_s"].get<double>(), 2.5);
}

// A client that ends right after its last commands: the file shows the
// world it left, however little time passed since the last interval. What
// the client took out itself and what the close took out are told apart.
TEST_F(SnapshotTest, IsWrittenWhenAClientClosesItsConnection) {
    // With 1000 s between intervals and only 0.1 s run, the file cannot come from the interval.
    start(R"({ "titles": ["T"], "snapshot": { "path": "world.json", "interval_s": 1000 } })");
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    client.registerLikeTheLink();
    SIMCONNECT_DATA_INITPOSITION position{};
    for (const char* tail : {"REMOVED1", "LEFT1", "LEFT2"})
        SimConnect_AICreateNonATCAircraft(client.handle(), "T", tail, position, kReqCreate);
    // The three creations share one request id, so the added events are what gives each object's
    // own id.
    const auto added = gf_events(client.dispatch(), kEvObjectAdded);
    ASSERT_EQ(added.size(), 3u);
    SimConnect_AIRemoveObject(client.handle(), added[0].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData,
                              kReqRemove);
    run(client, 0.1);
    EXPECT_FALSE(std::filesystem::exists("world.json"));
    ASSERT_EQ(SimConnect_Close(client.handle()), S_OK);
    // There is no dispatch in between, so the close itself must have written the file. Three
    // objects were created and the client removed one, which leaves 2 for the close.
    const json world = json::parse(test::readFile("world.json"));
    EXPECT_TRUE(world["objects"].empty());
    EXPECT_EQ(world["removed_with_connection"], 2);
}

// The program's process ends without closing its connection: the last
// picture is written all the same, and shows what the program left there.
TEST_F(SnapshotTest, IsWrittenWhenTheProcessEnds) {
    ORVL_SKIP_ON_WINDOWS("a death test's child starts afresh there, in test folders of its own, so the parent cannot read the file it left");
    // This test does not call start(): the child opens the simulator through the scenario variable
    // instead, and finds this file in the working folder it inherits.
    test::writeFile("scenario.json",
                    R"({ "titles": ["T"], "snapshot": { "path": "world.json", "interval_s": 1000 } })");
    // std::exit runs exit handlers and static destructors but does not unwind the block, and
    // nothing in it closes the handle, so the picture has to be written during that exit. Code 3
    // sets a failed open apart from a finished run. The variable is set in the child only.
    EXPECT_EXIT(
        {
            simconnect::gf_uninstallSimulator();
            win32::setEnvironment("ORVL_SIM_SCENARIO", "scenario.json");
            HANDLE handle = nullptr;
            if (SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0) != S_OK)
                std::exit(3);
            SIMCONNECT_DATA_INITPOSITION position{};
            SimConnect_AICreateNonATCAircraft(handle, "T", "LEFT", position, kReqCreate);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const json world = json::parse(test::readFile("world.json"));
    ASSERT_EQ(world["objects"].size(), 1u);
    EXPECT_EQ(world["objects"][0]["atc_id"], "LEFT");
    EXPECT_EQ(world["removed_with_connection"], 0);
}

TEST_F(SnapshotTest, TextsThatAreNotUtf8KeepTheFileValid) {
    start(R"({ "titles": ["T"] })");
    TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    SIMCONNECT_DATA_INITPOSITION position{};
    SimConnect_AICreateNonATCAircraft(client.handle(), "T", "\xC3\x28\xFF", position, kReqCreate);
    ASSERT_TRUE(sim->writeSnapshot("snap.json"));
    // The parser throws on text that is not valid UTF-8, so reading the file back is the main
    // check. The object must still be listed, but how its tail number comes out is left open.
    const json snapshot = json::parse(test::readFile("snap.json"));
    EXPECT_EQ(snapshot["objects"].size(), 1u);
}

} // namespace

/*
 * Follows a flight plan from the origin and destination of a live aircraft to a file named by its
 * object id, on to the simulator and finally to its deletion. lf_sendFlightPlan needs both codes
 * and the folder of the run, and records success in flightPlanWritten; the removed event later
 * relies on that flag to decide whether there is a file to delete. The first fixture only writes
 * files, the second connects to the embedded simulator and checks what arrives there. Both create
 * the plan folder before a test and remove it afterwards, because its path is a global.
 */
#include "core/folders.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/sim_events.h"
#include "platform/simconnect/world.h"
#include "sim_link/support/link_test.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FlightPlansTest : public test::FolderTest {
protected:
    // The base class comes first because the plan folder is created inside the data folder, which
    // has to be in place by then.
    void SetUp() override {
        test::FolderTest::SetUp();
        test::resetMotionRun();
        MSFS_2020.store(false); // written only: no simulator to hand it to
        ASSERT_TRUE(gf_createFlightPlanFolder());
    }
    void TearDown() override {
        gf_removeFlightPlanFolder();
        // The path outlives the test as a global, so it is emptied to keep the next test from
        // seeing a folder that is gone.
        g_planFolder.clear();
        test::FolderTest::TearDown();
    }
    // Adds an aircraft with the two codes a plan is made from. An empty code is allowed and stands
    // for an end that is not known.
    LiveAircraft& flight(const std::string& type, const std::string& origin, const std::string& destination) {
        LiveAircraft& aircraft =
            test::aircraftInSim(type, {test::sampleAt(47.45, 8.55, gf_tickNow() + 1000)});
        aircraft.origin = origin;
        aircraft.destination = destination;
        return aircraft;
    }
};

TEST_F(FlightPlansTest, PlanOfAnAirlinerIsWrittenUnderItsObjectId) {
    EXPECT_EQ(g_planFolder, g_dataFolder / "orig_dest");
    LiveAircraft& aircraft = flight("B738", "LSZH", "EHAM");
    lf_sendFlightPlan(aircraft);
    EXPECT_TRUE(aircraft.flightPlanWritten);
    const fs::path path = g_planFolder / (std::to_string(aircraft.objectId) + ".pln");
    const std::string text = test::readFile(path);
    // The whole file is compared, including the line ends of carriage return and line feed. The
    // B738 gets an IFR plan; the C172 in the next test gets a VFR one.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n"
                    "<FlightPlan.FlightPlan>\r\n"
                    "<FPType>IFR</FPType>\r\n"
                    "<DepartureID>LSZH</DepartureID>\r\n"
                    "<DestinationID>EHAM</DestinationID>\r\n"
                    "</FlightPlan.FlightPlan>\r\n"
                    "</SimBase.Document>\r\n");
    gf_removeFlightPlanFile(aircraft.objectId);
    EXPECT_FALSE(fs::exists(path));
}

// The codes come from the traffic service: markup and path characters in
// them stay text inside the one file named by the object id.
TEST_F(FlightPlansTest, CodesFromTheServiceCannotAddMarkupOrFiles) {
    // The origin tries to close its element and open another; the destination has steps up the
    // folder tree and three characters with a meaning in XML.
    LiveAircraft& aircraft = flight("C172", "</DepartureID><x>", "../../evil&\"'");
    lf_sendFlightPlan(aircraft);
    ASSERT_TRUE(aircraft.flightPlanWritten);
    const std::string text = test::readFile(g_planFolder / gf_planFileName(aircraft.objectId));
    EXPECT_NE(text.find("<FPType>VFR</FPType>"), std::string::npos);
    // Only the markup characters are replaced, so "<x>" becomes "&lt;x&gt;". Dots and slashes stay
    // as they are, since the codes take no part in the file name.
    EXPECT_NE(text.find("<DepartureID>&lt;/DepartureID&gt;&lt;x&gt;</DepartureID>"), std::string::npos);
    EXPECT_NE(text.find("<DestinationID>../../evil&amp;&quot;&apos;</DestinationID>"), std::string::npos);
    // Counts the regular files in all levels of the data folder; the one found is the plan itself.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(g_dataFolder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(FlightPlansTest, NoPlanWithoutBothEndsOrWithoutTheFolder) {
    LiveAircraft& noDestination = flight("B738", "LSZH", "");
    lf_sendFlightPlan(noDestination);
    EXPECT_FALSE(noDestination.flightPlanWritten);
    EXPECT_FALSE(fs::exists(g_planFolder / gf_planFileName(noDestination.objectId)));

    // Without the folder of the run the plan would land in the working
    // folder: it is reported as failed instead.
    gf_removeFlightPlanFolder();
    // With an empty folder path, joining it with the file name gives a relative path, which is the
    // place the last check of this test looks at.
    g_planFolder.clear();
    LiveAircraft& aircraft = flight("B738", "LSZH", "EHAM");
    lf_sendFlightPlan(aircraft);
    EXPECT_FALSE(aircraft.flightPlanWritten);
    EXPECT_FALSE(fs::exists(gf_planFileName(aircraft.objectId)));
}

TEST_F(FlightPlansTest, FolderIsRemovedWithItsPlans) {
    LiveAircraft& aircraft = flight("B738", "LSZH", "EHAM");
    lf_sendFlightPlan(aircraft);
    ASSERT_TRUE(aircraft.flightPlanWritten);
    EXPECT_TRUE(gf_removeFlightPlanFolder());
    EXPECT_FALSE(fs::exists(g_dataFolder / "orig_dest"));
    // Removing a folder that is already gone counts as success, so the fixture can call this again
    // at the end.
    EXPECT_TRUE(gf_removeFlightPlanFolder());
}

// What the record claims and what lies on disk are set separately, so the two can disagree.
struct DeletionCase {
    const char* name;
    bool written;     // the aircraft's plan counts as written
    const char* file; // "file", "none" or "folder" (a non-empty folder in its place)
    bool fileLeft;
    bool fails; // the file system's error reaches the caller
};

// The removed event takes the plan file with the record: only a plan that was
// written, a missing file is no fault, and any other error of the file
// system goes on to the main loop's handler.
TEST_F(FlightPlansTest, ARemovedAircraftTakesItsPlanFileWithIt) {
    // The second row has a file on disk but a record that says none was written, so the file
    // stays. The last row has a folder with something in it where the file should be, which cannot
    // be deleted like a file and raises the error.
    const DeletionCase cases[] = {
        {"written", true, "file", false, false},
        {"never written", false, "file", true, false},
        {"written, file gone meanwhile", true, "none", false, false},
        {"written, a folder in its place", true, "folder", true, true},
    };
    for (const DeletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        LiveAircraft& aircraft = flight("B738", "LSZH", "EHAM");
        const std::uint32_t objectId = aircraft.objectId;
        const fs::path path = g_planFolder / gf_planFileName(objectId);
        // With "none" neither branch runs and nothing is put on disk.
        if (std::string_view(c.file) == "file")
            lf_sendFlightPlan(aircraft);
        else if (std::string_view(c.file) == "folder")
            test::writeFile(path / "inside.txt", "x");
        // Set after the plan was sent, because sending sets the flag itself and would overwrite
        // the value of the case.
        aircraft.flightPlanWritten = c.written;
        aircraft.state = AI_REMOVING;
        // Posting only queues the event. The record and the file are dealt with in
        // gf_processSimEvents, so that is the call an error comes out of.
        gf_postSimEvent(SimEvent{objectId, 0, 0, SIM_EVENT_REMOVED, 0.0, 0.0});
        if (c.fails) {
            EXPECT_THROW(gf_processSimEvents(), fs::filesystem_error);
        } else {
            EXPECT_NO_THROW(gf_processSimEvents());
            EXPECT_EQ(gf_findLiveByObjectId(objectId), nullptr);
        }
        EXPECT_EQ(fs::exists(path), c.fileLeft);
        // Clears whatever the case left, be it a file, a folder with contents or nothing, and the
        // next line drops a record that a failed removal may have kept.
        fs::remove_all(path);
        g_liveAircraft.clear();
    }
}

// Under MSFS 2020 the written plan is handed to the simulator for the object.
class FlightPlanSendTest : public linktest::LinkTest {
protected:
    // The link has to be up before a plan can be handed over. Each fixture sets MSFS_2020 for
    // itself, so neither depends on which one ran before.
    void SetUp() override {
        LinkTest::SetUp();
        test::resetMotionRun();
        MSFS_2020.store(true);
        start();
        connect();
        establishUser();
        ASSERT_TRUE(gf_createFlightPlanFolder());
    }
    void TearDown() override {
        gf_removeFlightPlanFolder();
        g_planFolder.clear();
        LinkTest::TearDown();
    }
    // Works on its own copy of the simulator's world, which must live as long as the pointer into
    // it. The plans are returned by value for the same reason, and an unknown object gives an
    // empty list.
    std::vector<simconnect::RecordedFlightPlan> plansOf(std::uint32_t objectId) {
        const simconnect::World world = sim->world();
        const simconnect::SimObject* object = world.find(objectId);
        return object != nullptr ? object->flightPlans : std::vector<simconnect::RecordedFlightPlan>{};
    }
};

TEST_F(FlightPlanSendTest, TheSimulatorGetsThePlanOfItsObject) {
    const std::uint32_t objectId = createAircraft("SWR100", 0x4b1801);
    ASSERT_GT(objectId, 0u);
    LiveAircraft& aircraft =
        test::aircraftInSim("A320", {test::sampleAt(47.46, 8.56, gf_tickNow())}, "SWR100");
    // The object in the simulator and the record of the program were made separately. Giving the
    // record the real id joins them, so the plan goes to an object that exists.
    aircraft.objectId = objectId;
    aircraft.origin = "LSZH";
    aircraft.destination = "EGLL";
    lf_sendFlightPlan(aircraft);
    EXPECT_TRUE(aircraft.flightPlanWritten);
    dispatch();
    const auto plans = plansOf(objectId);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].departure, "LSZH");
    EXPECT_EQ(plans[0].destination, "EGLL");
    EXPECT_EQ(fs::path(plans[0].path), g_planFolder / gf_planFileName(objectId));

    // A send the simulator refuses leaves the plan unwritten and says so.
    sim->failCall({"SimConnect_AISetAircraftFlightPlan", 1, 0});
    // The first send left the flag set. It is reset so that the check after the refused send shows
    // that a failure does not set it.
    aircraft.flightPlanWritten = false;
    lf_sendFlightPlan(aircraft);
    EXPECT_FALSE(aircraft.flightPlanWritten);
    // Still the one plan of the first send; the refused one left nothing on the object.
    EXPECT_EQ(plansOf(objectId).size(), 1u);
    // Taken after the send, which writes to this line itself, and held to the end because the text
    // is read for the check and again for its failure message.
    std::lock_guard lock(g_messageLine.mutex);
    EXPECT_NE(g_messageLine.information.find(" creating a flight plan failed !"), std::string::npos)
        << g_messageLine.information;
}

} // namespace

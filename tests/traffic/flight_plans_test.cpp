#include "core/folders.h"
#include "core/settings.h"
#include "traffic/flight_plans.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FlightPlansTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        test::resetMotionRun();
        MSFS_2020.store(false); // written only: no simulator to hand it to
        ASSERT_TRUE(gf_createFlightPlanFolder());
    }
    void TearDown() override {
        gf_removeFlightPlanFolder();
        g_planFolder.clear();
        test::FolderTest::TearDown();
    }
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
    LiveAircraft& aircraft = flight("C172", "</DepartureID><x>", "../../evil&\"'");
    lf_sendFlightPlan(aircraft);
    ASSERT_TRUE(aircraft.flightPlanWritten);
    const std::string text = test::readFile(g_planFolder / gf_planFileName(aircraft.objectId));
    EXPECT_NE(text.find("<FPType>VFR</FPType>"), std::string::npos);
    EXPECT_NE(text.find("<DepartureID>&lt;/DepartureID&gt;&lt;x&gt;</DepartureID>"), std::string::npos);
    EXPECT_NE(text.find("<DestinationID>../../evil&amp;&quot;&apos;</DestinationID>"), std::string::npos);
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
    EXPECT_TRUE(gf_removeFlightPlanFolder());
}

} // namespace

/*
 * Calls the throttle, flaps and gear setters on one aircraft and reads back the events recorded
 * for its object id. Throttle and flaps keep the last step in the record, so what a call sends
 * depends on the calls before it. That is why the order of calls matters here, and why the events
 * are cleared before the part being checked.
 */
#include "sim_link/sim_ids.h"
#include "traffic/motion/vertical_profile.h"
#include "traffic/support/motion_test_support.h"
#include "traffic/support/traffic_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using test::kLat;
using test::kLon;

class ControlEventsTest : public test::FolderTest {
protected:
    void SetUp() override { test::resetMotionRun(); }
    LiveAircraft& onGround(const std::string& type) {
        return test::aircraftInSim(type, {test::sampleAt(kLat, kLon, gf_tickNow() + 1000)});
    }
};

// Throttle and flaps go out only when the step changes; gear goes out every
// time; rotorcraft never get flaps or gear.
TEST_F(ControlEventsTest, StepsAreSentOnlyWhenTheyChange) {
    // The values expected for each event, in the order they are sent; an empty list means that the
    // event never goes out.
    struct Case {
        const char* type;
        std::vector<std::uint32_t> throttle;
        std::vector<std::uint32_t> flaps;
        std::vector<std::uint32_t> gear;
    };
    // For the B738, throttle step 3 sends 11468 once although it is set twice, step 5 sends
    // nothing and step 0 sends 0. Flaps step 2 sends 10240 once, and both gear calls send 1.
    const Case cases[] = {
        {"B738", {11468, 0}, {10240}, {1, 1}},
        {"EC35", {11468, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        test::clearEvents();
        LiveAircraft& aircraft = onGround(c.type);
        const std::uint32_t id = aircraft.objectId;
        gf_setThrottle(aircraft, 3);
        gf_setThrottle(aircraft, 3);
        gf_setThrottle(aircraft, 5); // remembered, nothing sent
        gf_setThrottle(aircraft, 0);
        gf_setFlaps(aircraft, 2);
        gf_setFlaps(aircraft, 2);
        gf_setGear(aircraft, 1);
        gf_setGear(aircraft, 1);
        EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_THROTTLE_SET), c.throttle);
        EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_FLAPS_SET), c.flaps);
        EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_GEAR_SET), c.gear);
    }
}

TEST_F(ControlEventsTest, StepsOutsideTheirRangeThrowAndSendNothing) {
    LiveAircraft& aircraft = onGround("B738");
    test::clearEvents();
    // 6 is one past the highest throttle step used above, and the flaps calls try both ends of
    // their range. The range is checked before anything is sent, as the empty event lists below
    // show.
    EXPECT_THROW(gf_setThrottle(aircraft, 6), std::out_of_range);
    EXPECT_THROW(gf_setFlaps(aircraft, 5), std::out_of_range);
    EXPECT_THROW(gf_setFlaps(aircraft, -1), std::out_of_range);
    EXPECT_TRUE(test::eventsOf(aircraft.objectId, CLIENT_EVENT_THROTTLE_SET).empty());
    EXPECT_TRUE(test::eventsOf(aircraft.objectId, CLIENT_EVENT_FLAPS_SET).empty());
}

TEST_F(ControlEventsTest, ShutDownAtACargoStandStopsTheEnginesAndLeavesTheCabinDark) {
    LiveAircraft& aircraft = onGround("B738");
    // Leaves both steps away from 0. A step that does not change is not sent, so an aircraft
    // already at 0 would give no events to check at shutdown.
    gf_setThrottle(aircraft, 2);
    gf_setFlaps(aircraft, 1);
    aircraft.standCargo = 1;
    // Drops the events of the two calls above, so the lists below hold just those of the shutdown.
    test::clearEvents();
    gf_shutDownAtStand(aircraft);
    const std::uint32_t id = aircraft.objectId;
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_THROTTLE_SET), std::vector<std::uint32_t>{0});
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_FLAPS_SET), std::vector<std::uint32_t>{0});
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN).size(), 1u);
    // The cabin goes dark because of the cargo flag set above, while the navigation lights are
    // switched on.
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_CABIN_LIGHTS_SET), std::vector<std::uint32_t>{0});
    EXPECT_EQ(test::eventsOf(id, CLIENT_EVENT_NAV_LIGHTS_SET), std::vector<std::uint32_t>{1});
}

} // namespace

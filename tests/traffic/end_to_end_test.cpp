// The whole road of one live aircraft: the traffic service's answer, the
// Traffic Reader, the intake, the traffic tick, the simulator link and the
// embedded simulator, which ends up with the AI object.
#include "core/data_base.h"
#include "core/settings.h"
#include "sim_link/support/link_test.h"
#include "support/service_server.h"
#include "traffic/auto_range.h"
#include "traffic/intake/intake.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"
#include "traffic/traffic_tick.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"
#include "traffic_client/traffic_reader.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using nlohmann::json;

constexpr const char* kTitle = "Airbus A320 Neo Asobo";
constexpr std::uint32_t kHexId = 0x4b1801;

class TrafficEndToEndTest : public linktest::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        test::useTrafficDataBase();
        gf_resetTraffic();
        gf_reserveTrafficContainers();
        test::roomyTransferLimits();
        g_serviceKey = test::g_testServiceKey;
    }
    void TearDown() override {
        gf_stopTrafficReader();
        gf_resetRtClients();
        gf_resetTraffic();
        gf_clearDataBase();
        test::defaultTransferLimits();
        LinkTest::TearDown();
    }
    // One 10 ms wake of the main loop with the simulator's clock moving on.
    void wake() {
        clock->advanceSeconds(0.01);
        dispatch();
        gf_trafficTick();
    }

    test::ServiceServer server{test::climbingOutOfZurichScenario()};
};

TEST_F(TrafficEndToEndTest, ReportedAircraftBecomesAnAiObject) {
    start();
    connect();
    establishUser();
    g_rangeNm.store(30.0);
    g_rangeMetres.store(30 * 1852 + 10000);
    const UserState user = gf_requestUserPosition();
    g_userState.store(user);
    g_rtTrafficClient.setReference(user.latitude, user.longitude);
    gf_updateTrafficBoxAroundUser();
    gf_authenticateRt();
    ASSERT_FALSE(g_rtTrafficClient.guid.empty());
    // The livery this hex id was seen with before.
    g_liveTitleCache[kHexId] = kTitle;

    gf_startTrafficReader();
    ASSERT_TRUE(linktest::gf_waitFor([] { return g_rtTrafficClient.bufferedStartDone.load(); },
                                     std::chrono::seconds(10)));
    {
        std::lock_guard lock(g_trafficMutex);
        gf_matchBufferedSlices();
    }
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].samples.size(), 5u);
    gf_setMainLoopActive(true);

    const auto inSimulator = [] {
        const LiveAircraft* aircraft = gf_findLiveByHexId(kHexId);
        return aircraft && aircraft->state == AI_IN_SIM;
    };
    for (int tick = 0; tick < 2000 && !inSimulator(); ++tick)
        wake();
    ASSERT_TRUE(inSimulator()) << test::logText();

    const LiveAircraft& aircraft = *gf_findLiveByHexId(kHexId);
    EXPECT_EQ(aircraft.callsign, "SWR100");
    EXPECT_EQ(aircraft.phase, PHASE_AIRBORNE);
    const auto objects = sim->world().objects;
    const auto object = objects.find(aircraft.objectId);
    ASSERT_NE(object, objects.end());
    EXPECT_EQ(object->second.title, kTitle);
    EXPECT_EQ(object->second.atcId, "SWR100");
    // The positions the tick hands over reach the object, which follows the
    // moving aircraft a tick or two behind (a few metres).
    const double before = sim->world().objects.at(aircraft.objectId).latitude;
    for (int tick = 0; tick < 20; ++tick)
        wake();
    const double after = sim->world().objects.at(aircraft.objectId).latitude;
    EXPECT_NE(after, before);
    EXPECT_NEAR(after, aircraft.position.latitude, 1e-4);
    EXPECT_EQ(exitRequests().size(), 0u);
}

} // namespace

#include "core/data_base.h"
#include "core/exit_request.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "sim_link/user_aircraft.h"
#include "support/headless_window.h"
#include "support/service_fixture.h"
#include "traffic/auto_range.h"
#include "traffic/intake/intake.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/traffic_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

using nlohmann::json;

// Two flights in the air near Schiphol, reported from a minute ago on.
json lf_scenario() {
    json scenario = test::serviceScenario();
    scenario["clock"] = {{"start", static_cast<double>(std::time(nullptr))}, {"rate", 1}};
    scenario["staleSeconds"] = 600;
    const auto flight = [](const char* hex, const char* callsign, double lat) {
        return json{{"hex", hex},
                    {"type", "B738"},
                    {"registration", std::string("PH-") + callsign},
                    {"callsign", callsign},
                    {"origin", "EHAM"},
                    {"destination", "LEBL"},
                    {"category", "A3"},
                    {"source", "adsb_icao"},
                    {"points",
                     {{{"t", -60}, {"lat", lat}, {"lon", 4.60}, {"alt", 3000}, {"gs", 200}, {"track", 90}},
                      {{"t", 600}, {"lat", lat}, {"lon", 4.90}, {"alt", 6000}, {"gs", 200}, {"track", 90}}}}};
    };
    scenario["flights"] = {flight("4840d6", "KLM11", 52.35), flight("4840d7", "KLM22", 52.25)};
    return scenario;
}

class TrafficReaderTest : public test::ServiceTest {
protected:
    explicit TrafficReaderTest(const json& scenario = lf_scenario()) : ServiceTest(scenario) {}
    void SetUp() override {
        ServiceTest::SetUp();
        // A restart the reader asks for is only recorded, never carried out.
        g_exitSequence = [](std::uint32_t) {};
        g_aircraftTypes.insert("B738");
        g_largeTypes.insert("B738");
        gf_resetTraffic();
        gf_reserveTrafficContainers();
        g_rangeNm.store(30.0);
        UserState user;
        user.latitude = 52.3;
        user.longitude = 4.75;
        g_userState.store(user);
        g_rtTrafficClient.setReference(52.3, 4.75);
        gf_updateTrafficBoxAroundUser();
    }
    void TearDown() override {
        gf_stopTrafficReader();
        gf_resetTraffic();
        gf_clearDataBase();
        ServiceTest::TearDown();
    }
    static std::vector<std::map<std::string, std::string>> trafficForms(test::ServiceServer& server) {
        return server.traffic().forms("/v4/traffic");
    }
};

TEST_F(TrafficReaderTest, BufferedStartFillsTheLiveAircraftThenPollsGoToTheMainLoop) {
    logIn();
    gf_startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_rtTrafficClient.bufferedStartDone.load(); }));
    // Five slices, 6 s apart, the oldest due at once, all handed over; the
    // traffic manager matches them before its main loop runs.
    {
        std::lock_guard lock(g_trafficMutex);
        gf_matchBufferedSlices();
    }
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        ASSERT_EQ(aircraft.samples.size(), 5u) << aircraft.callsign;
        EXPECT_NEAR(aircraft.samples.front().dueTick, 0, 10);
        EXPECT_NEAR(aircraft.samples.back().dueTick, 2400, 10);
    }
    const auto first = trafficForms(server).at(0);
    EXPECT_EQ(first.at("querytype"), "locationtraffic");
    EXPECT_EQ(first.at("buffercount"), "5");
    EXPECT_EQ(first.at("buffertime"), "6");
    EXPECT_EQ(first.at("top"), "52.80");
    EXPECT_TRUE(g_rtTrafficClient.collectingIds.load());

    gf_setMainLoopActive(true);
    ASSERT_TRUE(waitFor([] {
        std::lock_guard lock(g_liveItemsMutex);
        return g_pendingLiveItems.size() == 2;
    }));
    {
        std::lock_guard lock(g_liveItemsMutex);
        EXPECT_NEAR(g_pendingLiveItems[0].dueTick, 3000, 10);
    }
    EXPECT_EQ(g_rtTrafficClient.liveCount.load(), 2);
    EXPECT_EQ(trafficForms(server).at(1).count("buffercount"), 0u);
    EXPECT_EQ(g_statusWindow.trafficLamp.load(), g_lampOk);

    gf_handOverBufferedIds(g_bufferedCallsigns, g_bufferedHexIds);
    EXPECT_FALSE(g_rtTrafficClient.collectingIds.load());
    EXPECT_EQ(g_bufferedCallsigns, (std::set<std::string>{"KLM11", "KLM22"}));
    EXPECT_EQ(g_bufferedHexIds.size(), 2u);

    gf_stopTrafficReader();
    EXPECT_EQ(g_statusWindow.trafficLamp.load(), g_lampStopped);
    EXPECT_EQ(g_readerError.load(), 0);
    EXPECT_EQ(test::logText().find("===>"), std::string::npos) << test::logText();
}

// The service lost in the middle of a session: polls that cannot reach it
// show at once in the status window, and the next answer takes it back.
TEST_F(TrafficReaderTest, PollsThatReachNoServiceShowInTheWindowUntilItAnswersAgain) {
    logIn();
    gf_startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_rtTrafficClient.bufferedStartDone.load(); }));
    EXPECT_EQ(g_statusWindow.trafficUnanswered.load(), 0);
    // The service closes every connection before it answers ("Empty reply
    // from server"). The address stays as it is: the reader reads it from the
    // environment for each request, and changing the environment beside a
    // running thread is a race.
    server.faults().add(emu::dropFault("/v4/traffic"));
    EXPECT_TRUE(waitFor([] { return g_statusWindow.trafficUnanswered.load() == 1; }));
    EXPECT_NE(test::logText().find("curl traffic code_t: "), std::string::npos);
    server.faults().clear();
    EXPECT_TRUE(waitFor([] { return g_statusWindow.trafficUnanswered.load() == 0; }));
    gf_stopTrafficReader();
    EXPECT_EQ(g_readerError.load(), 0);
}

// A stop while the service hangs: the poll in flight is abandoned, not
// waited out (the service would answer after 20 s, within the frame's 60 s),
// so a close never waits for a silent service.
TEST_F(TrafficReaderTest, AStopAbandonsAPollTheServiceDoesNotAnswer) {
    logIn();
    g_rtTransferLimits.totalSeconds = 60;
    gf_startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_rtTrafficClient.bufferedStartDone.load(); }));
    emu::Fault hang = emu::hangFault("/v4/traffic", 20000);
    hang.times = 1;
    server.faults().add(hang);
    // The rule is used up once the poll that hangs has reached the service.
    ASSERT_TRUE(waitFor([&] { return server.faults().rules().at(0).times == 0; }));
    gf_stopTrafficReader();
    EXPECT_NE(test::logText().find("curl traffic code_t: abandoned, the reader stops"), std::string::npos)
        << test::logText();
    EXPECT_EQ(g_statusWindow.trafficUnanswered.load(), 0);
    server.emulator().stop();
}

TEST_F(TrafficReaderTest, Status406IsLoggedAndPollingGoesOn) {
    logIn();
    server.faults().add(emu::answerStatusFault("/v4/traffic", 406));
    gf_startTrafficReader();
    ASSERT_TRUE(waitFor([&] { return trafficForms(server).size() >= 3; }));
    EXPECT_TRUE(g_rtTrafficClient.bufferedStartDone.load());
    const std::string log = test::logText();
    EXPECT_NE(log.find("===>  buffer traffic msg"), std::string::npos) << log;
    EXPECT_NE(log.find("===> buffer failed 406"), std::string::npos) << log;
    EXPECT_NE(log.find("===> curl traffic msg"), std::string::npos) << log;
    EXPECT_EQ(g_readerError.load(), 0);
}

struct TrafficEndCase {
    int status;
    bool restart;
    const char* logged;
};

void PrintTo(const TrafficEndCase& c, std::ostream* out) {
    *out << c.status;
}

class TrafficReaderEndTest : public TrafficReaderTest,
                             public ::testing::WithParamInterface<TrafficEndCase> {};

TEST_P(TrafficReaderEndTest, EndsTheReaderAndTheWeatherReader) {
    logIn();
    gf_startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_rtTrafficClient.bufferedStartDone.load(); }));
    server.faults().add(emu::answerStatusFault("/v4/traffic", GetParam().status));
    g_trafficReaderThread.join();
    EXPECT_TRUE(g_rtWeatherClient.stop.load());
    EXPECT_EQ(g_statusWindow.trafficLamp.load(), g_lampStopped);
    EXPECT_EQ(g_exitReason.load() == ExitReason::restart, GetParam().restart);
    EXPECT_EQ(g_readerError.load() != 0, !GetParam().restart);
    EXPECT_NE(test::logText().find(GetParam().logged), std::string::npos) << test::logText();
    EXPECT_NE(messageLineTexts().find("The Traffic Reader has stopped with an error"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TrafficReaderEndTest,
    ::testing::Values(TrafficEndCase{401, true, "===> re-authentication to RT API is needed"},
                      TrafficEndCase{403, false, "===> Traffic RT API: No data for this license type"},
                      TrafficEndCase{400, false, "===> Traffic RT API: parameter fault"},
                      TrafficEndCase{500, false, "===> Traffic RT API error: 500"}));

// The service asks for a minute between two polls.
class SlowTrafficReaderTest : public TrafficReaderTest {
protected:
    SlowTrafficReaderTest() : TrafficReaderTest(slowScenario()) {}
    static json slowScenario() {
        json scenario = lf_scenario();
        scenario["rrl"] = 60000;
        return scenario;
    }
};

TEST_F(SlowTrafficReaderTest, StopDuringThePauseEndsQuietly) {
    logIn();
    gf_startTrafficReader();
    // The service's minute is taken from the first answer: no request is in
    // flight from then on (one in flight would be abandoned, and logged).
    ASSERT_TRUE(waitFor([] { return g_rtTrafficClient.rrl.load() == 60000; }));
    gf_stopTrafficReader();
    EXPECT_EQ(g_readerError.load(), 0);
    EXPECT_EQ(g_exitReason.load(), ExitReason::notYetSet);
    EXPECT_TRUE(g_rtTrafficClient.bufferedStartDone.load());
    EXPECT_EQ(test::logText().find("===>"), std::string::npos) << test::logText();
}

// The service never answers: a stop abandons the request in flight, so the
// end of the reader (and the exit that waits for it) does not wait for the
// request's time-out.
TEST_F(TrafficReaderTest, AStopAbandonsARequestTheServiceHangsOn) {
    server.faults().add(emu::hangFault("/v4/traffic"));
    g_rtTransferLimits.totalSeconds = 60;
    logIn();
    g_statusWindow.trafficLamp.store(0);
    gf_startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_statusWindow.trafficLamp.load() == g_lampOk; }));
    std::atomic<bool> stopped{false};
    std::jthread stopper([&stopped] {
        gf_stopTrafficReader();
        stopped.store(true);
    });
    EXPECT_TRUE(waitFor([&stopped] { return stopped.load(); }));
    EXPECT_EQ(g_readerError.load(), 0);
    EXPECT_NE(test::logText().find("buffer traffic code_t: abandoned, the reader stops"), std::string::npos)
        << test::logText();
}

TEST_F(TrafficReaderTest, WithoutLoginTheReaderEndsWithCodeZero) {
    gf_startTrafficReader();
    g_trafficReaderThread.join();
    EXPECT_EQ(g_readerError.load(), 1);
    EXPECT_NE(test::logText().find("===> Traffic RT API error: 0"), std::string::npos);
}

TEST_F(TrafficReaderTest, NullSliceHandsOnAnEmptyBatch) {
    const json answer = json::parse(R"({"status":200,"data":{"buffer_2":null,"buffer_1":{}}})");
    g_rtTrafficClient.timeStamp.store(5.0);
    std::uint32_t index = 2;
    lf_processTrafficBuffer(answer, index, g_rtTrafficClient, "buffer_2");
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(g_rtTrafficClient.timeStamp.load(), 0.0);
    lf_processTrafficBuffer(answer, index, g_rtTrafficClient, "buffer_0");
    EXPECT_EQ(index, 4u);
    const json broken = json::parse(R"({"status":200,"data":{"buffer_4":[1,2]}})");
    EXPECT_THROW(lf_processTrafficBuffer(broken, index, g_rtTrafficClient, "buffer_4"), json::exception);
}

class TrafficBoxTest : public test::FolderTest {
protected:
    void SetUp() override {
        g_rtTrafficClient.resetOwnFields();
        g_rangeNm.store(60.0);
    }
    static void userAt(double lat, double lon) {
        UserState user;
        user.latitude = lat;
        user.longitude = lon;
        g_userState.store(user);
    }
    static QueryBox box() {
        std::lock_guard lock(g_rtTrafficClient.mutex);
        return g_rtTrafficClient.liveBox;
    }
};

TEST_F(TrafficBoxTest, BoxFollowsThePositionAndTheRange) {
    userAt(0.0004, 0.02); // no position yet
    gf_updateTrafficBoxAroundUser();
    EXPECT_EQ(box().top, QueryBox{}.top);

    userAt(0.0, 10.0);
    gf_updateTrafficBoxAroundUser();
    EXPECT_NEAR(box().top, 0.99928, 1e-5);
    EXPECT_NEAR(box().bottom, -0.99928, 1e-5);
    EXPECT_NEAR(box().left, 9.0, 1e-6);
    EXPECT_NEAR(box().right, 11.0, 1e-6);

    userAt(0.0001, 10.0001); // a small move keeps the box
    gf_updateTrafficBoxAroundUser();
    EXPECT_NEAR(box().top, 0.99928, 1e-5);
    g_rangeNm.store(30.0); // a new range alone recomputes it
    gf_updateTrafficBoxAroundUser();
    EXPECT_NEAR(box().top, 0.0001 + 0.49964, 1e-5);
}

TEST_F(TrafficBoxTest, LampsRepaintOnlyOnAChange) {
    ASSERT_TRUE(test::openHeadlessWindow());
    g_rtConnected.store(true);
    g_rtTrafficClient.lampOn.store(false);
    g_rtWeatherClient.lampOn.store(false);
    g_rtWeatherClient.weatherFresh.store(false);
    g_rtTrafficClient.liveCount.store(3);
    ui::headless::takeInvalidated();
    gf_updateRtLights();
    EXPECT_EQ(g_statusWindow.trafficLamp.load(), g_lampOk);
    EXPECT_FALSE(ui::headless::takeInvalidated().empty());
    gf_updateRtLights();
    EXPECT_TRUE(ui::headless::takeInvalidated().empty());
    g_rtTrafficClient.liveCount.store(0);
    gf_updateRtLights();
    EXPECT_EQ(g_statusWindow.trafficLamp.load(), g_lampIdle);
    g_rtConnected.store(false);
    ui::destroyMainWindow();
}

} // namespace

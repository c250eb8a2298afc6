/*
 * Checks fault texts and the fault plan by themselves first, then a running emulator over HTTP on
 * the loopback address. A fault text is parsed into a rule, the rule goes into the emulator's
 * plan, and a request that matches it gets the fault instead of the plain answer. Rules get there
 * either directly through faults() or by a POST to the control routes, and both ways reach the
 * same plan. The fixture starts the emulator with one served file, which the HTTP tests then fetch
 * whole, refused, cut short or not at all.
 */
#include "service_emulator/control_routes.h"
#include "service_emulator/download_routes.h"
#include "service_emulator/emulator.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <thread>
#include <httplib.h>

namespace fs = std::filesystem;

namespace {

// One text with the expected verdict. The effects are compared as the fault writes them back,
// which leaves out times and may change the order: hang=1500,method=POST comes back as
// method=POST,hang=1500.
struct FaultTextCase {
    const char* text;
    bool valid;
    const char* effects; // the effects read back, when valid
};

// GoogleTest finds this through the argument's namespace and uses it to show a failing case by its
// text rather than as raw bytes.
void PrintTo(const FaultTextCase& c, std::ostream* out) {
    *out << c.text;
}

class FaultTextTest : public ::testing::TestWithParam<FaultTextCase> {};

TEST_P(FaultTextTest, ParsesOrRefuses) {
    std::string error;
    // A refusal gives an empty optional and puts the reason into error, so both are checked.
    const auto fault = emu::parseFault(GetParam().text, error);
    ASSERT_EQ(fault.has_value(), GetParam().valid) << error;
    if (fault)
        EXPECT_EQ(fault->effects(), GetParam().effects);
    else
        EXPECT_FALSE(error.empty());
}

// The path may itself hold a colon: in /a:b:truncate=10 the effect begins after the second one.
// Zero is accepted for stall but not for times. The refused texts lack a path or an effect, have a
// value that is no number or is out of range, or name an unknown effect.
INSTANTIATE_TEST_SUITE_P(
    Texts, FaultTextTest,
    ::testing::Values(FaultTextCase{"/downloads/dbase.zip:status=404", true, "status=404"},
                      FaultTextCase{"*:delay=250,times=2", true, "delay=250"},
                      FaultTextCase{"/v4/auth:hang", true, "hang"},
                      FaultTextCase{"/v4/auth:hang=1500,method=POST", true, "method=POST,hang=1500"},
                      FaultTextCase{"/a:b:truncate=10", true, "truncate=10"},
                      FaultTextCase{"/downloads/*:stall=0", true, "stall=0"}, FaultTextCase{"/a", false, ""},
                      FaultTextCase{"/a:", false, ""}, FaultTextCase{":status=404", false, ""},
                      FaultTextCase{"/a:status=99", false, ""}, FaultTextCase{"/a:status=abc", false, ""},
                      FaultTextCase{"/a:delay=-5", false, ""}, FaultTextCase{"/a:times=0", false, ""},
                      FaultTextCase{"/a:explode", false, ""}));

// The order of adding decides. Both rules match dbase.zip, so the first request takes the 500 and
// uses up its single time, and the second falls through to the delay. The star also covers deeper
// paths such as x/y.xml.
TEST(FaultPlanTest, FirstMatchingRuleWinsAndCountsDown) {
    emu::FaultPlan plan;
    auto once = emu::statusFault("/downloads/dbase.zip", 500);
    once.times = 1;
    plan.add(once);
    plan.add(emu::delayFault("/downloads/*", 10));
    EXPECT_EQ(plan.take("GET", "/downloads/dbase.zip")->status, 500);
    EXPECT_EQ(plan.take("GET", "/downloads/dbase.zip")->delayMs, 10);
    EXPECT_EQ(plan.take("GET", "/downloads/x/y.xml")->delayMs, 10);
    EXPECT_FALSE(plan.take("GET", "/v4/auth").has_value());
}

class EmulatorTest : public test::FolderTest {
protected:
    // The file lies in served, one level below the test's root, which leaves room for a file
    // outside the served folder.
    void SetUp() override {
        test::writeFile(folders.root() / "served" / "release" / "version.json", "10.8.0\n");
        emulator.add(std::make_unique<emu::DownloadRoutes>(folders.root() / "served"));
        emulator.add(std::make_unique<emu::ControlRoutes>(emulator));
        emulator.start();
    }
    // A new client for each call, with the port asked from the emulator, so no test depends on a
    // fixed port number.
    httplib::Client client() const { return httplib::Client("127.0.0.1", emulator.port()); }

    emu::Emulator emulator;
};

TEST_F(EmulatorTest, ServesTheFolderAndNothingOutsideIt) {
    test::writeFile(folders.root() / "secret.txt", "secret");
    auto http = client();
    auto ok = http.Get("/downloads/release/version.json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "10.8.0\n");
    EXPECT_EQ(http.Get("/downloads/release/missing.json")->status, 404);
    EXPECT_EQ(http.Get("/downloads/release")->status, 404);
    // %2e%2e stands for two dots, so this path leads out of the served folder to a file that does
    // exist. It gets 403, while a missing file, a folder and an unknown route get 404.
    EXPECT_EQ(http.Get("/downloads/%2e%2e/secret.txt")->status, 403);
    EXPECT_EQ(http.Get("/elsewhere")->status, 404);
    EXPECT_EQ(emulator.requests().count("/downloads/release/version.json"), 1u);
}

TEST_F(EmulatorTest, ControlRoutesAddFaultsAndListRequests) {
    auto http = client();
    EXPECT_EQ(
        http.Post("/_emulator/faults", "/downloads/release/version.json:status=503,times=1", "text/plain")
            ->status,
        200);
    // A text without a colon cannot be split into path and effect, and is refused without adding a
    // rule.
    EXPECT_EQ(http.Post("/_emulator/faults", "nonsense", "text/plain")->status, 400);
    EXPECT_EQ(http.Get("/downloads/release/version.json")->status, 503);
    EXPECT_EQ(http.Get("/downloads/release/version.json")->status, 200);
    const auto listing = http.Get("/_emulator/requests");
    // The listing shows the status that was really sent, with the fault that caused it in
    // brackets.
    EXPECT_NE(listing->body.find("GET /downloads/release/version.json 503 "), std::string::npos);
    EXPECT_NE(listing->body.find("[status=503]"), std::string::npos);
    EXPECT_EQ(http.Delete("/_emulator/faults")->status, 200);
    EXPECT_TRUE(emulator.faults().rules().empty());
}

TEST_F(EmulatorTest, TruncatedBodyClosesEarly) {
    emulator.faults().add(emu::truncateFault("/downloads/release/version.json", 3));
    auto result = client().Get("/downloads/release/version.json");
    // Three of seven bytes arrive. The client may report an error or hand over the short body, and
    // either is right as long as the whole text does not come through.
    EXPECT_FALSE(result && result->body == "10.8.0\n");
}

// A request hanging without limit must not keep stop() waiting: the test
// would time out if it did.
TEST_F(EmulatorTest, StopEndsHangingRequests) {
    emulator.faults().add(emu::hangFault("*"));
    std::thread caller([port = emulator.port()] {
        httplib::Client http("127.0.0.1", port);
        // The client would wait a minute by itself, so a quick end can only come from stop().
        http.set_read_timeout(60);
        http.Get("/downloads/release/version.json");
    });
    // Give the request time to arrive and start hanging.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Must come before join(), which would otherwise wait for the client's own timeout.
    emulator.stop();
    caller.join();
    SUCCEED();
}

} // namespace

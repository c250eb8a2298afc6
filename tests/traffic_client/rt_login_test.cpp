/*
 * Checks login and logout at the RT service: what each answer status leads to, which state a
 * success or failure leaves behind, and what is shown or logged. gf_authenticateRt sends
 * g_serviceKey, puts the session id into the weather client and copies it to the traffic client;
 * gf_deauthenticateRt ends that session. Most tests use the emulator with a changed scenario or an
 * injected fault. Answers that the emulator cannot give come from a small fixed-answer server, and
 * the readers of single members are called directly.
 */
#include "core/exceptions.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/status_values.h"
#include "support/service_fixture.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"
#include "platform/win32/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <httplib.h>
#include <memory>

namespace {

using test::ServiceTest;

std::string lf_serviceText() {
    return gf_statusText(&StatusWindowState::serviceText);
}

TEST_F(ServiceTest, LoginProfessionalShowsDaysLeftAndCopiesTheId) {
    gf_authenticateRt();
    EXPECT_FALSE(g_rtWeatherClient.guid.empty());
    EXPECT_EQ(g_rtTrafficClient.guid, g_rtWeatherClient.guid);
    EXPECT_TRUE(server.traffic().hasSession(g_rtWeatherClient.guid));
    EXPECT_TRUE(g_rtConnected);
    EXPECT_TRUE(g_rtProfessional);
    EXPECT_EQ(g_statusWindow.rtConnected.load(), 1);
    EXPECT_EQ(g_statusWindow.serviceNotYet.load(), 0);
    EXPECT_EQ(lf_serviceText(), "RT professional license, 30 days left");
    // Taken over as the service sent them; 100 ms is accepted, while the 50 ms in the last test is
    // not.
    EXPECT_EQ(g_rtWeatherClient.rrl.load(), 100);
    EXPECT_EQ(g_rtWeatherClient.wrrl.load(), 100);
    EXPECT_NE(test::logText().find("Authenticated at RT server \"test emulator\""), std::string::npos);
    // The software field names the program and its version.
    const auto forms = server.traffic().forms("/v4/auth");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].at("software"), "ORVL_10.7.1");
}

TEST_F(ServiceTest, LoginStandardKey) {
    g_serviceKey = test::g_testStandardKey;
    gf_authenticateRt();
    EXPECT_FALSE(g_rtProfessional);
    EXPECT_EQ(lf_serviceText(), "RT standard license, 30 days left");
    EXPECT_EQ(messageLineTexts(), "\n");
}

struct DaysCase {
    double daysLeft;
    const char* text;
    bool warning;
};

void PrintTo(const DaysCase& c, std::ostream* out) {
    *out << c.daysLeft;
}

class LoginDaysTest : public ServiceTest, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(LoginDaysTest, StatusTextAndWarning) {
    auto scenario = test::serviceScenario();
    // The outermost braces make an array and the next pair its single key object; with one pair
    // less the list of keys would itself be an object.
    scenario["keys"] = {{{"license", "DAYS"}, {"type", 1}, {"daysLeft", GetParam().daysLeft}}};
    server.traffic().setScenario(emu::Scenario::fromJson(scenario));
    // The scenario's key list was replaced as a whole, so the login must use the one key that is
    // in it now.
    g_serviceKey = "DAYS";
    gf_authenticateRt();
    EXPECT_EQ(lf_serviceText(), GetParam().text);
    const bool warned =
        test::logText().find("Warning: Your RT license will expire soon") != std::string::npos;
    EXPECT_EQ(warned, GetParam().warning);
}

// The limit for the warning lies between 2 and 3 days, and 0 days left still logs in with a
// warning. The singular is used for 1 alone.
INSTANTIATE_TEST_SUITE_P(Days, LoginDaysTest,
                         ::testing::Values(DaysCase{1, "RT standard license, 1 day left", true},
                                           DaysCase{2, "RT standard license, 2 days left", true},
                                           DaysCase{3, "RT standard license, 3 days left", false},
                                           DaysCase{0, "RT standard license, 0 days left", true}));

// Every status of a login answer: what the login makes of it.
struct LoginStatusCase {
    int status;
    bool loggedIn;
    const char* thrown; // the exception's text, "" when none
};

void PrintTo(const LoginStatusCase& c, std::ostream* out) {
    *out << c.status;
}

class LoginStatusTest : public ServiceTest, public ::testing::WithParamInterface<LoginStatusCase> {};

// The session id, the connected flag and the copy in the traffic client must agree after every
// outcome, so they are checked after an exception as well.
TEST_P(LoginStatusTest, SucceedsFailsOrThrows) {
    const LoginStatusCase& c = GetParam();
    server.faults().add(emu::answerStatusFault("/v4/auth", c.status));
    std::string thrown;
    try {
        gf_authenticateRt();
    } catch (const std::exception& e) {
        // Both user errors and the system error of status 500 arrive here; the texts keep them
        // apart, as the latter starts with "sys error".
        thrown = e.what();
    }
    EXPECT_EQ(thrown, c.thrown);
    EXPECT_EQ(!g_rtWeatherClient.guid.empty(), c.loggedIn);
    // Holds after a failure too, when both ids are empty.
    EXPECT_EQ(g_rtTrafficClient.guid, g_rtWeatherClient.guid);
    EXPECT_EQ(g_rtConnected.load(), c.loggedIn);
    // The message line is searched for the text without its number: substr(5) cuts the five
    // characters of "402: ".
    if (c.status == 402 || c.status == 404 || c.status == 405) {
        // The service's text is shown before the error is thrown.
        EXPECT_NE(messageLineTexts().find(std::string(c.thrown).substr(5)), std::string::npos);
    }
}

// There are four groups: 200 and 406 log in; 400, 401, 403 and 418 fail without an exception; 402,
// 404 and 405 throw a text meant for the user; 500 throws a system error.
INSTANTIATE_TEST_SUITE_P(
    Statuses, LoginStatusTest,
    ::testing::Values(LoginStatusCase{200, true, ""}, LoginStatusCase{406, true, ""},
                      LoginStatusCase{400, false, ""}, LoginStatusCase{401, false, ""},
                      LoginStatusCase{403, false, ""}, LoginStatusCase{418, false, ""},
                      LoginStatusCase{402, false, "402: Your RT license is expired"},
                      LoginStatusCase{404, false, "404: RT did not recognize your license"},
                      LoginStatusCase{
                          405, false,
                          "405: More than one RealTraffic session is not possible, do not run the "
                          "RealTraffic app"},
                      LoginStatusCase{500, false, "sys error 500: No RT database connection"}),
    [](const auto& info) { return std::to_string(info.param.status); });

// Here the emulator itself refuses the keys by its own key list, with no fault injected as in the
// status test.
TEST_F(ServiceTest, UnknownAndExpiredKeysAreRefusedByTheService) {
    g_serviceKey = "NOT-A-KEY";
    EXPECT_THROW(gf_authenticateRt(), orv::UserErrorException);
    auto scenario = test::serviceScenario();
    scenario["keys"] = {{{"license", "OLD"}, {"expiry", 1000000000}}};
    server.traffic().setScenario(emu::Scenario::fromJson(scenario));
    g_serviceKey = "OLD";
    try {
        gf_authenticateRt();
        // Without this the test would pass when nothing is thrown, since the text is checked in
        // the handler alone.
        FAIL();
    } catch (const orv::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "402: Your RT license is expired");
    }
}

// The first login must succeed and is not logged out, so its session is still open when the second
// one asks.
TEST_F(ServiceTest, SecondSessionOfASingleSessionKeyIsRefused) {
    auto scenario = test::serviceScenario();
    scenario["keys"] = {{{"license", "ONE"}, {"singleSession", true}}};
    server.traffic().setScenario(emu::Scenario::fromJson(scenario));
    g_serviceKey = "ONE";
    gf_authenticateRt();
    EXPECT_THROW(gf_authenticateRt(), orv::UserErrorException);
}

TEST_F(ServiceTest, KeyIsFormEncodedAndNeverLoggedOrShown) {
    // Each special character would change the form if sent raw: + would arrive as a space, & would
    // end the field and start one named GUID, and %41 would arrive as A. The last letter is
    // outside ASCII.
    const char* key = "K+Y&GUID=x%41 ü";
    auto scenario = test::serviceScenario();
    scenario["keys"] = {{{"license", key}, {"type", 2}, {"daysLeft", 1}}};
    server.traffic().setScenario(emu::Scenario::fromJson(scenario));
    g_serviceKey = key;
    gf_authenticateRt(); // the service only knows the key when it arrived whole
    ASSERT_FALSE(g_rtWeatherClient.guid.empty()) << test::logText();
    // A raw & in the key would have produced this extra field.
    EXPECT_EQ(server.traffic().forms("/v4/auth").at(0).count("GUID"), 0u);
    // Failures too: a refusal, a dropped connection, a malformed answer.
    server.faults().add(emu::answerStatusFault("/v4/auth", 404));
    EXPECT_THROW(gf_authenticateRt(), orv::UserErrorException);
    // Cleared before each new fault, so that every login meets just the failure it is meant to.
    server.faults().clear();
    server.faults().add(emu::dropFault("/v4/auth"));
    gf_authenticateRt();
    server.faults().clear();
    server.faults().add(emu::malformedFault("/v4/auth"));
    gf_authenticateRt();
    gf_deauthenticateRt();

    // The first two checks prove that the dropped and the malformed answer really took their
    // failure paths; otherwise the search for the key would say nothing about them.
    const std::string log = test::logText();
    EXPECT_NE(log.find("Authentication code:"), std::string::npos) << log;
    EXPECT_NE(log.find("authentication exception:"), std::string::npos) << log;
    // Looks for the whole key, its raw beginning and its encoded beginning, so a shortened or
    // already encoded copy is noticed as well.
    for (const std::string& part : {std::string(key), std::string("K+Y"), std::string("K%2BY")}) {
        EXPECT_EQ(log.find(part), std::string::npos) << part;
        EXPECT_EQ(messageLineTexts().find(part), std::string::npos) << part;
        for (const auto& record : server.requests().records())
            EXPECT_EQ(record.line().find(part), std::string::npos) << part;
    }
}

// A time-out is logged, not thrown, and leaves the client without a session id.
TEST_F(ServiceTest, HangingLoginEndsWithinItsTimeOut) {
    test::hangingServiceLimits();
    server.faults().add(emu::hangFault("/v4/auth"));
    gf_authenticateRt(); // returns: the total time-out ends the transfer
    EXPECT_TRUE(g_rtWeatherClient.guid.empty());
    EXPECT_NE(test::logText().find("Authentication code: Timeout was reached"), std::string::npos)
        << test::logText();
}

// The logout as the program closes has a short time-out of its own: a
// service that answers only after 20 s (within the frame's 60 s) finds the
// logout given up already.
TEST_F(ServiceTest, AHangingLogoutIsGivenUpAfterItsOwnTimeOut) {
    logIn();
    g_rtTransferLimits.totalSeconds = 60;
    // With the 60 s limit the answer after 20000 ms would still be in time and the logout would
    // succeed; the time-out text therefore shows that the 1 s limit was used.
    g_rtTransferLimits.logoutSeconds = 1;
    server.faults().add(emu::hangFault("/v4/deauth", 20000));
    gf_deauthenticateRt();
    EXPECT_TRUE(g_rtConnected);
    EXPECT_NE(test::logText().find("Deauthentication code: Timeout was reached"), std::string::npos)
        << test::logText();
    // The limits are global, so the default is put back from a fresh object.
    g_rtTransferLimits.logoutSeconds = RtTransferLimits().logoutSeconds.load();
    // The logout gave up after about one second, so the delayed answer can still be pending in the
    // emulator.
    server.emulator().stop();
}

TEST_F(ServiceTest, LogoutEndsTheSession) {
    logIn();
    // Copied first, because the logout empties the client's id and the server is asked about it
    // afterwards.
    const std::string guid = g_rtTrafficClient.guid;
    gf_deauthenticateRt();
    EXPECT_FALSE(g_rtConnected);
    EXPECT_EQ(g_statusWindow.rtConnected.load(), 0);
    EXPECT_TRUE(g_rtTrafficClient.guid.empty());
    EXPECT_FALSE(server.traffic().hasSession(guid));
    EXPECT_NE(test::logText().find("Logged out RT server \"test emulator\""), std::string::npos);
}

// The login state is given up only when the service confirms the logout, so that a failed one can
// be repeated with the same id.
TEST_F(ServiceTest, FailedLogoutKeepsTheLogin) {
    logIn();
    const std::string guid = g_rtTrafficClient.guid;
    server.faults().add(emu::answerStatusFault("/v4/deauth", 500));
    gf_deauthenticateRt();
    EXPECT_TRUE(g_rtConnected);
    EXPECT_EQ(g_rtTrafficClient.guid, guid);
    EXPECT_NE(test::logText().find("===> Deauthentication failed, status: 500"), std::string::npos);
    server.faults().clear();
    gf_deauthenticateRt();
    EXPECT_FALSE(g_rtConnected);
    // The session is gone: a second logout is refused as an unknown id.
    g_rtTrafficClient.guid = guid;
    // No fault is set any more, so the 401 is the emulator's own answer to an id it no longer
    // knows.
    gf_deauthenticateRt();
    EXPECT_NE(test::logText().find("Deauthentication failed, status: 401"), std::string::npos);
    // A lost answer is a transfer failure; the login stays as it was.
    logIn();
    server.faults().add(emu::dropFault("/v4/deauth"));
    gf_deauthenticateRt();
    EXPECT_TRUE(g_rtConnected);
    EXPECT_FALSE(g_rtTrafficClient.guid.empty());
    EXPECT_NE(test::logText().find("Deauthentication code:"), std::string::npos);
}

// A server that answers one path with a fixed text, for answers the
// emulator never gives (no status, no GUID).
class FixedAnswer : public emu::RouteModule {
public:
    FixedAnswer(std::string path, std::string body) : m_path(std::move(path)), m_body(std::move(body)) {}
    void install(emu::Router& router) override {
        // The handler captures this and reads m_body at each request, so the module must live as
        // long as the routes; the emulator takes ownership of it for that.
        router.exact("POST", m_path, [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_body, "application/json");
        });
    }

private:
    std::string m_path, m_body;
};

struct FixedLoginCase {
    const char* name;
    const char* answer;
    bool loggedIn;
    const char* logged;
};

// Builds on the folder fixture instead of the service fixture, because each test starts its own
// emulator with a single route and has to clean up the clients itself.
class FixedLoginTest : public test::FolderTest, public ::testing::WithParamInterface<FixedLoginCase> {
protected:
    void SetUp() override {
        gf_resetRtClients();
        // Stored after the reset, which could otherwise overwrite it.
        g_rtWeatherClient.wrrl.store(g_minimumRequestInterval);
    }
    void TearDown() override {
        gf_resetRtClients();
        g_rtProfessional.store(false);
        // The environment belongs to the process; left set, the variable would send later tests to
        // an emulator that is gone.
        win32::unsetEnvironment(g_serviceUrlVariable);
        test::FolderTest::TearDown();
    }
};

TEST_P(FixedLoginTest, ReadsTheAnswer) {
    // Opened before the login, since the test judges the answer by what the login writes to the
    // log.
    gf_openLog();
    emu::Emulator emulator;
    emulator.add(std::make_unique<FixedAnswer>("/v4/auth", GetParam().answer));
    emulator.start();
    // The login finds its server through this variable, so it is set once the emulator has started
    // and before the login begins.
    win32::setEnvironment(g_serviceUrlVariable, emulator.url("").c_str());
    g_serviceKey = "KEY";
    gf_authenticateRt();
    EXPECT_EQ(!g_rtWeatherClient.guid.empty(), GetParam().loggedIn);
    EXPECT_NE(test::logText().find(GetParam().logged), std::string::npos) << test::logText();
}

// A status that is missing, is text or sits in something other than an object reads as 100, so a
// GUID alone does not log in, and "200" as text is not converted. A missing server name shows as
// "?". The empty body already fails at parsing and is logged as an exception.
INSTANTIATE_TEST_SUITE_P(
    Answers, FixedLoginTest,
    ::testing::Values(
        FixedLoginCase{"NoGuid", R"({"status":200,"type":2})", false, "the answer holds no GUID"},
        FixedLoginCase{"NoStatus", R"({"GUID":"abc"})", false, "Authentication failed, status: 100"},
        FixedLoginCase{"TextStatus", R"({"status":"200","GUID":"abc"})", false, "status: 100"},
        FixedLoginCase{"Minimal", R"({"status":200,"GUID":"abc"})", true, "Authenticated at RT server \"?\""},
        FixedLoginCase{"NotAnObject", R"([1,2])", false, "status: 100"},
        FixedLoginCase{"Empty", "", false, "authentication exception:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, MinimalAnswerTakesDefaults) {
    // Without rrl, wrrl and type the pauses are 2000 ms and the key standard;
    // the emulator's normal answer carries them, so check through the member
    // readers what a missing member gives.
    const nlohmann::json answer = {{"status", 200}, {"rrl", 50}, {"wrrl", "fast"}};
    EXPECT_EQ(gf_intervalMember(answer, "rrl"), 2000);
    EXPECT_EQ(gf_intervalMember(answer, "wrrl"), 2000);
    EXPECT_EQ(gf_intervalMember(answer, "missing"), 2000);
    EXPECT_EQ(gf_intervalMember({{"rrl", 100}}, "rrl"), 100);
    // Too large is treated differently from too small: 3600000 is cut to the upper limit of 60000,
    // while 50 gives the default of 2000.
    EXPECT_EQ(gf_intervalMember({{"rrl", 3600000}}, "rrl"), 60000);
    EXPECT_EQ(gf_intMember(answer, "type", 1), 1);
    // 1e3 is stored as a floating-point number, and a status has to be an integer, so the value
    // 1000 is not used.
    EXPECT_EQ(gf_statusOf({{"status", 1e3}}), 100);
    // This is the largest unsigned 64-bit value; narrowed to a 32-bit int it would become -1, so
    // the range must be checked before the conversion.
    EXPECT_EQ(gf_statusOf({{"status", 18446744073709551615u}}), 100);
}

} // namespace

/*
 * Checks the request layer from its smallest helpers up to whole posts: form encoding, the capped
 * receive callback, the reading of a transfer's outcome, then requests to the emulator, and
 * finally a client's reset and pause. The tests on ServiceTest have the log open and a server
 * running, while the plain ones touch only local objects. The request tests change process-wide
 * state, namely the transfer limits and the service address, so the order of their steps matters.
 */
#include "platform/win32/environment.h"
#include "support/service_fixture.h"
#include "support/temp_folders.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_request.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using test::ServiceTest;

TEST(FormValueTest, EncodesEverythingButUnreservedCharacters) {
    EXPECT_EQ(gf_formValue("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(gf_formValue("a b&c=d+e%f"), "a%20b%26c%3Dd%2Be%25f");
    // Encoding goes byte by byte: the two UTF-8 bytes C3 BC give two escapes. Both are negative
    // where char is signed, and their sign must not reach the hex digits.
    EXPECT_EQ(gf_formValue("\xC3\xBC\n"), "%C3%BC%0A");
    EXPECT_EQ(gf_formValue(""), "");
}

TEST(AnswerSinkTest, AppendsUpToTheCapAndRefusesWithoutTarget) {
    std::string text;
    // The cap counts size times count over all calls: 1*6 leaves 2 bytes free, so 3*1 no longer
    // fits. Returning less than was offered makes libcurl abort the transfer.
    RtAnswerSink sink{&text, 8};
    char data[] = "abcdef";
    EXPECT_EQ(lf_curlWriteCallback(data, 1, 6, &sink), 6u);
    EXPECT_EQ(lf_curlWriteCallback(data, 3, 1, &sink), 0u); // 9 bytes would pass the cap
    EXPECT_TRUE(sink.tooLarge);
    // A refused chunk is dropped whole, not cut to fit.
    EXPECT_EQ(text, "abcdef");
    EXPECT_EQ(lf_curlWriteCallback(data, 1, 6, nullptr), 0u);
}

// What a reader logs of a transfer, and whether it reads the answer.
TEST_F(ServiceTest, TransferOutcomesTellWhetherToReadTheAnswer) {
    struct Case {
        RtTransfer outcome;
        const char* emptyLine;
        bool read;
        const char* logged; // nullptr: nothing
    };
    // The last two rows differ only in the empty line: with a text, an empty answer is logged and
    // not read; with "", it is accepted silently.
    const Case cases[] = {
        {RtTransfer::answered, "traffic receive: empty content", true, nullptr},
        {RtTransfer::noHandle, "traffic receive: empty content", false, "curl init error ?"},
        {RtTransfer::failed, "traffic receive: empty content", false, " curl traffic code_t: timed out"},
        {RtTransfer::empty, "traffic receive: empty content", false, "traffic receive: empty content"},
        {RtTransfer::empty, "", true, nullptr},
    };
    for (const Case& c : cases) {
        // The log keeps growing, so each case looks only at what was added after this point.
        const std::size_t before = test::logText().size();
        EXPECT_EQ(gf_transferAnswered(c.outcome, "curl traffic code_t", "timed out", c.emptyLine), c.read)
            << static_cast<int>(c.outcome);
        const std::string added = test::logText().substr(before);
        if (c.logged)
            EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        else
            EXPECT_EQ(added, "") << static_cast<int>(c.outcome);
    }
}

TEST_F(ServiceTest, RequestFrameOutcomes) {
    CurlHandle slot;
    // The old text must be replaced, not appended to, or the parse below would throw.
    std::string answer = "old";
    std::string error;
    // The 404 stands in the JSON body, so the transfer itself still counts as answered.
    EXPECT_EQ(gf_postRtRequest(slot, "/v4/auth", "license=x", answer, error), RtTransfer::answered);
    EXPECT_FALSE(slot) << "the handle is released after each request";
    EXPECT_EQ(nlohmann::json::parse(answer)["status"], 404);

    server.faults().add(emu::emptyFault("/v4/auth"));
    EXPECT_EQ(gf_postRtRequest(slot, "/v4/auth", "license=x", answer, error), RtTransfer::empty);
    server.faults().clear();

    g_rtTransferLimits.maxAnswerBytes = 20;
    EXPECT_EQ(gf_postRtRequest(slot, "/v4/auth", "license=x", answer, error), RtTransfer::failed);
    EXPECT_EQ(error, "answer larger than 20 bytes refused");
    EXPECT_TRUE(answer.empty());
    EXPECT_FALSE(slot);
    g_rtTransferLimits.maxAnswerBytes = 64u << 20;

    // Comes last, because no later post in this test could find the service.
    win32::unsetEnvironment(g_serviceUrlVariable);
    EXPECT_EQ(gf_postRtRequest(slot, "/v4/auth", "license=x", answer, error), RtTransfer::failed);
    EXPECT_EQ(error, "the environment variable ORVL_SERVICE_URL is not set");
}

TEST_F(ServiceTest, GzipAnswersAreAccepted) {
    // The request says it takes compressed answers; whatever the server
    // chooses, the answer arrives as text.
    CurlHandle slot;
    std::string answer, error;
    // An assertion, since parsing an empty answer would throw.
    ASSERT_EQ(
        gf_postRtRequest(slot, "/v4/auth", std::string("license=") + test::g_testServiceKey, answer, error),
        RtTransfer::answered);
    EXPECT_EQ(nlohmann::json::parse(answer)["status"], 200);
}

TEST(ResetTest, EmptiesKeepingKinds) {
    RtWeatherClient client;
    client.guid = "g";
    client.answer = "a";
    client.authAnswer = "b";
    client.toffset = 60;
    client.stop = true;
    client.entry = nlohmann::json::array({1, 2});
    gf_resetRtClient(client);
    EXPECT_TRUE(client.guid.empty() && client.answer.empty() && client.authAnswer.empty());
    EXPECT_EQ(client.toffset.load(), 0);
    EXPECT_FALSE(client.stop.load());
    EXPECT_TRUE(client.entry.is_array());
    EXPECT_TRUE(client.entry.empty());
    // The kind is kept for text as well: a string becomes "", not null or an array.
    client.entry = "text";
    gf_resetRtClient(client);
    EXPECT_EQ(client.entry, "");
}

TEST(PauseTest, StopWakesAPause) {
    RtTrafficClient client;
    std::thread stopper([&client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client.requestStop();
    });
    EXPECT_FALSE(client.pause(60000)); // returns long before the minute
    // The thread uses the local client, and destroying a joinable std::thread would end the
    // program.
    stopper.join();
    // The stop stays in force for pauses begun after it.
    EXPECT_FALSE(client.pause(10));
}

} // namespace

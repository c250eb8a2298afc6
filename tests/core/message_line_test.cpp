/*
 * Drives the one global message line through show, clear and tick calls, then checks the stored
 * texts, the log and the rectangles marked for repainting. Each test opens the log and a headless
 * window whose paint handler is the program's own status window painting. An error outranks
 * information: it keeps later information out, and neither the timeout nor gf_clearMessage removes
 * it. The tests move the seconds counter themselves, so no timeout is waited for in real time.
 */
#include "core/log.h"
#include "core/message_line.h"
#include "platform/ui/headless.h"
#include "shell/status_window.h"
#include "support/headless_window.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

namespace {

constexpr ui::Rect kMessageBand{0, 448, 880, 476};

class MessageLineTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        ui::WindowHandlers handlers;
        handlers.paint = [](ui::Painter& painter) { gf_paintStatusWindow(painter); };
        ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
        // The message line outlives a test; one test's error must not hide
        // the next test's texts when the program runs whole.
        gf_clearError();
        // gf_clearError above already marks the message band for repainting. Emptying the list
        // here lets a test count its own calls alone, as the one that expects exactly three
        // rectangles does.
        ui::headless::takeInvalidated();
    }
    void TearDown() override {
        ui::destroyMainWindow();
        test::FolderTest::TearDown();
    }

    // The copy is made while the mutex is held, so the caller can compare the text after the lock
    // is released.
    static std::string information() {
        std::lock_guard lock(g_messageLine.mutex);
        return g_messageLine.information;
    }
    static std::string error() {
        std::lock_guard lock(g_messageLine.mutex);
        return g_messageLine.error;
    }
    // Goes through gf_messageLineTick, not a plain store, because the tick is what clears expired
    // information. A target the counter has already reached causes no tick.
    static void tickUntil(int seconds) {
        while (g_messageLine.seconds.load() < seconds)
            gf_messageLineTick();
    }
};

// A message that sends the user to Log.txt must find there the lines it
// points at, and itself, as soon as it is shown: the file is read here
// without any flush of the test's own.
TEST_F(MessageLineTest, TheLogIsOnDiskBeforeAMessageIsShown) {
    gf_logLine("keys differ: the first in RealTraffic.lic");
    gf_showError("900: two different license keys, see the Log.txt");
    std::string text = test::readFile("Log.txt");
    EXPECT_NE(text.find("keys differ: the first in RealTraffic.lic\r\n"
                        "Error 900: two different license keys, see the Log.txt\r\n"),
              std::string::npos)
        << text;
    gf_clearError();
    gf_logLine("request failed three times");
    // With false the message itself is not logged, yet the line waiting before it must still have
    // reached the file.
    gf_showMessage("SimConnect request error 3, see Log.txt", false);
    text = test::readFile("Log.txt");
    EXPECT_NE(text.find("request failed three times\r\n"), std::string::npos) << text;
}

TEST_F(MessageLineTest, InformationWhileAnErrorIsUpIsDroppedAndNotLogged) {
    gf_showError("E1");
    gf_showMessage("later info", true);
    EXPECT_EQ(error(), "E1");
    EXPECT_EQ(information(), "");
    // Clearing the error must not bring the information back: it was dropped, not queued behind
    // the error.
    gf_clearError();
    EXPECT_EQ(information(), "");
    EXPECT_EQ(test::logText().find("later info"), std::string::npos);
}

// Values of the seconds counter, not durations: where it stands when the text is shown, when the
// text must still be there, and when it must be gone.
struct TimeoutCase {
    int shownAt, stillShownAt, clearedAt;
};

class MessageTimeoutTest : public MessageLineTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(MessageTimeoutTest, InformationTimesOutAfter25Seconds) {
    const auto& c = GetParam();
    g_messageLine.seconds.store(c.shownAt);
    gf_showMessage("info", false);
    // A shownAt of 0 means that no information is up, so a text shown while the counter is 0 is
    // stamped 1 instead.
    EXPECT_EQ(g_messageLine.shownAt.load(), std::max(c.shownAt, 1));
    tickUntil(c.stillShownAt);
    EXPECT_EQ(information(), "info");
    tickUntil(c.clearedAt);
    EXPECT_EQ(information(), "");
    EXPECT_EQ(g_messageLine.shownAt.load(), 0);
}

// Shown at 100, the text survives 124 and goes at 125. Shown at 0 it is stamped 1, so it survives
// 25 and goes at 26, one second later than the raw counter suggests.
INSTANTIATE_TEST_SUITE_P(Counters, MessageTimeoutTest,
                         ::testing::Values(TimeoutCase{0, 25, 26}, TimeoutCase{100, 124, 125}));

TEST_F(MessageLineTest, TimeOutNeverWipesAnError) {
    gf_showMessage("info", false);
    gf_showError("E2");
    tickUntil(60);
    EXPECT_EQ(error(), "E2");
}

TEST_F(MessageLineTest, ClearMessageLeavesAnErrorClearErrorRemovesIt) {
    gf_showError("E3");
    gf_clearMessage();
    EXPECT_EQ(error(), "E3");
    gf_clearError();
    EXPECT_EQ(error(), "");
    EXPECT_EQ(information(), "");
}

TEST_F(MessageLineTest, EveryErrorIsLoggedEvenWhenRepeated) {
    gf_showError("same");
    gf_showError("same");
    const std::string log = test::logText();
    const auto first = log.find("Error same\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Error same\r\n", first + 1), std::string::npos);
}

TEST_F(MessageLineTest, LoggingFollowsTheFlagAndSkipsEmptyTexts) {
    const std::string before = test::logText();
    gf_showMessage("", true);
    EXPECT_EQ(test::logText(), before);
    gf_showMessage("logged text", true);
    gf_showMessage("quiet text", false);
    const std::string log = test::logText();
    EXPECT_NE(log.find("logged text\r\n"), std::string::npos);
    EXPECT_EQ(log.find("quiet text"), std::string::npos);
}

TEST_F(MessageLineTest, EveryShowInvalidatesTheMessageBand) {
    gf_showMessage("a", false);
    gf_showError("b");
    gf_clearError();
    const auto rects = ui::headless::takeInvalidated();
    ASSERT_EQ(rects.size(), 3u);
    for (const auto& r : rects)
        EXPECT_EQ(r, kMessageBand);
}

TEST_F(MessageLineTest, DrawTextDrawsOnlyInsideAPaintAndOnlyValidText) {
    gf_drawText(3, 455, "outside a paint", 0); // no painter: nothing, no crash

    struct Recorder : ui::Painter {
        std::vector<std::string> texts;
        void fillRect(const ui::Rect&, ui::Colour) override {}
        void line(ui::Point, ui::Point, ui::Colour) override {}
        void polyline(std::span<const ui::Point>, ui::Colour) override {}
        void text(ui::Point, std::string_view utf8, ui::Colour) override { texts.emplace_back(utf8); }
    } recorder;
    g_statusWindow.painter = &recorder;
    gf_drawText(3, 455, "Zürich", 0);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte. The text must be
    // logged as a conversion exception and never reach the painter.
    gf_drawText(3, 455, "bad \xC3\x28 text", 0);
    // The recorder is a local object, so the global pointer to it must be reset before the test
    // returns.
    g_statusWindow.painter = nullptr;
    EXPECT_EQ(recorder.texts, std::vector<std::string>{"Zürich"});
    EXPECT_NE(test::logText().find("conversion exception"), std::string::npos);
}

} // namespace

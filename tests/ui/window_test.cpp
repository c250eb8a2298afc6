/*
 * Drives the ui layer on its headless backend: a main window is opened, user input is simulated
 * through ui::headless, and the handlers given at opening record in the fixture what reaches them.
 * Setters and getters take effect at once, also from another thread, whereas posted messages,
 * paints and requested closes are handed over when the test's thread runs processPending or
 * runMessageLoop. WindowTest opens a new window for each test and destroys it afterwards; the
 * WindowLayer tests need no window at all.
 */
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "support/headless_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

namespace {

using ui::headless::PaintOp;

// A headless main window whose handlers record what reaches them.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::WindowHandlers handlers;
        // The tests address the controls by these ids: 1 is the check box, 2 the button and 3 the
        // edit box.
        handlers.create = [this] {
            created = true;
            ui::createCheckBox(1, {5, 10, 17, 22});
            ui::createPushButton(2, {30, 10, 100, 30}, "Unblock");
            // The handler gets no text and reads it back from the control, so the typed text must
            // be stored before the handler runs.
            ui::createEdit(3, {120, 10, 200, 26}, [this] { entered.push_back(ui::text(3)); });
        };
        // Draws one fill and one text, which are the two operations the paint test expects to
        // find.
        handlers.paint = [this](ui::Painter& painter) {
            ++paints;
            painter.fillRect({0, 0, 100, 50}, ui::rgb(50, 205, 50));
            painter.text({3, 7}, "Version", ui::rgb(255, 255, 0));
        };
        handlers.command = [this](std::uint16_t id) { commands.push_back(id); };
        handlers.close = [this] { ++closes; };
        handlers.appMessage = [this](std::uint32_t message) { messages.push_back(message); };
        ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers), {400, 20}));
    }
    // The handlers capture this, so the window has to go before the fixture does.
    void TearDown() override { ui::destroyMainWindow(); }

    bool created = false;
    int paints = 0;
    int closes = 0;
    std::vector<std::uint16_t> commands;
    std::vector<std::uint32_t> messages;
    std::vector<std::string> entered;
};

TEST_F(WindowTest, CreateHandlerMakesTheControls) {
    EXPECT_TRUE(created);
    EXPECT_EQ(ui::activeBackend(), ui::Backend::headless);
    EXPECT_TRUE(ui::hasControl(1) && ui::hasControl(2) && ui::hasControl(3));
    EXPECT_EQ(ui::text(2), "Unblock");
    // An id is taken once.
    EXPECT_EQ(ui::createCheckBox(1, {}), nullptr);
}

TEST_F(WindowTest, ACheckBoxClickOnlyReportsTheCommand) {
    EXPECT_TRUE(ui::headless::click(1));
    EXPECT_EQ(commands, std::vector<std::uint16_t>{1});
    EXPECT_FALSE(ui::isChecked(1)); // the program sets the state
    ui::setChecked(1, true);
    EXPECT_TRUE(ui::isChecked(1));
}

TEST_F(WindowTest, DisabledControlsIgnoreTheUser) {
    ui::enable(2, false);
    ui::enable(3, false);
    EXPECT_FALSE(ui::headless::click(2));
    EXPECT_FALSE(ui::headless::typeEnter(3, "EHAM"));
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(entered.empty());
    // The same click succeeds once the button is enabled, so the refusal above came from its state
    // and not from a wrong id.
    ui::enable(2, true);
    EXPECT_TRUE(ui::headless::click(2));
}

TEST_F(WindowTest, EnterRunsTheBoxHandlerWithTheTypedText) {
    EXPECT_TRUE(ui::headless::typeEnter(3, "klm1234"));
    EXPECT_EQ(entered, std::vector<std::string>{"klm1234"});
    ui::setText(3, "KLM1234");
    EXPECT_EQ(ui::text(3), "KLM1234");
}

// Setters on an unknown id do nothing, and the getters answer false or an empty text.
TEST_F(WindowTest, MissingControlsAreNoOps) {
    ui::enable(99, true);
    ui::setChecked(99, true);
    ui::setText(99, "x");
    EXPECT_FALSE(ui::isEnabled(99));
    EXPECT_FALSE(ui::isChecked(99));
    EXPECT_EQ(ui::text(99), "");
    EXPECT_FALSE(ui::headless::click(99));
}

TEST_F(WindowTest, OtherThreadsChangeControlsWithoutWaitingForTheGuiThread) {
    // The GUI thread is busy (this test's thread does not run the loop), yet
    // the setters return and the getters see the new state at once.
    std::jthread worker([] {
        ui::enable(3, false);
        ui::setText(3, "40");
        ui::setChecked(1, true);
        ui::moveWindow({120, 30});
        ui::setTopmost(true);
        EXPECT_EQ(ui::text(3), "40");
        EXPECT_FALSE(ui::isEnabled(3));
    });
    // Joining first makes sure that all changes are done before this thread looks at them.
    worker.join();
    EXPECT_TRUE(ui::isChecked(1));
    EXPECT_EQ(ui::windowPosition(), (ui::Point{120, 30}));
    EXPECT_TRUE(ui::isTopmost());
    EXPECT_FALSE(ui::processPending());
}

TEST_F(WindowTest, PostedMessagesArriveInOrderOnTheGuiThreadAndQuitEndsTheLoop) {
    std::jthread worker([] {
        ui::postMessage(ui::WM_APP + 1);
        ui::postMessage(ui::WM_APP + 2);
        // The quit is queued behind both messages, so the loop delivers them before it returns 7.
        // It makes no difference whether the worker posts before or after the loop has started.
        ui::postQuit(7);
    });
    EXPECT_EQ(ui::runMessageLoop(), 7);
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{ui::WM_APP + 1, ui::WM_APP + 2}));
}

TEST_F(WindowTest, InvalidationsAreRecordedAndPaintedOnce) {
    ui::processPending(); // the first paint of a new window
    const int before = paints;
    std::jthread worker([] {
        ui::invalidate({0, 448, 880, 476});
        ui::invalidate({0, 28, 880, 112});
    });
    // Both areas must be recorded before the pass below; otherwise the second one could cause a
    // paint of its own.
    worker.join();
    // Taking the record empties it, as the next check shows, but the pending paint still takes
    // place.
    EXPECT_EQ(ui::headless::takeInvalidated(),
              (std::vector<ui::Rect>{{0, 448, 880, 476}, {0, 28, 880, 112}}));
    EXPECT_TRUE(ui::headless::takeInvalidated().empty());
    ui::processPending();
    EXPECT_EQ(paints, before + 1);
    const auto ops = ui::headless::lastPaint();
    ASSERT_EQ(ops.size(), 2u);
    // The point (10, 10) lies inside the filled area from (0, 0) to (100, 50).
    EXPECT_EQ(ui::headless::fillColourAt(ops, 10, 10), ui::rgb(50, 205, 50));
    EXPECT_EQ(ui::headless::textsEqual(ops, "Version").size(), 1u);
}

TEST_F(WindowTest, CloseRequestsAndSignalsReachTheCloseHandler) {
    ui::headless::pressClose();
    EXPECT_EQ(closes, 1);
    // Unlike pressClose(), which reaches the handler directly, this request is seen here after a
    // pass over the pending work.
    ui::requestClose();
    ui::processPending();
    EXPECT_EQ(closes, 2);
    ui::installSignalHandlers();
    // std::raise returns after the signal handler has run, so both signals are noted before
    // processPending() looks.
    std::raise(SIGTERM);
    std::raise(SIGINT);
    ui::processPending();
    EXPECT_EQ(closes, 3); // both signals before one pass make one request
    // The handler only counts, so the window stays: a close request by itself does not destroy it.
    EXPECT_TRUE(ui::hasMainWindow());
}

TEST(WindowLayer, WithoutAWindowEverythingIsANoOp) {
    ui::invalidate({0, 0, 1, 1});
    ui::postMessage(ui::WM_APP + 1);
    ui::setText(3, "x");
    EXPECT_FALSE(ui::hasMainWindow());
    EXPECT_TRUE(ui::headless::takeInvalidated().empty());
    EXPECT_EQ(ui::text(3), "");
}

TEST(WindowLayer, ColoursPackAsColorref) {
    // Red sits in the lowest byte: 153 is 0x99, 204 is 0xCC and 255 is 0xFF, which gives 0xFFCC99.
    EXPECT_EQ(ui::rgb(153, 204, 255), 0xFFCC99u);
    EXPECT_EQ(ui::redOf(ui::rgb(1, 2, 3)), 1);
    EXPECT_EQ(ui::greenOf(ui::rgb(1, 2, 3)), 2);
    EXPECT_EQ(ui::blueOf(ui::rgb(1, 2, 3)), 3);
}

} // namespace

#include "shell_test.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/time_utils.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "platform/win32/files.h"
#include "shell/exit_sequence.h"
#include "shell/main_window.h"
#include "shell/status_window.h"
#include "support/headless_window.h"
#include "support/message_text.h"
#include "support/process_limits.h"
#include "traffic/parking/park_airport.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace test {
namespace {

std::atomic<bool> s_exitSeen{false};
std::atomic<std::uint32_t> s_exitDelay{0};

void lf_observeExit(std::uint32_t delay) {
    s_exitDelay.store(delay);
    s_exitSeen.store(true);
}

// What only the window's own tests leave: requests raised for a main loop
// that never ran, the parking-change mark, which only the next park-airport
// load clears, and a time shift typed into the boxes, which only an exit
// takes back from the clients. Cleared before a test and after it, so that
// a whole-program test run later in the same process starts clean.
void lf_clearWindowLeftovers() {
    for (RequestFlag* flag :
         {&g_reReadRequest, &g_flushStaticRequest, &g_navLightsRequest, &g_autoRangeRequest,
          &g_timeShiftRemovalRequest, &g_trimLiveRequest, &g_destinationRequest, &g_clearMatchCache,
          &g_parkTrafficOnly, &g_clearLiveryIndexes})
        gf_takeRequest(*flag);
    g_parkingChanged.store(false);
    g_timeShiftOn.store(false);
    g_rtTrafficClient.toffset.store(0);
    g_rtWeatherClient.toffset.store(0);
}

} // namespace

void ownInstanceMutex() {
    if (!onWindows())
        return;
    static const std::string own = fmt::format("{}.test{}", g_instanceMutexName, win32::processId());
    g_instanceMutexName = own;
}

void ShellTest::SetUp() {
    ASSERT_TRUE(gf_createDataFolder());
    gf_openLog();
    // Every test starts from a traffic run just reset by a restart that
    // keeps the scan settings (so nothing is saved).
    gf_resetTrafficRun(ExitReason::restartIpp);
    lf_clearWindowLeftovers();
    s_exitSeen.store(false);
    s_exitDelay.store(0);
    g_exitSequence = lf_observeExit;
    ASSERT_TRUE(test::openHeadlessWindow(gf_mainWindowHandlers(), {400, 20}));
}

void ShellTest::TearDown() {
    // An exit the test asked for reports on a thread of its own, which a
    // busy machine may start late: waited for here, so that its report does
    // not reach a later test. A request that took the flag set the reason;
    // a flag a test raised by hand, or a sequence of its own, calls no
    // observer.
    for (int i = 0; i < 6000 && !s_exitSeen.load() && g_exitSequence == lf_observeExit &&
                    g_exitInProgress.load() != 0 && g_exitReason.load() != ExitReason::notYetSet;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ui::destroyMainWindow();
    // The test ends, as it began, with a reset run: what it put into the run
    // (a park airport marked loaded) would otherwise meet a whole-program
    // test later in the same process, whose start, like a fresh process's,
    // resets no run.
    gf_resetTrafficRun(ExitReason::restartIpp);
    lf_clearWindowLeftovers();
    FolderTest::TearDown();
}

std::optional<ExitRequest> ShellTest::exitRequest() {
    // A second's look for a request that may come from another thread; one
    // that took the exit flag has started the exit thread, which is waited
    // for as long as a busy machine may take to run it.
    for (int i = 0; i < 100 && !s_exitSeen.load() && g_exitInProgress.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 6000 && !s_exitSeen.load() && g_exitInProgress.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!s_exitSeen.load())
        return std::nullopt;
    return ExitRequest{g_exitReason.load(), s_exitDelay.load()};
}

std::string ShellTest::information() {
    return test::informationText();
}

std::string ShellTest::error() {
    return test::errorText();
}

std::optional<std::string> ShellTest::saved(const std::string& key) {
    pugi::xml_document document;
    if (!document.load_file(g_parametersPath.c_str()))
        return std::nullopt;
    const pugi::xml_node entry =
        document.select_node(fmt::format("/parameters/parameter[@name='{}']", key).c_str()).node();
    if (!entry)
        return std::nullopt;
    return std::string(entry.attribute("value").as_string());
}

void ShellTest::enter(std::uint16_t id, const std::string& text) {
    ASSERT_TRUE(ui::headless::typeEnter(id, text)) << "box " << id << " took no Enter";
}

void ShellTest::click(std::uint16_t id) {
    ASSERT_TRUE(ui::headless::click(id)) << "control " << id << " took no click";
}

} // namespace test

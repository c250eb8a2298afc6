/*
 * Checks small value types and helpers: clamped and shown settings, the task counter, version
 * parsing and order, and two numeric functions. The setting tests build their own parameter
 * objects, while the task test works on the shared g_taskLimit and g_runningTasks. That test needs
 * the running count to be zero when it starts, brings it back to zero by joining its threads, and
 * leaves the limit at 2.
 */
#include "core/numeric.h"
#include "core/parameter.h"
#include "core/tasks.h"
#include "core/version.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

TEST(Parameter, IntClampsIntoItsRange) {
    IntParameter p("MAX_LIVE", -1, -1, 300);
    EXPECT_EQ(p.get(), -1);
    // The return value is the value after clamping, not the one passed in: 301 comes back as 300
    // and -5 as -1.
    EXPECT_EQ(p.setClamped(301), 300);
    EXPECT_EQ(p.setClamped(-5), -1);
    EXPECT_EQ(p.setClamped(17), 17);
    EXPECT_EQ(p.get(), 17);
}

// NaN is neither below 0 nor above 5 by comparison, so no bound replaces it; a clamped float can
// still be NaN.
TEST(Parameter, FloatNaNPassesUnchanged) {
    FloatParameter p("MAX_FIT_FL", 1.0f, 0.0f, 5.0f);
    EXPECT_EQ(p.setClamped(9.0f), 5.0f);
    EXPECT_TRUE(std::isnan(p.setClamped(std::nanf(""))));
}

TEST(Parameter, StringAndShownSettings) {
    StringParameter s("DESTINATION", "");
    EXPECT_EQ(s.defaultValue, "");
    EXPECT_TRUE(s.empty());
    s.store("EHAM");
    EXPECT_EQ(s.get(), "EHAM");

    CheckBoxParameter box("LOG", true, 1001, 200);
    EXPECT_TRUE(box.get());
    EXPECT_EQ(box.window, nullptr);
    EXPECT_EQ(box.controlId, 1001);
    EXPECT_EQ(box.row, 200);
}

TEST(Tasks, LimitIsAtLeastOneAndWaitersWakeWhenASlotFrees) {
    // A limit of 0 would leave no slot to wait for, so it is raised to 1.
    gf_setTaskLimit(0);
    EXPECT_EQ(g_taskLimit.load(), 1);
    gf_setTaskLimit(2);
    std::atomic<int> peak{0};
    std::vector<std::thread> tasks;
    for (int i = 0; i < 16; ++i) {
        // Waiting does not take the slot; the increment below does. Only this thread starts tasks,
        // so nobody can claim the slot between the two steps.
        gf_waitForTaskSlot();
        const int running = ++g_runningTasks;
        peak = std::max(peak.load(), running);
        tasks.emplace_back([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gf_taskFinished();
        });
    }
    for (auto& t : tasks)
        t.join();
    EXPECT_LE(peak.load(), 2);
    EXPECT_EQ(g_runningTasks.load(), 0);
}

TEST(Version, ParseAndOrder) {
    EXPECT_EQ(g_programVersion, (Version{10, 7, 1}));
    EXPECT_EQ(gf_parseVersion("10.7.1"), (Version{10, 7, 1}));
    EXPECT_EQ(gf_parseVersion("10-7-1"), (Version{10, 7, 1}));
    EXPECT_EQ(gf_parseVersion(R"({"major": 10, "minor": 8, "patch": 0})"), (Version{10, 8, 0}));
    // Text that does not start with a number gives the empty version, not an error.
    EXPECT_EQ(gf_parseVersion("v10.7.1"), Version{});
    EXPECT_EQ(gf_parseVersion(""), Version{});
    // A missing member keeps the parts read before it.
    EXPECT_EQ(gf_parseVersion(R"({"major": 3, "patch": 1})"), (Version{3, 0, 0}));
    // Parts compare as numbers: 7 is below 10, although "7" sorts after "1" as text.
    EXPECT_LT(gf_parseVersion("10.7.1"), gf_parseVersion("10.10.0"));
    EXPECT_EQ(gf_formatVersion({1, 2, 3}), "1.2.3");
}

TEST(Numeric, AngleDifferenceWrapsOnce) {
    // Second minus first, brought back by one full turn: 6.2 - 0.1 = 6.1, less 2 pi gives about
    // -0.183. A half turn stays positive, as the last check shows.
    EXPECT_NEAR(gf_angleDifference(0.1, 6.2), -0.18318530717958605, 1e-12);
    EXPECT_NEAR(gf_angleDifference(6.2, 0.1), 0.18318530717958605, 1e-12);
    EXPECT_EQ(gf_angleDifference(1.0, 1.0), 0.0);
    EXPECT_NEAR(gf_angleDifference(0.0, g_pi), g_pi, 1e-15);
}

TEST(Numeric, PlusMinusPercent) {
    EXPECT_EQ(gf_plusMinusPercent(50.0, 0.0), 50.0);
    // Both signs are valid results, so the draw is repeated and each value must be one of the two
    // ends, never something between.
    for (int i = 0; i < 20; ++i) {
        const double v = gf_plusMinusPercent(100.0, 10.0);
        EXPECT_TRUE(v == 90.0 || v == 110.0) << v;
    }
}

} // namespace

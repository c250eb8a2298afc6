/*
 * Exercises the queue that hands simulator events from producer threads to one consumer. Events
 * are posted singly and taken in batches, and the tests check that none is lost, that each
 * producer's order survives and that taking or clearing leaves the queue empty.
 */
#include "core/sim_events.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SimEvents, PostedEventsAreTakenInOrderFromTwoThreads) {
    gf_reserveSimEvents(256);
    constexpr std::uint32_t perThread = 5000;
    std::vector<SimEvent> taken, all;
    {
        // Both threads are joined at the end of this block, so the checks after it run with no
        // producer left.
        std::jthread link([] {
            for (std::uint32_t i = 0; i < perThread; ++i)
                gf_postSimEvent(SimEvent{i, 0, 0, SIM_EVENT_REMOVED, 0.0, 0.0});
        });
        std::jthread reader([] {
            for (std::uint32_t i = 0; i < perThread; ++i)
                gf_postSimEvent(SimEvent{0, 10001 + i, 0, SIM_EVENT_BLOCKED, 0.0, 0.0});
        });
        // The consumer takes while the producers post.
        while (all.size() < 2 * perThread) {
            gf_takeSimEvents(taken);
            all.insert(all.end(), taken.begin(), taken.end());
        }
    }
    // Each producer's events keep their order.
    std::uint32_t nextRemoved = 0, nextBlocked = 10001;
    // The two streams may interleave in any way, so each is checked against its own running
    // number, told apart by kind.
    for (const SimEvent& event : all) {
        if (event.kind == SIM_EVENT_REMOVED)
            ASSERT_EQ(event.objectId, nextRemoved++);
        else
            ASSERT_EQ(event.hexId, nextBlocked++);
        ASSERT_EQ(event.followUpTicks, 0);
    }
    EXPECT_EQ(nextRemoved, perThread);
    gf_takeSimEvents(taken);
    EXPECT_TRUE(taken.empty());
}

TEST(SimEvents, TakeEmptiesTheQueueAndClearEmptiesIt) {
    gf_postSimEvent(SimEvent{7, 10500, 0, SIM_EVENT_LIVE_CREATED, 0.0, 12.5});
    // Starts with a stale element: a size of 1 afterwards shows that taking replaces the vector's
    // contents and does not append.
    std::vector<SimEvent> taken{SimEvent{}};
    gf_takeSimEvents(taken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].objectId, 7u);
    EXPECT_EQ(taken[0].valueB, 12.5);
    gf_postSimEvent(SimEvent{});
    gf_clearSimEvents();
    gf_takeSimEvents(taken);
    EXPECT_TRUE(taken.empty());
}

} // namespace

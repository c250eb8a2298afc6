#include "traffic/ai_aircraft.h"
#include "traffic/ring_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

static_assert(std::is_nothrow_move_constructible_v<LiveAircraft>,
              "a growing vector of live aircraft must move them, not copy them");
static_assert(std::is_nothrow_move_assignable_v<LiveAircraft>);
static_assert(std::random_access_iterator<RingQueue<int>::iterator>);
static_assert(std::random_access_iterator<RingQueue<int>::const_iterator>);

// Texts long enough to live on the heap, so that a slot constructed or
// destroyed once too often or too seldom shows under the sanitizers.
std::string ringText(int n) {
    return "a text longer than the short-string buffer #" + std::to_string(n);
}

template <typename Queue>
std::vector<std::string> ringContents(const Queue& queue) {
    return std::vector<std::string>(queue.begin(), queue.end());
}

std::vector<int> ringValues(const RingQueue<int>& queue) {
    return std::vector<int>(queue.begin(), queue.end());
}

RingQueue<int> ringOf(std::initializer_list<int> values) {
    RingQueue<int> queue;
    for (int value : values)
        queue.push_back(value);
    return queue;
}

// A queue whose front sits near the end of its block, so that the
// elements wrap around: capacity 16, front at slot 12, size n.
RingQueue<int> ringWrapped(int n) {
    RingQueue<int> queue;
    for (int i = 0; i < 12; ++i)
        queue.push_back(-1);
    for (int i = 0; i < 12; ++i)
        queue.pop_front();
    for (int i = 0; i < n; ++i)
        queue.push_back(i);
    return queue;
}

// Every operation the traffic manager uses, in a long pseudo-random run,
// against std::deque: the contents agree after each step.
TEST(RingQueueTest, AgreesWithDequeOverLongRun) {
    RingQueue<std::string> ring;
    std::deque<std::string> deque;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 20000; ++step) {
        const int value = step;
        const std::uint32_t op = next(12);
        const bool filled = !deque.empty();
        if (op <= 2) {
            ring.push_back(ringText(value));
            deque.push_back(ringText(value));
        } else if (op == 3) {
            ring.push_front(ringText(value));
            deque.push_front(ringText(value));
        } else if (op <= 5 && filled) {
            ring.pop_front();
            deque.pop_front();
        } else if (op == 6 && filled) {
            ring.pop_back();
            deque.pop_back();
        } else if (op == 7) {
            const auto at = static_cast<std::ptrdiff_t>(next(static_cast<std::uint32_t>(deque.size()) + 1));
            const auto it = ring.insert(ring.begin() + at, ringText(value));
            deque.insert(deque.begin() + at, ringText(value));
            ASSERT_EQ(it - ring.begin(), at);
        } else if (op == 8 && filled) {
            const auto size = static_cast<std::uint32_t>(deque.size());
            const auto from = static_cast<std::ptrdiff_t>(next(size));
            const auto to =
                from + static_cast<std::ptrdiff_t>(next(static_cast<std::uint32_t>(size - from)) + 1);
            const auto it = ring.erase(ring.begin() + from, ring.begin() + to);
            deque.erase(deque.begin() + from, deque.begin() + to);
            ASSERT_EQ(it - ring.begin(), from);
        } else if (op == 9 && filled) {
            const std::size_t n = next(static_cast<std::uint32_t>(deque.size()) + 3);
            ring.resize(n);
            deque.resize(n);
        } else if (op == 10 && next(50) == 0) {
            ring.assign(1, ringText(value));
            deque.assign(1, ringText(value));
        } else if (op == 11 && filled) {
            const std::size_t at = next(static_cast<std::uint32_t>(deque.size()));
            ring[at] += "!";
            deque[at] += "!";
        }
        ASSERT_EQ(ring.size(), deque.size()) << "step " << step;
        ASSERT_EQ(ringContents(ring), std::vector<std::string>(deque.begin(), deque.end()))
            << "step " << step;
        if (filled && !deque.empty()) {
            ASSERT_EQ(ring.front(), deque.front());
            ASSERT_EQ(ring.back(), deque.back());
        }
    }
}

// The block grows by doubling from 16 only when the queue holds more than
// ever before; a steady flow through it never allocates again.
TEST(RingQueueTest, GrowsOnlyPastItsLongestLength) {
    RingQueue<int> queue;
    EXPECT_EQ(queue.capacity(), 0u);
    queue.push_back(0);
    EXPECT_EQ(queue.capacity(), 16u);
    for (int i = 1; i < 17; ++i)
        queue.push_back(i);
    EXPECT_EQ(queue.capacity(), 32u);
    const int* block = &queue.front();
    for (int i = 17; i < 1000; ++i) {
        queue.pop_front();
        queue.push_back(i);
    }
    EXPECT_EQ(queue.capacity(), 32u);
    EXPECT_EQ(queue.size(), 17u);
    EXPECT_EQ(queue.front(), 1000 - 17);
    EXPECT_EQ(queue.back(), 999);
    queue.clear();
    queue.resize(3);
    queue.assign(1, 7);
    EXPECT_EQ(queue.capacity(), 32u);
    EXPECT_EQ(&queue.front(), block); // the same block, emptied from its start
}

// Elements that run past the end of the block continue at its start; every
// operation sees them in order.
TEST(RingQueueTest, WrapsRoundTheEndOfItsBlock) {
    struct Case {
        const char* name;
        void (*change)(RingQueue<int>&);
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"as filled", [](RingQueue<int>&) {}, {0, 1, 2, 3, 4, 5}},
        {"insert across the seam",
         [](RingQueue<int>& q) { q.insert(q.begin() + 4, 40); },
         {0, 1, 2, 3, 40, 4, 5}},
        {"insert near the front",
         [](RingQueue<int>& q) { q.insert(q.begin() + 1, 10); },
         {0, 10, 1, 2, 3, 4, 5}},
        {"erase across the seam",
         [](RingQueue<int>& q) { q.erase(q.begin() + 3, q.begin() + 5); },
         {0, 1, 2, 5}},
        {"erase the second", [](RingQueue<int>& q) { q.erase(q.begin() + 1); }, {0, 2, 3, 4, 5}},
        {"push front twice",
         [](RingQueue<int>& q) {
             q.push_front(-1);
             q.push_front(-2);
         },
         {-2, -1, 0, 1, 2, 3, 4, 5}},
        {"grow while wrapped",
         [](RingQueue<int>& q) {
             for (int i = 6; i < 20; ++i)
                 q.push_back(i);
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"resize to two", [](RingQueue<int>& q) { q.resize(2); }, {0, 1}},
        {"pop both ends",
         [](RingQueue<int>& q) {
             q.pop_front();
             q.pop_back();
         },
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        RingQueue<int> queue = ringWrapped(6);
        ASSERT_EQ(queue.capacity(), 16u);
        c.change(queue);
        EXPECT_EQ(ringValues(queue), c.expected) << c.name;
        std::vector<int> indexed;
        for (std::size_t i = 0; i < queue.size(); ++i)
            indexed.push_back(queue[i]);
        EXPECT_EQ(indexed, c.expected) << c.name;
    }
}

// A sample put in front of a full block (the position held over a livery
// change) moves the others into a bigger one, in order.
TEST(RingQueueTest, PushFrontIntoFullBlock) {
    RingQueue<int> queue;
    for (int i = 0; i < 16; ++i)
        queue.push_back(i);
    queue.push_front(-1);
    EXPECT_EQ(queue.capacity(), 32u);
    ASSERT_EQ(queue.size(), 17u);
    EXPECT_EQ(queue.front(), -1);
    EXPECT_EQ(queue[1], 0);
    EXPECT_EQ(queue.back(), 15);
}

// An element of the queue itself may be appended or put in front, also
// when that grows the block.
TEST(RingQueueTest, AppendsItsOwnElementsWhileGrowing) {
    RingQueue<std::string> queue;
    std::deque<std::string> expected;
    for (int i = 0; i < 16; ++i) {
        queue.push_back(ringText(i));
        expected.push_back(ringText(i));
    }
    const auto agree = [&] {
        return ringContents(queue) == std::vector<std::string>(expected.begin(), expected.end());
    };
    queue.push_back(queue.front());
    expected.push_back(expected.front());
    EXPECT_TRUE(agree());
    queue.push_front(queue.back());
    expected.push_front(expected.back());
    EXPECT_TRUE(agree());
    queue.insert(queue.begin() + 5, queue[2]);
    expected.insert(expected.begin() + 5, expected[2]);
    EXPECT_TRUE(agree());
    queue.assign(1, queue[3]);
    EXPECT_EQ(ringContents(queue), std::vector<std::string>{ringText(2)});
}

// A pop at either end leaves references to the other elements valid, as
// the motion pass relies on when it drops the current sample.
TEST(RingQueueTest, PopsKeepReferencesToOthers) {
    RingQueue<int> queue = ringOf({1, 2, 3, 4});
    const int& second = queue[1];
    const int& third = queue[2];
    queue.pop_front();
    queue.pop_back();
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(&queue.front(), &second);
}

// A move takes the block with it and leaves an empty queue behind; a copy
// is independent of its original.
TEST(RingQueueTest, MoveTakesBlockCopyIsIndependent) {
    RingQueue<int> original = ringWrapped(5);
    const int* front = &original.front();
    RingQueue<int> moved(std::move(original));
    EXPECT_EQ(&moved.front(), front);
    EXPECT_EQ(ringValues(moved), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(original.empty()); // NOLINT(bugprone-use-after-move): a moved-from queue is empty
    EXPECT_EQ(original.capacity(), 0u);
    original.push_back(9); // and usable
    EXPECT_EQ(ringValues(original), std::vector<int>{9});

    RingQueue<int> copy = moved;
    copy[0] = 100;
    copy.pop_back();
    EXPECT_EQ(ringValues(moved), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ringValues(copy), (std::vector<int>{100, 1, 2, 3}));

    RingQueue<int> assigned = ringOf({7, 8});
    assigned = moved;
    EXPECT_EQ(ringValues(assigned), ringValues(moved));
    assigned = std::move(copy);
    EXPECT_EQ(ringValues(assigned), (std::vector<int>{100, 1, 2, 3}));
}

// Queues are equal when they hold the same elements in order, wherever
// their fronts sit in their blocks.
TEST(RingQueueTest, EqualityComparesTheElementsInOrder) {
    EXPECT_EQ(ringWrapped(4), (RingQueue<int>{0, 1, 2, 3}));
    EXPECT_NE(ringWrapped(4), (RingQueue<int>{0, 1, 2}));
    EXPECT_NE(ringWrapped(4), (RingQueue<int>{0, 1, 3, 2}));
    EXPECT_EQ(RingQueue<int>{}, RingQueue<int>());
}

// A vector of live aircraft grows by moving the records: their sample
// blocks go along and nothing is copied.
TEST(RingQueueTest, LiveAircraftMoveWithTheirSamples) {
    std::vector<LiveAircraft> records(1);
    for (int i = 0; i < 20; ++i) {
        TrafficSample sample;
        sample.dueTick = i;
        records[0].samples.push_back(sample);
    }
    const TrafficSample* front = &records[0].samples.front();
    records.reserve(records.capacity() + 8);
    EXPECT_EQ(&records[0].samples.front(), front);
    ASSERT_EQ(records[0].samples.size(), 20u);
    EXPECT_EQ(records[0].samples.back().dueTick, 19);
}

} // namespace

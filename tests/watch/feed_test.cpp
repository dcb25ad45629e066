// feed_test.cpp -- the live view's feed in this process: the hand-off ring and a page's queue when they overflow
#include "watch/feed.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using watch::FeedFrame, watch::HANDOFF_FRAMES, watch::HandoffRing, watch::PAGE_QUEUE_FRAMES,
      watch::PageQueue, watch::handoffPut, watch::handoffTake, watch::pageQueuePut;

namespace {

using case_print::PrintTo;

// Offers `first` frames, takes `taken`, offers `then` more (frame indices counting on),
// and expects what is left in the ring, oldest first, and how many it dropped.
struct RingCase {
    const char *id;
    int first, taken, then;
    std::uint64_t dropped;
    std::uint32_t oldest;   // index of the oldest frame left
    std::size_t left;
};

const RingCase RING_CASES[] = {
    {"empty", 0, 0, 0, 0, 0, 0},
    {"below_capacity", 10, 0, 0, 0, 0, 10},
    {"exactly_full", HANDOFF_FRAMES, 0, 0, 0, 0, HANDOFF_FRAMES},
    {"one_over", HANDOFF_FRAMES + 1, 0, 0, 1, 1, HANDOFF_FRAMES},
    {"far_over", 200, 0, 0, 200 - HANDOFF_FRAMES, 200 - HANDOFF_FRAMES, HANDOFF_FRAMES},
    {"taken_then_over", 60, 30, 40, 6, 36, HANDOFF_FRAMES},
    {"taken_all_then_some", 64, 64, 5, 0, 64, 5},
};

class HandoffRingTable : public ::testing::TestWithParam<RingCase> {};

TEST_P(HandoffRingTable, KeepsTheNewestFramesInOrder)
{
    const RingCase &c = GetParam();
    HandoffRing ring;
    std::uint32_t next = 0;
    auto offer = [&](int n) {
        for (int i = 0; i < n; ++i) {
            FeedFrame f{};
            f.index = next++;
            handoffPut(ring, f);
        }
    };
    FeedFrame f{};
    offer(c.first);
    for (int i = 0; i < c.taken; ++i) {
        ASSERT_TRUE(handoffTake(ring, &f)) << "take " << i;
        EXPECT_EQ(f.index, static_cast<std::uint32_t>(i)) << "nothing was dropped before these";
    }
    offer(c.then);
    EXPECT_EQ(ring.dropped, c.dropped);
    std::vector<std::uint32_t> left;
    while (handoffTake(ring, &f))
        left.push_back(f.index);
    ASSERT_EQ(left.size(), c.left);
    for (std::size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(left[i], c.oldest + i) << "frame " << i << " left";
    EXPECT_FALSE(handoffTake(ring, &f)) << "an empty ring gives nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, HandoffRingTable, ::testing::ValuesIn(RING_CASES),
                         caseId);

// Puts `first` messages, the page reads `read`, then `then` more are put; what the page
// reads after, oldest first.
struct QueueCase {
    const char *id;
    int first, read, then;
    int oldest;   // number of the oldest message left
    std::size_t left;
};

const QueueCase QUEUE_CASES[] = {
    {"below_capacity", 5, 0, 0, 0, 5},
    {"exactly_full", PAGE_QUEUE_FRAMES, 0, 0, 0, PAGE_QUEUE_FRAMES},
    {"one_over", PAGE_QUEUE_FRAMES + 1, 0, 0, 1, PAGE_QUEUE_FRAMES},
    {"far_over", 100, 0, 0, 100 - PAGE_QUEUE_FRAMES, PAGE_QUEUE_FRAMES},
    {"read_some_then_over", PAGE_QUEUE_FRAMES, 10, 20, 20, PAGE_QUEUE_FRAMES},
    {"read_all_then_some", 40, 32, 3, 40, 3},
};

class PageQueueTable : public ::testing::TestWithParam<QueueCase> {};

TEST_P(PageQueueTable, ASlowPageLosesItsOldestMessages)
{
    const QueueCase &c = GetParam();
    PageQueue page;
    int next = 0;
    auto put = [&](int n) {
        for (int i = 0; i < n; ++i)
            pageQueuePut(page, std::make_shared<const std::string>(std::to_string(next++)));
    };
    put(c.first);
    int firstRead = c.first - static_cast<int>(page.messages.size());
    for (int i = 0; i < c.read; ++i) {
        ASSERT_FALSE(page.messages.empty());
        EXPECT_EQ(*page.messages.front(), std::to_string(firstRead + i));
        page.messages.pop_front();
    }
    put(c.then);
    ASSERT_EQ(page.messages.size(), c.left);
    for (std::size_t i = 0; i < c.left; ++i)
        EXPECT_EQ(*page.messages[i], std::to_string(c.oldest + static_cast<int>(i))) << "message " << i << " left";
}

INSTANTIATE_TEST_SUITE_P(Table, PageQueueTable, ::testing::ValuesIn(QUEUE_CASES),
                         caseId);

} // namespace

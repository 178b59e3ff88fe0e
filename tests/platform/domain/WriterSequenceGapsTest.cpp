#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/domain/WriterSequenceGaps.h"

using platform::InstanceHandle;
using platform::WriterSequenceGaps;

namespace {

InstanceHandle Writer(uint8_t id) {
    InstanceHandle handle;
    handle.keyHash[15] = id;
    handle.valid = true;
    return handle;
}

constexpr int64_t SETTLE = -1; // a step that settles instead of recording

TEST(WriterSequenceGapsTest, CountsOnlyNumbersThatCanNoLongerArrive) {
    struct Step {
        uint8_t writer;
        int64_t sequence; // SETTLE: the history was emptied
        uint64_t missing; // counted by this step
    };
    const std::vector<Step> steps = {
        {1, 500, 0},                   // a late joiner's first sample: nothing it was meant to get is missing
        {1, 501, 0},      {2, 7, 0},   // another writer has numbers of its own
        {1, 505, 0},                   // a jump is not yet a loss: 502 to 504 may come later in the take
        {2, 8, 0},        {1, 503, 0}, // 503 came (instance by instance)
        {0, SETTLE, 2},                // the history is empty: 502 and 504 can no longer arrive
        {1, 503, 0},      {1, 506, 0}, // late or repeated: counts nothing
        {2, 1008, 0},     {1, 0, 0},   // a sample no writer numbered (made by the reader when a writer left)
        {0, SETTLE, 999},              // writer 2's 9 to 1007
        {0, SETTLE, 0},                // settled numbers count once
    };
    WriterSequenceGaps gaps;
    for (const Step& step : steps) {
        const uint64_t missing =
            step.sequence == SETTLE ? gaps.Settle() : gaps.Record(Writer(step.writer), step.sequence);
        EXPECT_EQ(missing, step.missing) << "writer " << int{step.writer} << " sequence " << step.sequence;
    }
    EXPECT_EQ(gaps.Record(InstanceHandle{}, 2000), 0u); // no writer named
}

TEST(WriterSequenceGapsTest, SamplesTakenInstanceByInstanceLoseNothing) {
    // One writer, ten instances, numbers 1 to 1000 taken as a keyed history hands them out: instance by instance
    // within each take of 100.
    WriterSequenceGaps gaps;
    uint64_t missing = 0;
    for (int64_t take = 0; take < 10; ++take) {
        for (int64_t instance = 0; instance < 10; ++instance) {
            for (int64_t sequence = take * 100 + 1 + instance; sequence <= (take + 1) * 100; sequence += 10) {
                missing += gaps.Record(Writer(1), sequence);
            }
        }
        missing += gaps.Settle();
    }
    EXPECT_EQ(missing, 0u);
}

TEST(WriterSequenceGapsTest, CountsAtOnceWhatLiesTooFarBehind) {
    WriterSequenceGaps gaps;
    gaps.Record(Writer(1), 1);
    EXPECT_EQ(gaps.Record(Writer(1), 3 + WriterSequenceGaps::MAX_PENDING), WriterSequenceGaps::MAX_PENDING + 1);
    EXPECT_FALSE(gaps.Pending());
    EXPECT_EQ(gaps.Settle(), 0u);

    // A writer's number jumping by 2^40 (a peer restarted with a high number, or a damaged one): counted at once,
    // with the numbers taken out of order before it settled, and no memory sized by the jump.
    const int64_t start = 3 + WriterSequenceGaps::MAX_PENDING;
    EXPECT_EQ(gaps.Record(Writer(1), start + 3), 0u); // start + 1 and start + 2 pending
    EXPECT_EQ(gaps.Record(Writer(1), start + (int64_t{1} << 40)), 2u + (uint64_t{1} << 40) - 4u);
    EXPECT_EQ(gaps.Record(Writer(1), start + (int64_t{1} << 40) + 1), 0u);
    EXPECT_EQ(gaps.Settle(), 0u);
}

TEST(WriterSequenceGapsTest, StartsAfreshWhenFollowingTooManyWriters) {
    WriterSequenceGaps gaps;
    for (size_t writer = 0; writer < WriterSequenceGaps::MAX_WRITERS; ++writer) {
        InstanceHandle handle = Writer(0);
        handle.keyHash[0] = static_cast<uint8_t>(writer >> 8);
        handle.keyHash[1] = static_cast<uint8_t>(writer);
        gaps.Record(handle, 1);
    }
    EXPECT_EQ(gaps.Record(Writer(1), 1), 0u); // the table starts afresh
    EXPECT_EQ(gaps.Record(Writer(0), 10), 0u) << "a writer forgotten counts from its next sample, inventing no gap";
    EXPECT_EQ(gaps.Record(Writer(0), 12), 0u);
    EXPECT_EQ(gaps.Settle(), 1u);
}

} // namespace

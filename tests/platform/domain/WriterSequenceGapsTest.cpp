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

TEST(WriterSequenceGapsTest, CountsEachWritersMissingNumbersOnly) {
    struct Step {
        uint8_t writer;
        int64_t sequence;
        uint64_t missing;
    };
    const std::vector<Step> steps = {
        {1, 500, 0},            // a late joiner's first sample: nothing it was meant to get is missing
        {1, 501, 0}, {2, 7, 0}, // another writer has numbers of its own
        {1, 505, 3}, {2, 8, 0},      {1, 503, 0}, // late or repeated: counts nothing, and does not move the count back
        {1, 506, 0}, {2, 1008, 999}, {1, 0, 0},   // a sample no writer numbered (made by the reader when a writer left)
    };
    WriterSequenceGaps gaps;
    for (const Step& step : steps) {
        EXPECT_EQ(gaps.Record(Writer(step.writer), step.sequence), step.missing)
            << "writer " << int{step.writer} << " sequence " << step.sequence;
    }
    EXPECT_EQ(gaps.Record(InstanceHandle{}, 2000), 0u); // no writer named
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
    EXPECT_EQ(gaps.Record(Writer(0), 12), 1u);
}

} // namespace

#include "platform/sample/SampleInfo.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SampleInfo, DefaultIsAllZeroExceptAnUnknownSourceTimestamp) {
    const SampleInfo info = SampleInfo::Default();
    EXPECT_EQ(info.sampleState, 0u);
    EXPECT_EQ(info.viewState, 0u);
    EXPECT_EQ(info.instanceState, 0u);
    EXPECT_EQ(info.sourceTimestamp, (Time{-1, 0}));
    EXPECT_EQ(info.receptionTimestamp, (Time{0, 0}));
    EXPECT_EQ(info.publicationSequenceNumber.Value(), 0);
    EXPECT_EQ(info.instanceHandle, InstanceHandle{});
    EXPECT_FALSE(info.publicationHandle.valid);
    EXPECT_EQ(info.publicationHandle.keyHash, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(info.disposedGenerationCount + info.noWritersGenerationCount + info.sampleRank + info.generationRank +
                  info.absoluteGenerationRank,
              0);
    EXPECT_FALSE(info.validData);
    EXPECT_EQ(info.sourceGuid, Guid{});
    EXPECT_EQ(info.relatedSampleIdentity, SampleIdentity{});

    SampleInfo expected;
    expected.sourceTimestamp = Time{-1, 0};
    EXPECT_EQ(info, expected);
}

TEST(SampleInfo, DefaultSourceTimestampCountsMinusOneMillionMicroseconds) {
    const Time source = SampleInfo::Default().sourceTimestamp;
    EXPECT_EQ(int64_t{source.sec} * 1000000 + source.nanosec / 1000, -1000000);
}

TEST(SampleInfo, SequenceNumbersCombineHighAndLowParts) {
    EXPECT_EQ((SequenceNumber{0, 5}.Value()), 5);
    EXPECT_EQ((SequenceNumber{1, 0}.Value()), int64_t{1} << 32);
    EXPECT_EQ((SequenceNumber{0, 0xFFFFFFFFu}.Value()), 0xFFFFFFFFLL);
    EXPECT_EQ((SequenceNumber{-1, 0xFFFFFFFFu}.Value()), -1);
}

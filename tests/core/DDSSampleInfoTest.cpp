// The sample information of a captured sample, filled from the RTPS message that carried it.
#include <gtest/gtest.h>

#include "core/DDSSampleInfo.h"
#include "passive/capture/RTPSUserDataMessage.h"

using platform::SampleInfo;

namespace {

// Builds a captured message whose parts can be told apart in the result: the prefix bytes run from
// 1 to 12, the writer id supplies the last four GUID bytes, and the packet time lies 100 s after
// the source time. Without withInfoTs neither the timestamp nor its flag is set.
std::shared_ptr<RTPSUserDataMessage> Message(bool withInfoTs) {
    auto rtps = std::make_shared<RTPSMessageHeader>();
    for (uint8_t i = 0; i < 12; ++i) rtps->guid_prefix[i] = static_cast<uint8_t>(i + 1);
    if (withInfoTs) {
        rtps->source_timestamp = 1700000000123456789;
        rtps->has_source_timestamp = true;
    }
    auto submessage = std::make_shared<RTPSUserDataMessageHeader>();
    submessage->writer_id = 0x00000102; // wire bytes 00 00 01 02
    submessage->writer_sn_high = 0xFFFFFFFFu; // high word -1
    submessage->writer_sn_low = 7;
    // The packet header carries 1700000100 s and 42 microseconds, which the tests expect back as
    // 42000 ns.
    return std::make_shared<RTPSUserDataMessage>(
        std::make_shared<PacketHeader>(1700000100, 42, 100, 100, std::chrono::system_clock::now()),
        std::make_shared<IPHeader>(), std::make_shared<UDPHeader>(), rtps, std::make_shared<std::vector<uint8_t>>(),
        0, submessage);
}

SampleInfo Initialized(bool withInfoTs) {
    auto info = std::make_shared<SampleInfo>(SampleInfo::Default());
    // Both ranks start away from zero, so a test can tell a field that is reset (generationRank
    // becomes 0) from one that is left alone (sampleRank stays 3).
    info->sampleRank = 3;
    info->generationRank = 9;
    DDSSampleInfo(info).InitializeSampleInfo(Message(withInfoTs));
    return *info;
}

TEST(DDSSampleInfoTest, CapturedMessageSetsStatesTimesSequenceNumbersAndWriterGuid) {
    const SampleInfo info = Initialized(true);
    EXPECT_EQ(info.sampleState, 2u);
    EXPECT_EQ(info.viewState, 1u);
    EXPECT_EQ(info.instanceState, 1u);
    EXPECT_TRUE(info.validData);
    EXPECT_EQ(info.generationRank, 0);
    EXPECT_EQ(info.sampleRank, 3); // not the message's business
    // 1700000000123456789 ns splits into 1700000000 whole seconds and 123456789 ns.
    EXPECT_EQ(info.sourceTimestamp, (platform::Time{1700000000, 123456789}));
    EXPECT_EQ(info.receptionTimestamp, (platform::Time{1700000100, 42000}));

    const platform::SequenceNumber sequence{-1, 7};
    EXPECT_EQ(info.publicationSequenceNumber, sequence);
    EXPECT_EQ(info.publicationVirtualSequenceNumber, sequence);
    EXPECT_EQ(info.originalPublicationVirtualSequenceNumber, sequence);
    EXPECT_EQ(info.receptionSequenceNumber, platform::SequenceNumber{});

    // Twelve prefix bytes, then the writer id 0x00000102 with its highest byte first: 0, 0, 1, 2.
    const std::array<uint8_t, 16> guid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 1, 2};
    EXPECT_EQ(info.publicationHandle.keyHash, guid);
    // Filling the handle sets the key hash; its valid flag keeps the default.
    EXPECT_EQ(info.publicationHandle.valid, SampleInfo::Default().publicationHandle.valid);
    for (const platform::Guid* field : {&info.publicationVirtualGuid, &info.originalPublicationVirtualGuid,
                                        &info.relatedSampleIdentity.writerGuid, &info.sourceGuid,
                                        &info.relatedSourceGuid}) {
        EXPECT_EQ(field->bytes, guid);
    }
    EXPECT_EQ(info.relatedSubscriptionGuid, platform::Guid{});
    EXPECT_EQ(info.instanceHandle, platform::InstanceHandle{});
}

TEST(DDSSampleInfoTest, WithoutInfoTsTheSourceTimeKeepsItsDefault) {
    const SampleInfo info = Initialized(false);
    // The missing source time is not replaced by the packet time, which still lands in
    // receptionTimestamp.
    EXPECT_EQ(info.sourceTimestamp, SampleInfo::Default().sourceTimestamp);
    EXPECT_EQ(info.receptionTimestamp, (platform::Time{1700000100, 42000}));
}

} // namespace

// Fast DDS sample information in this layer's record.
#include <gtest/gtest.h>

#include "platform/domain/FastDdsConversions.h"

namespace platform {
namespace {

namespace fdds = eprosima::fastdds::dds;
using eprosima::fastrtps::rtps::GUID_t;

// The bytes are distinct where order matters: the prefix runs from 0x10 to 0x1b and the entity id
// ends in 0x02, so swapped or shifted parts show up in the comparison.
GUID_t WriterGuid() {
    GUID_t guid;
    for (uint8_t i = 0; i < 12; ++i) {
        guid.guidPrefix.value[i] = static_cast<uint8_t>(0x10 + i);
    }
    guid.entityId.value[0] = 0x00;
    guid.entityId.value[1] = 0x00;
    guid.entityId.value[2] = 0x0c;
    guid.entityId.value[3] = 0x02;
    return guid;
}

// A dispose as a reader reports it: no valid data, a known source time, an invalid reception time
// and the writer named both by sample identity and by publication handle.
fdds::SampleInfo DisposeInfo() {
    fdds::SampleInfo info;
    info.sample_state = fdds::NOT_READ_SAMPLE_STATE;
    info.view_state = fdds::NEW_VIEW_STATE;
    info.instance_state = fdds::NOT_ALIVE_DISPOSED_INSTANCE_STATE;
    info.disposed_generation_count = 1;
    info.no_writers_generation_count = 0;
    info.sample_rank = 0;
    info.generation_rank = 0;
    info.absolute_generation_rank = 0;
    info.source_timestamp.seconds(1700000000);
    info.source_timestamp.nanosec(250);
    info.reception_timestamp = eprosima::fastrtps::rtps::c_RTPSTimeInvalid;
    info.valid_data = false;
    info.sample_identity.writer_guid(WriterGuid());
    info.sample_identity.sequence_number(eprosima::fastrtps::rtps::SequenceNumber_t(1, 7));
    info.publication_handle = eprosima::fastrtps::rtps::InstanceHandle_t(WriterGuid());
    return info;
}

TEST(FastDdsConversionsTest, SampleInfoCarriesStatesNumbersAndTheWriter) {
    const SampleInfo info = ToSampleInfo(DisposeInfo(), 42);
    EXPECT_EQ(info.sampleState, NOT_READ_SAMPLE_STATE);
    EXPECT_EQ(info.viewState, NEW_VIEW_STATE);
    EXPECT_EQ(info.instanceState, NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_EQ(info.disposedGenerationCount, 1);
    EXPECT_FALSE(info.validData);
    EXPECT_EQ(info.sourceTimestamp, (Time{1700000000, 250}));
    // Fast DDS splits the number into a high and a low word; high 1 and low 7 make 4294967296 + 7
    // = 4294967303.
    EXPECT_EQ(info.publicationSequenceNumber.Value(), (int64_t{1} << 32) + 7);
    // The reception number is the second argument of ToSampleInfo, not something read from the
    // Fast DDS info.
    EXPECT_EQ(info.receptionSequenceNumber.Value(), 42);
    const Guid writer = ToGuid(WriterGuid());
    EXPECT_EQ(writer.bytes[0], 0x10);
    // The 12 prefix bytes come first and the 4 entity id bytes after them, so the last byte is
    // entityId.value[3].
    EXPECT_EQ(writer.bytes[15], 0x02);
    EXPECT_EQ(info.sourceGuid, writer);
    EXPECT_EQ(info.publicationVirtualGuid, writer);
    EXPECT_TRUE(info.publicationHandle.valid);
    EXPECT_EQ(info.publicationHandle.keyHash, writer.bytes);
    // DisposeInfo() sets no related identity, so this one stays a default Guid.
    EXPECT_EQ(info.relatedSubscriptionGuid, Guid{});
}

TEST(FastDdsConversionsTest, InvalidTimeIsTheUnknownTimeMark) {
    EXPECT_EQ(ToSampleInfo(DisposeInfo(), 1).receptionTimestamp, (Time{-1, 0}));
    EXPECT_EQ(ToTime(eprosima::fastrtps::rtps::c_RTPSTimeInvalid), (Time{-1, 0}));
}

TEST(FastDdsConversionsTest, HandlesRoundTrip) {
    InstanceHandle handle{{1, 2, 3, 4}, 16, true};
    EXPECT_EQ(ToInstanceHandle(ToFastDdsHandle(handle)), handle);
    // An invalid handle must not turn valid on its way through Fast DDS and back.
    EXPECT_FALSE(ToInstanceHandle(ToFastDdsHandle(InstanceHandle{})).valid);
}

} // namespace
} // namespace platform

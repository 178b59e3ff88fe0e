// The queue of publication announcements: bounded, each announcement dropped from a full queue reported with the
// writer's GUID and topic, none lost silently.
#include <gtest/gtest.h>

#include <fastdds/rtps/builtin/data/WriterProxyData.h>
#include <fastdds/rtps/writer/WriterDiscoveryInfo.h>

#include <string>
#include <vector>

#include "platform/domain/PublicationDiscoveryReader.h"

namespace platform {
namespace {

namespace rtps = eprosima::fastrtps::rtps;

// Announces writer number `n` of a remote participant on topic "Topic<n>".
void Announce(PublicationDiscoveryReader& reader, uint32_t n) {
    rtps::WriterProxyData data(1, 1);
    rtps::GUID_t guid;
    guid.guidPrefix.value[0] = 0x01;
    guid.entityId.value[0] = static_cast<rtps::octet>(n >> 16);
    guid.entityId.value[1] = static_cast<rtps::octet>(n >> 8);
    guid.entityId.value[2] = static_cast<rtps::octet>(n);
    guid.entityId.value[3] = 0x02;
    data.guid(guid);
    data.topicName("Topic" + std::to_string(n));
    data.typeName("Type");
    rtps::GuidPrefix_t own;
    own.value[0] = 0x02;
    reader.OnWriterDiscovery(own, rtps::WriterDiscoveryInfo(data));
}

TEST(PublicationDiscoveryReaderTest, AFullQueueReportsEachAnnouncementItDrops) {
    PublicationDiscoveryReader reader;
    std::vector<PublicationBuiltinTopicData> dropped;
    reader.SetDropHandler([&dropped](const PublicationBuiltinTopicData& data) { dropped.push_back(data); });
    const uint32_t extra = 3;
    for (uint32_t n = 0; n < PublicationDiscoveryReader::MAX_QUEUED + extra; ++n) {
        Announce(reader, n);
    }
    ASSERT_EQ(dropped.size(), extra);
    for (uint32_t n = 0; n < extra; ++n) { // the oldest go first
        EXPECT_EQ(dropped[n].topicName, "Topic" + std::to_string(n));
        EXPECT_EQ(dropped[n].key.bytes[0], 0x01);
        EXPECT_EQ(dropped[n].key.bytes[14], n);
    }
    const std::vector<PublicationSample> kept = reader.Take();
    ASSERT_EQ(kept.size(), PublicationDiscoveryReader::MAX_QUEUED);
    EXPECT_EQ(kept.front().data.topicName, "Topic" + std::to_string(extra));

    Announce(reader, 0); // an emptied queue drops nothing
    EXPECT_EQ(dropped.size(), extra);
    EXPECT_EQ(reader.Publications().size(), PublicationDiscoveryReader::MAX_QUEUED + extra);
}

} // namespace
} // namespace platform

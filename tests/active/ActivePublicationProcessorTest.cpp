#include <gtest/gtest.h>

#include <memory>

#include "active/ActivePublicationProcessor.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSSample.h"
#include "dissection/SampleMetadata.h"
#include "support/active/ActiveTestSupport.h"

namespace {

TEST(ActivePublicationProcessorTest, DiscoveryMembersInTheirOrderWithTheGuidAsText) {
    const auto config = RegisteringConfig();
    config->m_engineDDSConfig->InitInternalTypes();
    ActivePublicationProcessor processor(nullptr, nullptr, nullptr, nullptr, nullptr, config, nullptr);
    auto sample = std::make_shared<DDSSample>(
        processor.totalSize,
        std::make_shared<SampleMetadata>(std::make_shared<platform::SampleInfo>(), "DataWriterEndpointDiscovery", 0,
                                         nullptr),
        &processor.columns, config);
    platform::PublicationBuiltinTopicData publication;
    for (uint8_t index = 0; index < 16; ++index) {
        publication.key.bytes[index] = static_cast<uint8_t>(index * 17);
    }
    publication.topicName = "DDSPerfRDataKS";
    publication.typeName = "KeyedSeq";
    processor.FeedOutputterWithPublicationData(sample, publication);

    EXPECT_EQ(sample->m_outputter.m_sampleJson.dump(),
              R"({"SampleData":{"entity_name":"","entity_guid":"0x00112233445566778899aabbccddeeff",)"
              R"("topic_name":"DDSPerfRDataKS","type_name":"KeyedSeq"}})");
    EXPECT_EQ(sample->m_outputter.m_outputMap.at("SampleData.entity_guid"), "0x00112233445566778899aabbccddeeff");
    EXPECT_EQ(sample->m_outputter.m_outputMap.at("SampleData.type_name"), "KeyedSeq");
}

} // namespace

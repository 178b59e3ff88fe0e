/*
 * Assembles a sample's metadata from sample information, topic, domain and message, with one
 * factory for each way a sample arrives. Both give the object a SampleInfo of its own, so filling
 * in a captured sample's information does not touch the defaults it started from.
 */
#include "dissection/SampleMetadata.h"

#include "core/Logger.h"

SampleMetadata::SampleMetadata(std::shared_ptr<platform::SampleInfo> sampleInfo, std::string topicName,
                               std::optional<int64_t> domainId, std::shared_ptr<RTPSUserDataMessage> message)
    : m_sampleInfo(std::move(sampleInfo)), m_commonMetadata(std::move(topicName), domainId),
      m_passiveMetadata(std::move(message)) {
    ZLOG_TRACE << "SampleMetadata";
}

SampleMetadata::~SampleMetadata() { ZLOG_TRACE << "~SampleMetadata"; }

std::shared_ptr<SampleMetadata> SampleMetadata::Received(const platform::SampleInfo& info, std::string topicName) {
    // The domain 0 is passed as a known value, so it is reported; an empty domain, which Captured
    // accepts, leaves domain_id out of the output.
    return std::make_shared<SampleMetadata>(std::make_shared<platform::SampleInfo>(info), std::move(topicName), 0,
                                            nullptr);
}

std::shared_ptr<SampleMetadata> SampleMetadata::Captured(std::string topicName, std::optional<int64_t> domainId,
                                                         const std::shared_ptr<RTPSUserDataMessage>& message) {
    auto metadata =
        std::make_shared<SampleMetadata>(std::make_shared<platform::SampleInfo>(platform::SampleInfo::Default()),
                                         std::move(topicName), domainId, message);
    metadata->m_sampleInfo.InitializeSampleInfo(message);
    return metadata;
}
